#pragma once

class QWidget;

namespace kvip {

// The message a Wayland session without the Kvip AI GNOME Shell extension gets over the settings
// window: what is missing and how to install it.
void showExtensionMissingNotice(QWidget* window);

// Its one line for the system log.
inline constexpr const char* extensionMissingLogLine =
    "Kvip AI: Wayland-session uden GNOME Shell-udvidelsen kvip-ai@kvip.dk; markøren og de åbne "
    "programmer kan ikke ses, før udvidelsen er installeret og slået til "
    "(kvip-ai --install-gnome-extension)";

} // namespace kvip

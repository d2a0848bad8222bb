/*
 * Turns a shortfall of the Wayland desktop into Danish user texts and shows them in a warning box.
 * desktopShortfallTexts picks one of three builders by the reported case, or gives nothing when
 * there is no shortfall. The caller hands a result to showDesktopShortfallNotice, which reads
 * three of its four texts; the fourth, a single line that repeats the problem and its remedy,
 * stays out of the box. Nothing here keeps state between calls.
 */
#include "shell/DesktopShortfallNotice.hpp"

#include <QMessageBox>

namespace kvip {

namespace {

// Both KWin texts insert this list as the value of X-KDE-Wayland-Interfaces, which users copy into
// a desktop entry, so it must stay comma-separated and spelled exactly as the protocols are.
const QString kwinInterfaces =
    QStringLiteral("org_kde_kwin_keystate,org_kde_plasma_window_management");

DesktopShortfallTexts extensionMissing() {
    // The values are positional: title, main text, informative text, then the one-line version.
    // Swapping two still compiles, since all are strings.
    return {
        QStringLiteral("Kvip AI mangler sin GNOME-udvidelse"),
        QStringLiteral("Kvip AI kræver GNOME Shell-udvidelsen “Kvip AI” (kvip-ai@kvip.dk)."),
        QStringLiteral("Under Wayland kan et program ikke selv se markøren eller de andre "
                       "programmers vinduer, så Kvip AI får dem gennem udvidelsen. Indtil den er "
                       "slået til, genkendes ingen kvip.\n\n"
                       "Installér og slå den til med kommandoen kvip-ai --install-gnome-extension, "
                       "eller slå den til i programmet Udvidelser. Log derefter ud og ind igen."),
        QStringLiteral("Kvip AI: Wayland-session uden GNOME Shell-udvidelsen kvip-ai@kvip.dk; "
                       "markøren og de åbne programmer kan ikke ses, før udvidelsen er installeret "
                       "og slået til (kvip-ai --install-gnome-extension)"),
    };
}

// KWin offers the two interfaces only to the binary that an application entry listing them
// names as its Exec: the installed entry names /usr/bin/kvip-ai, a build tree needs its own.
DesktopShortfallTexts kwinNotGranted(const QString& program) {
    // The two-argument arg() fills %1 and %2 in one pass, so a program path that itself contains
    // "%2" is left intact, which chained arg() calls would not ensure. Each occurrence is
    // replaced: with /opt/kvip-ai as program, the last text names that path twice.
    return {
        QStringLiteral("Kvip AI mangler KWins tilladelse"),
        QStringLiteral("KWin giver ikke denne kopi af Kvip AI adgang til de holdte "
                       "ændringstaster og til at styre vinduer: start det installerede program "
                       "(/usr/bin/kvip-ai), eller giv kopien sin egen programfil (.desktop), der "
                       "nævner de to grænseflader."),
        QStringLiteral("Under KDE Plasma får kun et program, som en programfil giver lov, disse "
                       "Wayland-grænseflader. Indtil da ser Kvip AI ikke, hvilke ændringstaster "
                       "du holder, og kan ikke give de programmer, det åbner, fokus.\n\n"
                       "Læg en fil i ~/.local/share/applications med linjerne\n"
                       "Exec=%1\nX-KDE-Wayland-Interfaces=%2\n"
                       "og start Kvip AI igen.")
            .arg(program, kwinInterfaces),
        QStringLiteral("Kvip AI: KWin giver ikke %1 adgang til %2 (de holdte ændringstaster og "
                       "styring af vinduer); start /usr/bin/kvip-ai, eller giv kopien en egen "
                       "programfil med Exec=%1 og X-KDE-Wayland-Interfaces=%2")
            .arg(program, kwinInterfaces),
    };
}

DesktopShortfallTexts unsupported() {
    return {
        QStringLiteral("Kvip AI understøtter ikke dette skrivebord endnu"),
        QStringLiteral("Dette skrivebord understøttes ikke endnu af denne udgave af Kvip AI, så "
                       "her genkendes ingen kvip."),
        QStringLiteral("Under Wayland ser Kvip AI markøren og vinduerne gennem GNOME Shell eller "
                       "KDE Plasmas KWin (hvor udgaven er bygget med det); andre skriveborde "
                       "kræver en X11-session. Her vises hverken kvip eller glød, men "
                       "indstillingerne kan stadig ændres."),
        QStringLiteral("Kvip AI: dette Wayland-skrivebord understøttes ikke endnu; ingen kvip "
                       "genkendes (Kvip AI virker i GNOME og KDE Plasma under Wayland og i "
                       "X11-sessioner)"),
    };
}

} // namespace

std::optional<DesktopShortfallTexts> desktopShortfallTexts(DesktopShortfall shortfall,
                                                           const QString& program) {
    // Without a default label, compilers can warn when a new enumerator has no case here. `none`
    // breaks out to the empty result below.
    switch (shortfall) {
    case DesktopShortfall::none:
        break;
    case DesktopShortfall::gnomeExtensionMissing:
        return extensionMissing();
    case DesktopShortfall::kwinInterfacesNotGranted:
        return kwinNotGranted(program);
    case DesktopShortfall::desktopUnsupported:
        return unsupported();
    }
    return std::nullopt;
}

void showDesktopShortfallNotice(QWidget* window, const DesktopShortfallTexts& texts) {
    // Allocated on the heap because open() returns at once, while the box is still on screen; the
    // box then deletes itself when closed. Without that attribute, each call would leave a hidden
    // box behind for as long as its parent lives.
    auto* notice = new QMessageBox(window);
    notice->setObjectName(QStringLiteral("desktopShortfallNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setIcon(QMessageBox::Warning);
    notice->setWindowTitle(texts.title);
    notice->setText(texts.text);
    notice->setInformativeText(texts.informativeText);
    notice->setStandardButtons(QMessageBox::Ok);
    // Unlike exec(), open() starts no nested event loop, so the caller continues without waiting
    // for an answer.
    notice->open();
}

} // namespace kvip

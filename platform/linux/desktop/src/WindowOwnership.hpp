#pragma once

#include "DesktopEntryIndex.hpp"
#include "EwmhWindows.hpp"
#include "LaunchRecords.hpp"

#include <optional>
#include <string>

namespace kvip {

// Which application (desktop-file ID) a window belongs to, from its evidence in order of
// strength: the owner of a transient window; the ID the window names (_KDE_NET_WM_DESKTOP_FILE,
// _GTK_APPLICATION_ID); the sandbox its process runs in (Flatpak, Snap); this program's own
// launch records; GIO_LAUNCHED_DESKTOP_FILE of the process when its PID matches. Only these
// name one ID. The weaker evidence is the entries' claims, in steps: StartupWMClass equal to the
// WM_CLASS instance, then to the class; an ID equal to WM_CLASS, exactly, then case-folded; the
// Exec program being the process's executable, where the process's command line tells apart
// the entries that share one program (terminals, interpreters, launchers). The first step with
// any claim decides, and several entries may claim a window in it (a packaged entry and a
// user's own for one program), so besides the best ID there is the ID-directed question
// "could window W belong to X?", which does not depend on the order entries are found in.
class WindowOwnership {
public:
    // The evidence that ties a window to an ID, strongest first.
    enum class Evidence {
        named,
        startupClassInstance,
        startupClass,
        classIsID,
        foldedClassIsID,
        program
    };

    WindowOwnership(EwmhWindows& windows, DesktopEntryIndex& entries,
                    const LaunchRecords& launches);

    // The ID the strongest evidence gives; among several claims, the entry first in precedence.
    std::optional<std::string> bestID(const WindowFacts& window);
    // Whether the window could belong to `id`: its named ID is `id`, or, when it names none,
    // the entry `id` is among the claims of the deciding step.
    bool couldBelongTo(const WindowFacts& window, const std::string& id);
    // The evidence by which the window could belong to `id`, or none when it could not.
    std::optional<Evidence> evidenceFor(const WindowFacts& window, const std::string& id);

private:
    // The window whose evidence counts: a transient window's owner (up to a few levels).
    WindowFacts evidenceWindow(const WindowFacts& window);
    // The one ID named by the strong evidence, when that ID has an entry.
    std::optional<std::string> namedID(const WindowFacts& window);
    std::optional<std::string> known(const std::string& id);
    struct Claims {
        std::vector<std::size_t> entries; // snapshot indices
        Evidence evidence;
    };
    // The entries of the first step in which any entry claims the window.
    static Claims claimants(const DesktopEntryIndex::Snapshot& snapshot, const WindowFacts& window);
    // The entries that claim the window by its process's executable and command line.
    static std::vector<std::size_t> programClaimants(const DesktopEntryIndex::Snapshot& snapshot,
                                                     const WindowFacts& window);

    EwmhWindows& windows_;
    DesktopEntryIndex& entries_;
    const LaunchRecords& launches_;
};

} // namespace kvip

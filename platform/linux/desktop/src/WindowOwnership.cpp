/*
 * Ties a window to a desktop entry in two stages. The window is first swapped for the owner whose
 * evidence counts, then asked for a single named ID; only when there is none are the entries'
 * claims gathered from one index snapshot. bestID picks one claimant, while evidenceFor checks
 * whether a given ID is among them. Both take the same path, so they agree on which step decides.
 */
#include "WindowOwnership.hpp"

#include "ProcessFacts.hpp"
#include "XdgPaths.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <algorithm>

namespace kvip {

namespace {

constexpr int maxTransientDepth = 8;

} // namespace

// All three are kept as references, so they must outlive this object.
WindowOwnership::WindowOwnership(EwmhWindows& windows, DesktopEntryIndex& entries,
                                 const LaunchRecords& launches)
    : windows_(windows), entries_(entries), launches_(launches) {}

WindowFacts WindowOwnership::evidenceWindow(const WindowFacts& window) {
    WindowFacts current = window;
    // The limit ends the walk when windows name each other as owners, such as A for B and B for A,
    // which the self-check below does not catch.
    for (int depth = 0; depth < maxTransientDepth; ++depth) {
        const xcb_window_t owner = current.transientFor;
        if (owner == XCB_WINDOW_NONE || owner == current.window ||
            owner == windows_.connection().root())
            break;
        WindowFacts facts = windows_.facts(owner);
        // An owner that is gone leaves the last existing window as the evidence. If the given
        // window itself does not exist, it may come back unchanged, so callers test exists.
        if (!facts.exists)
            break;
        current = std::move(facts);
    }
    return current;
}

// Filters out IDs without an entry, so the caller can go on to weaker evidence instead of settling
// on a name that leads nowhere.
std::optional<std::string> WindowOwnership::known(const std::string& id) {
    if (id.empty() || !entries_.entry(id))
        return std::nullopt;
    return id;
}

std::optional<std::string> WindowOwnership::namedID(const WindowFacts& window) {
    if (const auto id = desktopIDFromKdeProperty(window.kdeDesktopFile))
        if (auto found = known(*id))
            return found;
    if (auto found = known(window.gtkApplicationID))
        return found;
    // Everything below is read from the process, so a window without a PID can name an ID only
    // through its own properties.
    if (!window.pid)
        return std::nullopt;
    const int pid = *window.pid;
    for (const auto& sandboxID : {process::flatpakID(pid), process::snapID(pid)})
        if (sandboxID)
            if (auto found = known(*sandboxID))
                return found;
    if (auto launched = launches_.idFor(pid))
        return launched;
    // Child processes inherit the environment. If process 500 was launched and started 501, both
    // carry PID 500 in the variable, and only 500 may use the desktop file named beside it.
    const auto launchedPID = process::environmentVariable(pid, "GIO_LAUNCHED_DESKTOP_FILE_PID");
    if (launchedPID && *launchedPID == std::to_string(pid)) {
        if (const auto path = process::environmentVariable(pid, "GIO_LAUNCHED_DESKTOP_FILE")) {
            // The entry found at the exact path is preferred; deriving an ID from the path is the
            // fallback, and that ID must have an entry.
            if (const auto entry = entries_.entryAt(*path); entry && !entry->id.empty())
                return entry->id;
            if (const auto id = xdg::desktopIDForPath(*path))
                return known(*id);
        }
    }
    return std::nullopt;
}

WindowOwnership::Claims WindowOwnership::claimants(const DesktopEntryIndex::Snapshot& snapshot,
                                                   const WindowFacts& window) {
    // An empty key matches nothing, so a window without a class is not claimed through an entry
    // filed under an empty string.
    const auto lookUp = [](const auto& map, const std::string& key) {
        const auto found = key.empty() ? map.end() : map.find(key);
        return found == map.end() ? std::vector<std::size_t>{} : found->second;
    };
    const auto exact = [&](const std::string& key) {
        const auto found = key.empty() ? snapshot.byID.end() : snapshot.byID.find(key);
        return found == snapshot.byID.end() ? std::vector<std::size_t>{}
                                            : std::vector{found->second};
    };
    const auto foldedID = [&](const std::string& key) {
        return key.empty() ? std::vector<std::size_t>{}
                           : lookUp(snapshot.byFoldedID, foldedForMatching(key));
    };
    // Instance and class often lead to the same entry, which must be listed once; the instance's
    // matches stay in front.
    const auto merged = [&](std::vector<std::size_t> first,
                            const std::vector<std::size_t>& second) {
        for (std::size_t index : second)
            if (std::find(first.begin(), first.end(), index) == first.end())
                first.push_back(index);
        return first;
    };
    // The order of this list is the order of strength: an entry matching by startup class is
    // ignored once another matches by startup class instance.
    for (Claims claims :
         {Claims{lookUp(snapshot.byStartupWMClass, window.instance),
                 Evidence::startupClassInstance},
          Claims{lookUp(snapshot.byStartupWMClass, window.windowClass), Evidence::startupClass},
          Claims{merged(exact(window.instance), exact(window.windowClass)), Evidence::classIsID},
          Claims{merged(foldedID(window.instance), foldedID(window.windowClass)),
                 Evidence::foldedClassIsID}})
        if (!claims.entries.empty())
            return claims;
    // Reached only when the class gave no claim. The list may be empty here while the evidence
    // still says program, so callers must look at the entries before using it.
    return Claims{programClaimants(snapshot, window), Evidence::program};
}

std::vector<std::size_t>
WindowOwnership::programClaimants(const DesktopEntryIndex::Snapshot& snapshot,
                                  const WindowFacts& window) {
    const auto executable = window.pid ? process::executable(*window.pid) : std::nullopt;
    if (!executable)
        return {};
    const auto named = snapshot.byExecutableName.find(programName(*executable));
    if (named == snapshot.byExecutableName.end())
        return {};
    std::vector<std::size_t> sharing;
    std::vector<std::vector<std::string>> entryArguments;
    // The file name only narrows the search; the resolved path must also equal the process's
    // executable, so two programs called "run" in different directories stay apart.
    for (std::size_t index : named->second)
        if (process::programPath(snapshot.entries[index]->executable) == executable) {
            sharing.push_back(index);
            entryArguments.push_back(snapshot.entries[index]->arguments);
        }
    // With one entry left there is nothing to tell apart, so the command line is not read.
    if (sharing.size() < 2)
        return sharing;
    const auto commandLine = process::commandLine(*window.pid);
    if (!commandLine || commandLine->empty())
        return {};
    // The program's own name is dropped because the entries' argument lists leave it out too.
    const std::vector<std::string> processArguments(commandLine->begin() + 1, commandLine->end());
    std::vector<std::size_t> claims;
    // The positions count within sharing, not within the snapshot: with sharing {4, 9}, position 1
    // stands for entry 9.
    for (std::size_t position : programClaims(entryArguments, processArguments))
        claims.push_back(sharing[position]);
    return claims;
}

std::optional<std::string> WindowOwnership::bestID(const WindowFacts& window) {
    const WindowFacts evidence = evidenceWindow(window);
    if (!evidence.exists)
        return std::nullopt;
    if (auto named = namedID(evidence))
        return named;
    // Claims are indices into this one snapshot, so they must be resolved in it and not in one
    // fetched later.
    const auto snapshot = entries_.snapshot();
    const auto claims = claimants(*snapshot, evidence).entries;
    // The index lists entries in precedence order, so the smallest index wins.
    if (claims.empty())
        return std::nullopt;
    return snapshot->entries[*std::min_element(claims.begin(), claims.end())]->id;
}

bool WindowOwnership::couldBelongTo(const WindowFacts& window, const std::string& id) {
    return evidenceFor(window, id).has_value();
}

std::optional<WindowOwnership::Evidence> WindowOwnership::evidenceFor(const WindowFacts& window,
                                                                      const std::string& id) {
    const WindowFacts evidence = evidenceWindow(window);
    if (!evidence.exists)
        return std::nullopt;
    // A named ID settles the question both ways: a window naming another ID gives none here, even
    // if the entry for this ID would match its class.
    if (const auto named = namedID(evidence))
        return *named == id ? std::optional(Evidence::named) : std::nullopt;
    const auto snapshot = entries_.snapshot();
    const auto found = snapshot->byID.find(id);
    if (found == snapshot->byID.end())
        return std::nullopt;
    // Only the deciding step counts. If another entry claims the window by startup class, an entry
    // that would match by program alone gets no evidence.
    const Claims claims = claimants(*snapshot, evidence);
    if (std::find(claims.entries.begin(), claims.entries.end(), found->second) ==
        claims.entries.end())
        return std::nullopt;
    return claims.evidence;
}

} // namespace kvip

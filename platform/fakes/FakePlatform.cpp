/*
 * Answers platform calls from public fields that a test fills in, and counts or records many of
 * those calls so that the test can check them afterwards. Nothing happens on its own: wake-ups,
 * application changes, focus moves and pointer events reach the registered handlers only when a
 * test calls the matching trigger, and they run inside that call. Handlers are kept in maps under
 * numeric tokens, and each trigger walks a copy of its map.
 */
#include "kvip/fakes/FakePlatform.hpp"

#include <algorithm>

namespace kvip::fakes {

// The keys come out sorted, since the map keeps them in order.
std::vector<std::string> InMemoryDefaults::storedKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : values) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The pointer leads into the map itself: a later setValue on the same key changes what it points
// at, so keepBeforeReplacing copies the value.
const DefaultsValue* InMemoryDefaults::storedValue(const std::string& key) const {
    if (auto it = values.find(key); it != values.end()) {
        return &it->second;
    }
    return nullptr;
}

// Storing a value equal to the old one still counts as a write.
void InMemoryDefaults::setValue(const std::string& key, DefaultsValue value) {
    values.insert_or_assign(key, std::move(value));
    ++writes;
}

// The preferred list is only recorded; the answer is `front` whatever was preferred.
std::optional<std::string>
FakeWorkspace::frontmostAppID(const std::vector<std::string>& preferred) {
    frontQueries.push_back(preferred);
    return front;
}

std::optional<std::string> FakeWorkspace::urlForApplication(const std::string& appID) {
    ++locationQueries;
    if (auto it = locations.find(appID); it != locations.end()) {
        return it->second;
    }
    return std::nullopt;
}

// An unknown application gets false and its completion is never called. For a known one the
// completion is only stored, so the test decides when, and whether, the opening finishes.
bool FakeWorkspace::open(const std::string& appID, OpenCompletion completion) {
    if (!locations.contains(appID)) {
        return false;
    }
    openRequests.push_back(OpenRequest{appID, std::move(completion)});
    return true;
}

QIcon FakeWorkspace::iconForFile(const std::string& path) {
    iconRequests.push_back(path);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

std::string FakeWorkspace::displayName(const std::string& path) {
    if (auto it = displayNames.find(path); it != displayNames.end()) {
        return it->second;
    }
    // Without a listed name, the part after the last slash serves: "/apps/demo" gives "demo", and
    // a path without a slash is returned whole.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FakeWorkspace::applicationIDForFile(const std::string& path) {
    if (auto it = entryIDs.find(path); it != entryIDs.end()) {
        return it->second;
    }
    return std::nullopt;
}

// All three observer lists draw on one counter, so an ID is never in two of them. removeObserver
// relies on this when it erases the ID from every list.
ObserverToken FakeWorkspace::addObserver(Observers& observers, std::function<void()> handler) {
    auto id = nextObserver_++;
    observers.emplace(id, std::move(handler));
    return ObserverToken{id};
}

namespace {

// From a copy: an observer may remove itself, or another, while it runs.
void notifyEach(FakeWorkspace::Observers observers) {
    // An observer removed during the round is still called in it; one added during the round waits
    // for the next.
    for (auto& [id, handler] : observers) {
        handler();
    }
}

} // namespace

ObserverToken FakeWorkspace::observeWake(std::function<void()> handler) {
    return addObserver(wakeObservers, std::move(handler));
}

void FakeWorkspace::wake() {
    notifyEach(wakeObservers);
}

ObserverToken FakeWorkspace::observeApplicationChanges(std::function<void()> handler) {
    return addObserver(applicationObservers, std::move(handler));
}

void FakeWorkspace::applicationsChanged() {
    notifyEach(applicationObservers);
}

ObserverToken FakeWorkspace::observeFrontApplicationChanges(std::function<void()> handler) {
    return addObserver(frontObservers, std::move(handler));
}

void FakeWorkspace::bringToFront(std::optional<std::string> id) {
    // Set before the observers run, so that one asking frontmostAppID sees the new application.
    front = std::move(id);
    notifyEach(frontObservers);
}

std::optional<MonitorToken> FakePointerMonitors::addGlobalMonitor(std::uint64_t mask,
                                                                  Handler handler) {
    // A refused request leaves `installs` and the token counter as they were.
    if (refuseGlobal) {
        return std::nullopt;
    }
    ++installs;
    auto id = nextToken_++;
    globals.emplace(id, std::make_pair(mask, std::move(handler)));
    return MonitorToken{id};
}

void FakePointerMonitors::removeMonitor(MonitorToken token) {
    ++removals;
    globals.erase(token.id);
}

void FakePointerMonitors::postGlobal(const PointerEvent& event) {
    auto handlers = globals;
    for (auto& [id, entry] : handlers) {
        // Only handlers whose mask has the bit of this event's type are called.
        if (entry.first & eventMaskBit(event.type)) {
            entry.second(event);
        }
    }
}

bool FakeKeyState::canReadHeldKeys() const {
    ++accessChecks;
    return granted;
}

// Answers only about the codes asked for: with 0 and 5 down, asking for 0 and 1 gives just 0.
// `granted` plays no part here.
std::unordered_set<std::uint16_t>
FakeKeyState::keysDown(const std::vector<std::uint16_t>& codes) const {
    ++queries;
    lastQueried = codes;
    std::unordered_set<std::uint16_t> held;
    for (auto code : codes) {
        if (down.count(code)) {
            held.insert(code);
        }
    }
    return held;
}

FakeKeyboardLayout::FakeKeyboardLayout() {
    useUSLayout();
}

void FakeKeyboardLayout::useUSLayout() {
    // Position codes of the ANSI layout and what a US keyboard types there.
    static const char* const us[] = {
        "a", "s", "d",  "f", "h", "g", "z", "x", "c",  "v", "<", "b", "q", "w", "e",  "r", "y",
        "t", "1", "2",  "3", "4", "6", "5", "=", "9",  "7", "-", "8", "0", "]", "o",  "u", "[",
        "i", "p", "\r", "l", "j", "'", "k", ";", "\\", ",", "/", "n", "m", ".", "\t", " ", "`"};
    characters.clear();
    // The index in the table is the key code, so the order of the entries matters: "a" is 0, "b"
    // is 11 and "\r" is 36.
    for (std::uint16_t code = 0; code < std::size(us); ++code) {
        characters[code] = us[code];
    }
}

std::optional<std::string> FakeKeyboardLayout::plainCharacter(std::uint16_t keyCode) const {
    if (auto it = characters.find(keyCode); it != characters.end()) {
        return it->second;
    }
    return std::nullopt;
}

// A set failure is returned on every call until the test clears it; the call is counted, but the
// status stays as it was.
std::optional<PlatformError> FakeLoginItem::registerItem() {
    ++registerCalls;
    if (failure) {
        return failure;
    }
    current = LoginItemStatus::enabled;
    return std::nullopt;
}

std::optional<PlatformError> FakeLoginItem::unregisterItem() {
    ++unregisterCalls;
    if (failure) {
        return failure;
    }
    current = LoginItemStatus::notRegistered;
    return std::nullopt;
}

} // namespace kvip::fakes

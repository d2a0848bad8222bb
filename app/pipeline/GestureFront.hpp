#pragma once

#include "kvip/core/Lifetime.hpp"
#include "kvip/platform/Geometry.hpp"
#include "kvip/platform/Workspace.hpp"
#include "store/AppStore.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kvip {

// The application in front during a gesture. The workspace is asked once a gesture has begun,
// when the answer is first needed, and again only after the desktop has reported another
// application in front while the gesture lasts: never once per pointer sample. Only the ignore
// list makes the answer matter, so while that list is empty nothing is asked and the answer is
// none.
class GestureFront {
public:
    GestureFront(Workspace& workspace, const AppStore& store);
    ~GestureFront();
    GestureFront(const GestureFront&) = delete;
    GestureFront& operator=(const GestureFront&) = delete;

    // Follows the shake monitor's progress reports (position or none, progress, completed): the
    // first report of a gesture begins it, one of progress 0 ends it.
    void follow(std::optional<Point> position, std::int64_t progress, bool completed);
    // The ID of the application in front for the gesture under way, or for the one that has
    // just ended (the shake that completed it).
    const std::optional<std::string>& appID();

private:
    Workspace& workspace_;
    const AppStore& store_;
    std::optional<std::string> appID_;
    bool known_ = false;    // appID_ answers for the current gesture
    bool underWay_ = false; // a gesture is under way
    Lifetime lifetime_;
    ObserverToken observer_;
};

} // namespace kvip

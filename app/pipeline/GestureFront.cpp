#include "pipeline/GestureFront.hpp"

namespace kvip {

GestureFront::GestureFront(Workspace& workspace, const AppStore& store)
    : workspace_(workspace), store_(store),
      observer_(workspace.observeFrontApplicationChanges(boundTo(lifetime_, [this] {
          if (underWay_)
              known_ = false;
      }))) {}

GestureFront::~GestureFront() {
    workspace_.removeObserver(observer_);
}

void GestureFront::follow(std::optional<Point> position, std::int64_t progress, bool completed) {
    if (position && (progress > 0 || completed) && !underWay_)
        known_ = false; // a gesture begins
    underWay_ = position && progress > 0;
}

const std::optional<std::string>& GestureFront::appID() {
    if (!known_) {
        const std::vector<std::string>& ignored = store_.ignoredAppIDs();
        // Asked with the ignore list, so a window that could belong to one of its entries
        // counts as that entry even where another desktop entry claims it too.
        appID_ = ignored.empty() ? std::nullopt : workspace_.frontmostAppID(ignored);
        known_ = true;
    }
    return appID_;
}

} // namespace kvip

#include "kvip/core/ShakeEngine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvip {

namespace {

constexpr double movementThreshold = 2.0; // points
constexpr double durationFloorMs = 1.0;   // milliseconds
constexpr std::int64_t progressCap = 2;
constexpr double durationTolerance = 1e-9; // seconds
// Enough for the reversals of one time window at any realistic waving speed, so that
// appending never allocates in the steady state.
constexpr std::size_t reservedReversals = 16;

} // namespace

ShakeEngine::ShakeEngine() : lastTrigger_(-std::numeric_limits<double>::infinity()) {
    reversals_.reserve(reservedReversals);
}

void ShakeEngine::reset() {
    lastX_.reset();
    lastEventTime_.reset();
    progress_ = 0;
    direction_ = 0;
    reversals_.clear();
}

void ShakeEngine::updateProgress(double time) {
    const auto counted = static_cast<std::int64_t>(reversals_.size());
    progress_ = time - lastTrigger_ >= cooldown ? std::min(counted, progressCap) : 0;
}

bool ShakeEngine::strokeQualifies(double distance, double time) const {
    if (!(parameters.minDistance <= distance))
        return false; // the speed only matters for a long enough stroke
    double durationMs = (time - segmentStartTime_) * 1000.0;
    if (durationMs <= durationFloorMs)
        durationMs = durationFloorMs;
    return parameters.minSpeed <= distance / durationMs;
}

bool ShakeEngine::completesShake(double time) const {
    return reversals_.size() >= reversalsForShake && time - lastTrigger_ >= cooldown &&
           minimumDuration <= (time - reversals_.front().start) + durationTolerance;
}

bool ShakeEngine::feed(double x, double time) {
    if (lastEventTime_ && (time < *lastEventTime_ || time - *lastEventTime_ > timeWindow)) {
        lastX_.reset();
        progress_ = 0;
        direction_ = 0;
        reversals_.clear();
    }
    lastEventTime_ = time;

    std::erase_if(reversals_, [&](const Reversal& r) { return time - r.time > timeWindow; });
    updateProgress(time);

    if (!lastX_) {
        segmentStartTime_ = time;
        lastX_ = x;
        segmentStartX_ = x;
        return false;
    }

    const double turningX = *lastX_;
    if (std::abs(x - turningX) < movementThreshold)
        return false; // lastX stays, so slow creeping adds up

    const std::int64_t moveDirection = x - turningX > 0 ? 1 : -1;
    bool shook = false;
    if (direction_ == 0) {
        direction_ = moveDirection; // the first stroke is measured from the first sample
    } else if (moveDirection != direction_) {
        const double distance = std::abs(turningX - segmentStartX_);
        if (strokeQualifies(distance, time))
            reversals_.push_back({time, segmentStartTime_});
        else
            reversals_.clear(); // one weak stroke breaks the chain
        direction_ = moveDirection;
        segmentStartX_ = turningX;
        segmentStartTime_ = time;

        shook = completesShake(time);
        if (shook) {
            lastTrigger_ = time;
            reversals_.clear();
        }
        updateProgress(time);
    }
    lastX_ = x;
    return shook;
}

} // namespace kvip

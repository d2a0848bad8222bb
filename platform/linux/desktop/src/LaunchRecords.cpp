#include "LaunchRecords.hpp"

#include <cerrno>
#include <signal.h>

namespace kvip {

void LaunchRecords::add(int pid, const std::string& id) {
    // Forget processes that have ended, so a recycled PID never inherits an old ID.
    std::erase_if(byPID_,
                  [](const auto& record) { return kill(record.first, 0) != 0 && errno == ESRCH; });
    byPID_[pid] = id;
}

std::optional<std::string> LaunchRecords::idFor(int pid) const {
    const auto found = byPID_.find(pid);
    return found == byPID_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace kvip

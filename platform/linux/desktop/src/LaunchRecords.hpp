#pragma once

#include <map>
#include <optional>
#include <string>

namespace kvip {

// The processes this program launched, with the ID it launched them for: the surest evidence
// for windows of applications that name nothing themselves. Main thread only.
class LaunchRecords {
public:
    void add(int pid, const std::string& id);
    std::optional<std::string> idFor(int pid) const;

private:
    std::map<int, std::string> byPID_;
};

} // namespace kvip

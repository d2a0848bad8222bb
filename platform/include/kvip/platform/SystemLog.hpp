#pragma once

#include <string>

namespace kvip {

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
};

} // namespace kvip

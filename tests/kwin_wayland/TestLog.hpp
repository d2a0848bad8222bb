#pragma once

#include "kvip/platform/SystemLog.hpp"

#include <string>
#include <vector>

namespace kvip::testing {

// The lines a component logged, for the test to read.
class TestLog : public SystemLog {
public:
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

} // namespace kvip::testing

#pragma once

// Helpers for tests that run inside the desktop fixture (tests/fixture/desktop-session.sh).

#include "kvip/platform/SystemLog.hpp"
#include "kvip/testsupport/Command.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvip::test {

inline std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using kvip::testing::runCommand;
using kvip::testing::waitUntil;

struct RecordingLog : SystemLog {
    std::vector<std::string> lines;
    void log(const std::string& line) override { lines.push_back(line); }
};

} // namespace kvip::test

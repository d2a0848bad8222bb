#pragma once

// Helpers for tests that run inside the desktop fixture (tests/fixture/desktop-session.sh).

#include "kvip/platform/SystemLog.hpp"
#include "kvip/testsupport/Command.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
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

// What `read` gives while a FIFO lies at `fifo`. Reading must not wait for a writer: should it
// wait, the test fails, and a writer that comes and goes lets it return.
template <class Read> auto withoutWaitingOn(const std::filesystem::path& fifo, Read read) {
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << fifo << " waits for a writer";
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    return result.get();
}

using kvip::testing::runCommand;
using kvip::testing::waitUntil;

struct RecordingLog : SystemLog {
    std::vector<std::string> lines;
    void log(const std::string& line) override { lines.push_back(line); }
};

} // namespace kvip::test

// The heap that reading a settings file takes, against the size of the file, for the shapes a
// hostile or unlucky file may have; beside it, the same text parsed into a whole JSON tree (the
// way of reading it that was given up).
//   kvip-bench-settings [MiB]   (default 16: the largest file that is read at all)

#include "HeapPeak.hpp"
#include "kvip/platform/SettingsDocument.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using kvip::bench::heapInUse;
using kvip::bench::heapPeak;
using kvip::bench::resetHeapPeak;

// A document of about `bytes` whose "values" member repeats `item` (separated by commas).
std::string document(std::size_t bytes, const std::function<std::string(std::size_t)>& item,
                     const std::string& open = "", const std::string& close = "") {
    std::string text = R"({"version": 1, "values": {)" + open;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i)
            text += ',';
        text += item(i);
    }
    return text + close + "}}";
}

struct Shape {
    const char* name;
    std::string text;
};

double peakOf(const std::function<void()>& work) {
    const std::size_t before = heapInUse();
    resetHeapPeak();
    work();
    return static_cast<double>(heapPeak() - before);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
    const std::size_t bytes = mib * 1024 * 1024 - 1024;
    const Shape shapes[] = {
        {"nothing but [", std::string(bytes, '[')},
        {"many booleans", document(bytes,
                                   [](std::size_t i) {
                                       return "\"k" + std::to_string(i) + "\": {\"bool\": true}";
                                   })},
        {"many unreadable values",
         document(bytes, [](std::size_t i) { return "\"k" + std::to_string(i) + "\": 0"; })},
        {"one array of empty strings", document(
                                           bytes, [](std::size_t) { return std::string("\"\""); },
                                           R"("a": {"stringArray": [)", "]}")},
        {"one array of short strings",
         document(
             bytes, [](std::size_t) { return std::string("\"org.gimp.GIMP\""); },
             R"("a": {"stringArray": [)", "]}")},
        {"empty arrays in a bad value", document(
                                            bytes, [](std::size_t) { return std::string("[]"); },
                                            R"("a": {"stringArray": [)", "]}")},
        {"one long action list",
         document(
             bytes, [](std::size_t) { return std::string(R"({\"modifier\":\"none\"})"); },
             R"("actions": {"data": "[)", "]\"}")},
    };
    std::printf("%-30s %10s %12s %8s %12s %8s %9s\n", "shape", "text MiB", "read MiB", "ratio",
                "tree MiB", "ratio", "read ms");
    for (const Shape& shape : shapes) {
        const QByteArray text = QByteArray::fromStdString(shape.text);
        const double size = static_cast<double>(text.size());
        bool readable = false;
        std::chrono::duration<double, std::milli> took{};
        const double read = peakOf([&] {
            const auto start = std::chrono::steady_clock::now();
            readable = kvip::decodeSettingsDocument(text).has_value();
            took = std::chrono::steady_clock::now() - start;
        });
        // The whole tree of a deep text takes gigabytes: measured on a sixteenth of it.
        const bool deep = shape.text.front() == '[';
        const std::string treeText =
            deep ? shape.text.substr(0, shape.text.size() / 16) : shape.text;
        const double tree = peakOf([&] {
            auto parsed = nlohmann::json::parse(treeText, nullptr, false);
            (void)parsed;
        });
        const double treeRatio = tree / static_cast<double>(treeText.size());
        std::printf("%-30s %10.1f %12.1f %7.2fx %12.1f %7.1fx %9.1f%s\n", shape.name,
                    size / 1048576, read / 1048576, read / size, tree / 1048576, treeRatio,
                    took.count(), readable ? "" : "  (not read)");
    }
}

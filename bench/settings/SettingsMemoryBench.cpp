// The heap that the settings file takes, against the size of the file, for the shapes a hostile
// or unlucky file may have: at its peak while it is read, held once read (the values), and at
// the peak of writing it back above that, as every start does; beside them, the same text parsed
// into a whole JSON tree (the way of reading it that was given up).
//   kvip-bench-settings [MiB]   (default 16: the largest file that is read at all)

#include "HeapPeak.hpp"
#include "kvip/platform/JsonFileDefaults.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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

double millisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

class SilentLog : public kvip::SystemLog {
public:
    void log(const std::string&) override {}
};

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
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    SilentLog log;
    std::printf("%-28s %8s %14s %14s %14s %8s %8s %9s %14s\n", "shape", "text MiB", "read MiB (x)",
                "held MiB (x)", "write MiB (x)", "read ms", "write ms", "file MiB", "tree MiB (x)");
    for (const Shape& shape : shapes) {
        const double size = static_cast<double>(shape.text.size());
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(shape.text.data(), static_cast<qint64>(shape.text.size())) !=
                    static_cast<qint64>(shape.text.size()))
                return 1;
        }
        std::optional<kvip::JsonFileDefaults> domain;
        double readMs = 0;
        const std::size_t before = heapInUse();
        const double read =
            peakOf([&] { readMs = millisecondsOf([&] { domain.emplace(path, log); }); });
        const double held = static_cast<double>(heapInUse() - before);
        // What could not be read at all was moved aside.
        const bool readable = QFile::exists(path);
        // A start writes the file back with the values the store adds (at once, without an
        // application object).
        double writeMs = 0;
        const double write = peakOf(
            [&] { writeMs = millisecondsOf([&] { domain->setBool("initialized", true); }); });
        const double written = static_cast<double>(QFile(path).size());
        domain.reset();
        QFile::remove(path);

        // The whole tree of a deep text takes gigabytes: measured on a sixteenth of it.
        const bool deep = shape.text.front() == '[';
        const std::string treeText =
            deep ? shape.text.substr(0, shape.text.size() / 16) : shape.text;
        const double tree = peakOf([&] {
            auto parsed = nlohmann::json::parse(treeText, nullptr, false);
            (void)parsed;
        });
        const double treeRatio = tree / static_cast<double>(treeText.size());
        constexpr double mib = 1048576;
        std::printf("%-28s %8.1f %7.1f (%4.1f) %7.1f (%4.1f) %7.1f (%4.1f) %8.0f %8.0f %9.1f "
                    "%7.1f (%4.1f)%s\n",
                    shape.name, size / mib, read / mib, read / size, held / mib, held / size,
                    write / mib, write / size, readMs, writeMs, written / mib, tree / mib,
                    treeRatio, readable ? "" : "  (not read)");
    }
}

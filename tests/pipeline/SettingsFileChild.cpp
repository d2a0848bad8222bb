/*
 * Runs the process that the tests kill while it works on a settings file, and supplies the data to
 * compare that file with. runChild picks a mode from the arguments; both modes write through the
 * setters of a JsonFileDefaults and report on stdout. Neither mode returns, so the domain's
 * destructor never runs and cannot be what brings values to disk. sampleValues and roundBlob give
 * the same result in any process, so a reader can work out what was written.
 */
#include "SettingsFileChild.hpp"

#include "kvip/platform/JsonFileDefaults.hpp"
#include "kvip/testsupport/TestMain.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

namespace kvip::testing {

namespace {

class StderrLog : public SystemLog {
public:
    void log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

void say(const char* line) {
    std::printf("%s\n", line);
    // Stdout to a pipe is buffered, so without the flush the line could stay in this process and
    // be lost when it is killed.
    std::fflush(stdout);
}

[[noreturn]] void hang() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

void storeSamples(DefaultsDomain& domain) {
    for (const auto& [key, value] : sampleValues()) {
        std::visit(
            [&, &key = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    domain.setBool(key, v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    domain.setInteger(key, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    domain.setDouble(key, v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    domain.setString(key, v);
                } else if constexpr (std::is_same_v<T, Data>) {
                    domain.setData(key, v);
                } else {
                    // Whatever is left is taken to be the string list; a new alternative without
                    // strings() would not compile here.
                    domain.setStringArray(key, v.strings());
                }
            },
            value);
    }
}

// Stores the samples and then waits to be killed: at once without an application object, or
// after one turn of the event loop with one.
int setAndHang(const QString& file, bool withApp, int argc, char** argv) {
    StderrLog log;
    if (!withApp) {
        JsonFileDefaults domain(file, log);
        storeSamples(domain);
        say("ready");
        hang();
    }
    QCoreApplication app(argc, argv);
    JsonFileDefaults domain(file, log);
    storeSamples(domain);
    // A zero timer fires only once exec() is running, so "ready" cannot come before the event loop
    // has started.
    QTimer::singleShot(0, [] { say("ready"); });
    app.exec();
    hang();
}

// Rewrites a counter and a matching large blob as fast as it can until it is killed.
int rewriteForever(const QString& file) {
    StderrLog log;
    JsonFileDefaults domain(file, log);
    for (long round = 0;; ++round) {
        domain.setInteger("round", round);
        domain.setData("blob", Data{roundBlob(round)});
        if (round % 10 == 0) {
            say("progress");
        }
    }
}

// The test program doubles as the writer process that the tests kill.
int runChild(int argc, char** argv) {
    std::string mode = argv[1];
    // argc counts the program name and the mode too, so 4 means a file and one more word. Any word
    // but "app" selects the plain variant.
    if (mode == setAndHangMode && argc == 4) {
        return setAndHang(QString::fromLocal8Bit(argv[2]), std::string(argv[3]) == "app", argc,
                          argv);
    }
    if (mode == rewriteForeverMode && argc == 3) {
        return rewriteForever(QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "bad arguments for %s\n", argv[1]);
    return 2;
}

const ChildMode setAndHangChild{setAndHangMode, &runChild};
const ChildMode rewriteForeverChild{rewriteForeverMode, &runChild};

} // namespace

const std::map<std::string, DefaultsValue>& sampleValues() {
    // Built on the first call and kept until the process exits, so the returned reference stays
    // valid.
    static const std::map<std::string, DefaultsValue> samples{
        {"enabled", true},
        {"off", false},
        {"sensitivity", std::int64_t{2}},
        {"negative", std::int64_t{-7}},
        {"minDistance", 1.0}, // a whole double stays a double
        {"minSpeed", 0.1},
        {"glowHex", std::string("ff7a1a")},
        {"textThatLooksLikeABool", std::string("true")},
        {"actions",
         Data{R"([{"modifier":"option","keyCode":46,"bundleID":"org.gnome.TextEditor"}])"}},
        {"ignoredBundleIDs", std::vector<std::string>{"org.gimp.GIMP"}},
        {"noIDs", std::vector<std::string>{}},
    };
    return samples;
}

std::string roundBlob(long round) {
    // Round 30 gives 30 % 7 = 2, so 102000 bytes, and 30 % 26 = 4, so the letter e. Length and
    // letter repeat together only after 7 * 26 = 182 rounds.
    return std::string(100000 + static_cast<std::size_t>(round % 7) * 1000,
                       static_cast<char>('a' + round % 26));
}

} // namespace kvip::testing

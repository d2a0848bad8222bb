// kvip-gnome-input: synthetic input on a GNOME Shell under Wayland, for shell-driven tests and
// benchmarks. Arguments are commands, run in order:
//
//   move DX DY              relative motion          moveto X Y     from the top-left corner
//   click N                 press and release button N
//   keydown K / keyup K     key by keysym name       key K          press and release
//   wave RATE SEED [K...]   a human shake at RATE Hz (the suite's gesture), keys K held
//   glide DX DY SECONDS RATE  a straight glide
//   sleep MS                wait
//
// Each motion and key goes through org.gnome.Mutter.RemoteDesktop on one connection.

#include "RemoteDesktopDriver.hpp"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using kvip::testing::RemoteDesktopDriver;

class Arguments {
public:
    Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}
    bool more() const { return next_ < argc_; }
    bool moreWords() const { return more() && !isCommand(argv_[next_]); }
    std::string word() {
        if (!more())
            throw std::runtime_error("missing argument");
        return argv_[next_++];
    }
    double number() {
        const std::string text = word();
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size())
            throw std::runtime_error("not a number: " + text);
        return value;
    }

private:
    static bool isCommand(const std::string& word) {
        for (const char* command :
             {"move", "moveto", "click", "keydown", "keyup", "key", "wave", "glide", "sleep"})
            if (word == command)
                return true;
        return false;
    }
    int argc_;
    char** argv_;
    int next_ = 1;
};

void key(RemoteDesktopDriver& driver, const std::string& name, bool down) {
    if (!(down ? driver.keyDown(name) : driver.keyUp(name)))
        throw std::runtime_error("no keysym " + name);
}

void run(RemoteDesktopDriver& driver, Arguments& args) {
    while (args.more()) {
        const std::string command = args.word();
        if (command == "move") {
            const double dx = args.number();
            driver.moveRelative(dx, args.number());
        } else if (command == "moveto") {
            const int x = int(args.number());
            driver.moveTo(x, int(args.number()));
        } else if (command == "click") {
            driver.click(int(args.number()));
        } else if (command == "keydown" || command == "keyup" || command == "key") {
            const std::string name = args.word();
            if (command != "keyup")
                key(driver, name, true);
            if (command != "keydown")
                key(driver, name, false);
        } else if (command == "wave") {
            const double rate = args.number();
            std::mt19937 random(unsigned(args.number()));
            std::vector<std::string> keys;
            while (args.moreWords())
                keys.push_back(args.word());
            const auto steps = kvip::e2e::wave(kvip::e2e::humanShake(rate), random);
            kvip::testing::HeldKeys held(driver, keys);
            driver.play(steps);
        } else if (command == "glide") {
            const int dx = int(args.number());
            const int dy = int(args.number());
            const double seconds = args.number();
            driver.play(kvip::e2e::travel(dx, dy, seconds, args.number()));
        } else if (command == "sleep") {
            driver.sync();
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(args.number()));
        } else {
            throw std::runtime_error("unknown command: " + command);
        }
    }
    driver.sync();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto driver = RemoteDesktopDriver::open(&error);
    if (!driver) {
        std::fprintf(stderr, "kvip-gnome-input: %s\n", error.c_str());
        return 1;
    }
    try {
        Arguments args(argc, argv);
        run(*driver, args);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kvip-gnome-input: %s\n", failure.what());
        return 2;
    }
    return 0;
}

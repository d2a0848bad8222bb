// kvip-xtest: synthetic input for shell-driven tests.
//
//   kvip-xtest COMMAND...        (commands from the arguments)
//   kvip-xtest < script          (one command a line; '#' starts a comment)
//
// Commands:
//   move DX DY          relative motion          moveto X Y      absolute motion (not a warp)
//   down N / up N       button press / release   click N         press and release
//   keydown K / keyup K key by keysym name, or by X key code when K is a number
//   key K               press and release        sleep MS        wait
//   gesture US DX,DY... relative moves US microseconds apart, on absolute deadlines
//   pos                 prints "X Y", the pointer position
//   sync                waits until the server has handled everything sent

#include "kvip/testing/XTestDriver.hpp"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvip::testing::XTestDriver;

class Words {
public:
    explicit Words(std::vector<std::string> words) : words_(std::move(words)) {}
    bool done() const { return next_ >= words_.size(); }
    bool peekIsPair() const { return !done() && words_[next_].find(',') != std::string::npos; }
    std::string word() {
        if (done())
            throw std::runtime_error("missing argument");
        return words_[next_++];
    }
    int number() {
        const std::string text = word();
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            throw std::runtime_error("not a number: " + text);
        return value;
    }

private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

bool isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void key(XTestDriver& driver, const std::string& name, bool down) {
    if (isNumber(name)) {
        down ? driver.keyDownCode(std::stoi(name)) : driver.keyUpCode(std::stoi(name));
        return;
    }
    if (!(down ? driver.keyDown(name) : driver.keyUp(name)))
        throw std::runtime_error("no key types " + name);
}

void run(XTestDriver& driver, Words& words) {
    while (!words.done()) {
        const std::string command = words.word();
        if (command == "move") {
            const int dx = words.number();
            driver.moveRelative(dx, words.number());
        } else if (command == "moveto") {
            const int x = words.number();
            driver.moveTo(x, words.number());
        } else if (command == "down") {
            driver.buttonDown(words.number());
        } else if (command == "up") {
            driver.buttonUp(words.number());
        } else if (command == "click") {
            driver.click(words.number());
        } else if (command == "keydown" || command == "keyup") {
            key(driver, words.word(), command == "keydown");
        } else if (command == "key") {
            const std::string name = words.word();
            key(driver, name, true);
            key(driver, name, false);
        } else if (command == "sleep") {
            driver.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(words.number()));
        } else if (command == "gesture") {
            const std::chrono::microseconds interval(words.number());
            std::vector<XTestDriver::Step> steps;
            while (words.peekIsPair()) {
                const std::string pair = words.word();
                XTestDriver::Step step;
                if (std::sscanf(pair.c_str(), "%d,%d", &step.dx, &step.dy) != 2)
                    throw std::runtime_error("not DX,DY: " + pair);
                step.delay = steps.empty() ? std::chrono::nanoseconds(0) : interval;
                steps.push_back(step);
            }
            driver.gesture(steps);
        } else if (command == "pos") {
            const auto position = driver.pointerPosition();
            std::printf("%d %d\n", position.x, position.y);
            std::fflush(stdout);
        } else if (command == "sync") {
            driver.sync();
        } else {
            throw std::runtime_error("unknown command: " + command);
        }
    }
    driver.sync();
}

} // namespace

int main(int argc, char** argv) {
    auto driver = XTestDriver::open();
    if (!driver) {
        std::fprintf(stderr, "kvip-xtest: no X server with XTEST\n");
        return 1;
    }
    try {
        if (argc > 1) {
            Words words(std::vector<std::string>(argv + 1, argv + argc));
            run(*driver, words);
            return 0;
        }
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream stream(line.substr(0, line.find('#')));
            std::vector<std::string> lineWords;
            for (std::string word; stream >> word;)
                lineWords.push_back(word);
            Words words(std::move(lineWords));
            run(*driver, words);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kvip-xtest: %s\n", error.what());
        return 2;
    }
    return 0;
}

#include "kvip/linux/TerminationSignals.hpp"

#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace kvip {

namespace {

using std::chrono::steady_clock;

// A loop that serves its events answers a signal within microseconds; one that does not answer
// in this time waits for something that may never come.
constexpr auto answerLimit = std::chrono::milliseconds(500);
// Leaving normally (writing what is pending, giving the lock back) must be done by then.
constexpr auto leaveLimit = std::chrono::milliseconds(900);

std::array<int, 2> loopPipe{-1, -1};     // wakes the event loop
std::array<int, 2> watchdogPipe{-1, -1}; // wakes the watchdog

std::mutex answerMutex;
std::condition_variable answerGiven;
bool answered = false;

void writeSignal(int signalNumber) {
    const char byte = char(signalNumber);
    // Nothing else is safe in a signal handler; a full pipe already holds a wake-up.
    const int saved = errno;
    [[maybe_unused]] ssize_t written = ::write(loopPipe[1], &byte, 1);
    written = ::write(watchdogPipe[1], &byte, 1);
    errno = saved;
}

// Ends the process as the signal does when nobody handles it, after one line on standard error.
// Nothing here allocates or takes a lock that the stuck thread might hold.
[[noreturn]] void endBySignal(int signalNumber, const char* why) {
    char line[200];
    std::size_t length = 0;
    for (const char* part :
         {"Kvip AI: ", why, " SIG", sigabbrev_np(signalNumber) ? sigabbrev_np(signalNumber) : "?",
          "; afslutter straks\n"}) {
        const std::size_t size = std::min(std::strlen(part), sizeof line - length);
        std::memcpy(line + length, part, size);
        length += size;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

// Waits for the first signal, then gives the event loop answerLimit to take it up and the
// program leaveLimit to be gone. What is still to be written is not written from here: it
// belongs to the main thread, which may be in the middle of changing it; each change is written
// on the next turn of the loop, so at most the one turn's change is lost.
void watch() {
    char byte = 0;
    while (::read(watchdogPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int signalNumber = static_cast<unsigned char>(byte);
    const auto start = steady_clock::now();
    {
        std::unique_lock lock(answerMutex);
        if (!answerGiven.wait_until(lock, start + answerLimit, [] { return answered; }))
            endBySignal(signalNumber, "hænger og svarede ikke på");
    }
    std::this_thread::sleep_until(start + leaveLimit);
    endBySignal(signalNumber, "blev ikke færdig i tide efter");
}

bool installPipes() {
    if (::pipe2(loopPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The watchdog reads blocking; the handler's writes never block.
    if (::pipe2(watchdogPipe.data(), O_CLOEXEC) != 0 ||
        ::fcntl(watchdogPipe[1], F_SETFL, O_NONBLOCK) != 0)
        return false;
    std::thread(watch).detach();
    return true;
}

} // namespace

void onTerminationSignal(QObject* context, std::function<void()> handler) {
    static const bool installed = installPipes();
    if (!installed)
        return;
    auto* notifier = new QSocketNotifier(loopPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char drained[16];
                         while (::read(loopPipe[0], drained, sizeof drained) > 0) {
                         }
                         {
                             std::lock_guard lock(answerMutex);
                             answered = true;
                         }
                         answerGiven.notify_all();
                         handler();
                     });
    struct sigaction action{};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace kvip

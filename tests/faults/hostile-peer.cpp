// Listeners at the single-instance socket path that a second start must survive, for the fault
// scripts:
//   hostile-peer babble PATH       answers without end, never a line break, as fast as it can
//   hostile-peer drip PATH         answers one byte every 100 ms, never a line break
//   hostile-peer squat PATH UID    listens as user UID (bound as root first, so the socket can
//                                  be in root's private folder) and answers "ok" as the program
//                                  would; prints "received" for every request it was sent
// Each prints "ready" once it listens, and serves until it is killed. And for the scripts' waits:
//   hostile-peer probe PATH        succeeds when something listens at PATH

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "hostile-peer: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        die("path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int bound(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (fd < 0)
        die("socket");
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        die("bind");
    return fd;
}

bool listenedAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void listening(int fd) {
    if (::listen(fd, 64) != 0)
        die("listen");
    std::printf("ready\n");
    std::fflush(stdout);
}

// Sends `chunk` every `pause` until the other end goes away.
void sendUntilGone(int client, const std::string& chunk, std::chrono::milliseconds pause) {
    while (::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0)
        std::this_thread::sleep_for(pause);
}

void answerEveryone(int fd, const std::string& chunk, std::chrono::milliseconds pause) {
    for (;;) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            die("accept");
        std::thread([client, chunk, pause] {
            sendUntilGone(client, chunk, pause);
            ::close(client);
        }).detach();
    }
}

void squat(int fd) {
    for (;;) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            die("accept");
        char request[256];
        if (::recv(client, request, sizeof request, 0) > 0) {
            std::printf("received\n");
            std::fflush(stdout);
            ::send(client, "ok\n", 3, MSG_NOSIGNAL);
        }
        ::close(client);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[1] : "";
    if (mode == "probe" && argc == 3)
        return listenedAt(argv[2]) ? 0 : 1;
    if (mode == "babble" && argc == 3) {
        const int fd = bound(argv[2]);
        listening(fd);
        answerEveryone(fd, std::string(64 * 1024, 'x'), std::chrono::milliseconds(0));
    } else if (mode == "drip" && argc == 3) {
        const int fd = bound(argv[2]);
        listening(fd);
        answerEveryone(fd, "x", std::chrono::milliseconds(100));
    } else if (mode == "squat" && argc == 4) {
        const int fd = bound(argv[2]);
        const auto user = static_cast<uid_t>(std::strtoul(argv[3], nullptr, 10));
        // The kernel notes the listener's user at listen(), which is what a client is shown.
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            die("setuid");
        listening(fd);
        squat(fd);
    }
    std::fprintf(stderr, "usage: hostile-peer babble|drip|probe PATH | squat PATH UID\n");
    return 2;
}

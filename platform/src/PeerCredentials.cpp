/*
 * Compares the effective user id the kernel recorded for a socket's peer with this process's own;
 * a failed query answers false.
 */
#include "kvip/platform/PeerCredentials.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace kvip {

bool peerIsThisUser(qintptr socketDescriptor) {
    struct ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

} // namespace kvip

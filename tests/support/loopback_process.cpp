/*
 * Opens short-lived IPv4 loopback sockets to find or probe a port, makes random hex, and switches
 * a root process to the server user for good.
 */
#include "support/loopback_process.h"

#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace zo::test {

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. Closing the
    // socket ends the reservation; a failure returns 0.
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

std::string RandomHex(std::size_t bytes) {
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xffu;
        // High digit first: 0xa7 gives "a7", so 16 bytes make 32 characters.
        out += "0123456789abcdef"[v >> 4];
        out += "0123456789abcdef"[v & 15u];
    }
    return out;
}

bool RunningAsRoot() { return geteuid() == 0; }

bool DropToServerUser() {
    if (!RunningAsRoot()) return true;
    // The groups and gid must change first: after setuid the process no longer has the root rights
    // to change them.
    return setgroups(0, nullptr) == 0 && setgid(kServerGid) == 0 && setuid(kServerUid) == 0;
}

bool PortAccepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

}  // namespace zo::test

#pragma once
/// What the tests' throwaway servers (PostgreSQL, Redis) share: a free loopback port, a random
/// password, and the unprivileged user they run as when the tests run as root.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace zo::test {

/// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
/// `bytes` random bytes as lower-case hex.
std::string RandomHex(std::size_t bytes);
bool RunningAsRoot();
/// The user ("nobody") and group the servers run as when the tests run as root.
inline constexpr uid_t kServerUid = 65534;
inline constexpr gid_t kServerGid = 65534;
/// In a forked child: becomes that user when running as root; false when it cannot.
bool DropToServerUser();
/// Whether something accepts connections on 127.0.0.1:port.
bool PortAccepts(int port);

}  // namespace zo::test

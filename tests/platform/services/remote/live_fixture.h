#pragma once
/// What the live tests share: servers started on the shared PostgreSQL, and a device's client or
/// store on one of them.
#include <memory>
#include <string>
#include <vector>

#include "platform/services/remote/http_services_transport.h"
#include "platform/services/remote/remote_services_store.h"
#include "server_fixture.h"

namespace zo::test {

/// Limits far above what the tests make, so that only the flood test meets them.
inline std::vector<std::string> GenerousLimits() {
    return {"--rate-address", "1000000", "--rate-account", "1000000", "--rate-devices", "1000000"};
}

/// One server for the binary, with generous limits; started at its first use.
ServerProcess& SharedServer();

inline HttpServicesSettings SettingsFor(int port) {
    HttpServicesSettings s;
    s.url = *ServicesUrl::Parse("http://127.0.0.1:" + std::to_string(port), nullptr);
    return s;
}

/// A device with a session of its own on the shared server.
inline std::unique_ptr<RemoteServicesStore> NewDevice(int port = SharedServer().Port()) {
    return std::make_unique<RemoteServicesStore>(SettingsFor(port), std::nullopt);
}

}  // namespace zo::test

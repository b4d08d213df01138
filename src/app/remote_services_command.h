#pragma once
/// The device commands against a services server (--services-url):
///
///     zeltaorvo [--data-dir DIR] --services-url URL services show
///         prints this device's account on the server as JSON, in the shape of the local
///         platform's (the leaderboard lists the account's own rows)
///     zeltaorvo [--data-dir DIR] --services-url URL services link-code
///         prints a new one-time code (8 characters, 10 minutes) that joins another device
///     zeltaorvo [--data-dir DIR] --services-url URL services join CODE
///         joins this device to the account of CODE and signs it in there
///     zeltaorvo [--data-dir DIR] --services-url URL services rename NAME
///
/// The device is the data folder: its session file (made by `join` when there is none). Any
/// failure (no session or account yet, a refused code, an unreachable server) is one line on
/// `err` and exit code 1; a command that is not one of the above, 2.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/services/services_url.h"

namespace zo {

struct RemoteCommandSettings {
    ServicesUrl url;
    std::string caFile;
    std::int64_t connectTimeoutMs = 3000;
    std::int64_t requestTimeoutMs = 10000;
};

int RunRemoteServicesCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                             const RemoteCommandSettings& settings, const std::filesystem::path& assetsDir,
                             std::ostream& out, std::ostream& err);

}  // namespace zo

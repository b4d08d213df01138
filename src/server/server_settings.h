#pragma once
/// The server's settings, from flags and from the environment (ZO_SERVER_<NAME>, the flag's name in
/// upper case with '_' for '-'); a flag wins over the environment. The database URL, which holds
/// its password, is read from a file only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zo::server {

struct ServerSettings {
    std::string listen = "127.0.0.1";
    /// 0: any free port (written to `portFile`).
    std::int32_t port = 8080;
    std::string portFile;
    std::string databaseUrlFile;
    /// Read from databaseUrlFile; never logged.
    std::string databaseUrl;
    /// The rank index (Redis); none: the leaderboards are read from PostgreSQL alone.
    std::string redisUrlFile;
    /// Read from redisUrlFile; never logged.
    std::string redisUrl;
    std::int32_t threads = 16;
    std::int32_t queue = 256;
    std::int32_t dbPool = 8;
    /// The most a connect to the database, or one statement's answer, may take.
    std::int32_t dbTimeoutMs = 1500;
    std::int32_t sessionDays = 180;
    std::int32_t keepAliveSeconds = 5;
    std::int32_t keepAliveRequests = 100;
    /// Requests per minute from one address (every route) and per account (routes with a token).
    std::int32_t rateAddress = 600;
    std::int32_t rateAccount = 300;
    /// New devices per hour from one address.
    std::int32_t rateDevices = 60;
    /// Seconds to wait at start for the database before giving up.
    std::int32_t dbWaitSeconds = 30;
    std::vector<std::string> trustedProxies;
    std::vector<std::string> corsOrigins;
};

/// What parsing the command line asked for.
struct SettingsParse {
    std::optional<ServerSettings> settings;
    /// --help or --version: print `output` and exit 0.
    bool exitNow = false;
    std::string output;
    /// Why the settings are refused (exit 2).
    std::string error;
};

SettingsParse ParseServerSettings(int argc, char** argv, char** environment);

std::string ServerHelp();

}  // namespace zo::server

#pragma once
/// What the server's tests share: one PostgreSQL for the binary with the schema applied, a pool
/// on it for the core's functions, and the server program started on a free loopback port.
#include <httplib.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db.h"
#include "support/postgres_instance.h"
#include "support/temp_dir.h"

namespace zo::test {

/// The shared instance's database with the schema applied (null, with the test failed, when the
/// instance cannot start).
PostgresInstance* MigratedPostgres();
/// A pool on that database for tests of the core.
server::DbPool& SharedPool();

/// zeltaorvo-server as its own process, stopped with SIGTERM when the object goes.
class ServerProcess {
public:
    /// Starts it with `args` beside the database and port options; waits until it listens.
    explicit ServerProcess(std::vector<std::string> args = {}, const std::string& databaseUrl = "");
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Listening() const { return _port > 0; }
    int Port() const { return _port; }
    std::unique_ptr<httplib::Client> Client() const;
    /// Sends SIGTERM and waits; the exit code (-1 when it did not exit by itself within 20 s).
    int Terminate();
    /// Everything the server logged.
    std::string Log() const;
    /// Whether the log holds `text` within a second (a request's line is written after its answer).
    bool LogShows(const std::string& text) const;

private:
    TempDir _dir{"zo-server"};
    pid_t _pid = -1;
    int _port = 0;
};

/// A device's session on a server: requests with its token.
struct Device {
    /// `address`: sent as X-Forwarded-For, for a server that trusts loopback as its proxy.
    explicit Device(const ServerProcess& server, std::string address = "");
    httplib::Result Get(const std::string& path) const;
    httplib::Result Post(const std::string& path, const nlohmann::json& body = nlohmann::json::object()) const;
    httplib::Result Put(const std::string& path, const nlohmann::json& body) const;
    /// The device's account, made on first use.
    nlohmann::json SignIn(const std::string& name = "Ana") const;

    httplib::Headers Headers() const;

    std::unique_ptr<httplib::Client> client;
    std::string address;
    std::string token;
};

nlohmann::json Body(const httplib::Result& result);

}  // namespace zo::test

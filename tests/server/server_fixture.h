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

/// zeltaorvo-verifier on the shared database with the game program of this build, stopped with
/// SIGTERM when the object goes.
class VerifierProcess {
public:
    explicit VerifierProcess(std::vector<std::string> args = {});
    ~VerifierProcess();
    VerifierProcess(const VerifierProcess&) = delete;
    VerifierProcess& operator=(const VerifierProcess&) = delete;
    /// Whether it has started verifying.
    bool Running() const { return _pid > 0; }
    /// Sends SIGTERM and waits; the exit code (-1 when it did not exit within 30 s).
    int Terminate();
    std::string Log() const;

private:
    TempDir _dir{"zo-verifier"};
    pid_t _pid = -1;
};

/// The text of a gzip stream (empty when it is none).
std::string GunzipText(const std::vector<std::uint8_t>& bytes);

/// A device's session on a server: requests with its token.
struct Device {
    /// `address`: sent as X-Forwarded-For, for a server that trusts loopback as its proxy.
    explicit Device(const ServerProcess& server, std::string address = "");
    httplib::Result Get(const std::string& path) const;
    httplib::Result Post(const std::string& path, const nlohmann::json& body = nlohmann::json::object()) const;
    httplib::Result Put(const std::string& path, const nlohmann::json& body) const;
    /// The device's account, made on first use.
    nlohmann::json SignIn(const std::string& name = "Ana") const;
    /// A report's body for `score` with a run bound to this device's account and session (the
    /// device must have signed in), its nonce `nonce` (empty: a fresh one).
    nlohmann::json ScoreBody(std::int64_t score, const std::string& nonce = {}) const;
    /// Posts such a report to `board`.
    httplib::Result Report(const std::string& board, std::int64_t score) const;
    /// The device's player id and session id, as the server names them.
    std::string PlayerId() const;
    std::string SessionId() const;

    httplib::Headers Headers() const;

    std::unique_ptr<httplib::Client> client;
    std::string address;
    std::string token;
    /// The session's public id the device was given with its token.
    std::string sessionId;
};

nlohmann::json Body(const httplib::Result& result);

/// A gzip-compressed run text whose header says what the server checks at report time: the
/// account, the session, the score, the nonce (empty: a fresh random one) and the build. The rest
/// is a plausible header and a frame, no game a verifier would accept.
std::vector<std::uint8_t> CaseRunBytes(const std::string& account, const std::string& session, std::int64_t score,
                                       std::string nonce = {}, const std::string& build = "0123456789abcdef");
/// gzip of `text`.
std::vector<std::uint8_t> GzipBytes(std::string_view text);

/// Records every pending run of the shared database as accepted, oldest first, as a verifier that
/// replayed them would (the table of store cases reads the boards after it). The number accepted.
int AcceptPendingRuns();

}  // namespace zo::test

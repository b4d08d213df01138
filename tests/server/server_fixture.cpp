/*
 * Runs the real server and verifier binaries as child processes against one migrated PostgreSQL,
 * and gives tests an HTTP client that acts as a player's device. The database and the connection
 * pool are made on first use and shared for the rest of the test process, so data written by one
 * test is there for the next. Each child gets the database URL through a file in its own folder,
 * writes its output to a log there, and is waited for until it is ready. A Device registers itself
 * on construction and needs SignIn before it has a profile to report scores with. Reported runs
 * stay pending until a verifier or AcceptPendingRuns settles them.
 */
#include "server_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "server/api_common.h"
#include "server/core_runs.h"
#include "server/migrations.h"
#include "server/time_util.h"

namespace zo::test {

// The static initializer migrates once per process, however many callers there are. Null means
// that no PostgreSQL could be had, and callers must check for it. A failed migration is recorded
// as a test failure, but the instance is still returned.
PostgresInstance* MigratedPostgres() {
    static PostgresInstance* pg = [] {
        PostgresInstance* shared = SharedPostgres();
        if (!shared) return shared;
        try {
            server::ApplyMigrations(shared->Url(), std::chrono::seconds(5));
        } catch (const server::DbError& e) {
            ADD_FAILURE() << "cannot migrate the test database: " << e.what();
        }
        return shared;
    }();
    return pg;
}

std::vector<std::uint8_t> GzipBytes(std::string_view text) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for these settings, so one deflate call with Z_FINISH
    // can write everything without a loop.
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // `avail_out` is the room left over, so this cuts the buffer to the bytes really written.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Builds the text of a very short run and compresses it. The score is whatever the caller claims:
// no game is played to earn it.
std::vector<std::uint8_t> CaseRunBytes(const std::string& account, const std::string& session, std::int64_t score,
                                       std::string nonce, const std::string& build) {
    static std::mt19937_64 random(std::random_device{}());
    // Without a nonce from the caller each run gets a random one, so two runs with the same score
    // still differ.
    if (nonce.empty()) {
        // Sixteen hex digits and the terminating null. Small numbers are padded: 255 becomes
        // 00000000000000ff.
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
        nonce = digits;
    }
    const std::string text = "zeltaorvo-run 1\nbuild " + build + "\nversion 0.0.0\nseed 1\nship starter_ship\nscore " +
                             std::to_string(score) + "\ncoins 0\nwaves 0\nkills 0\nover 1\nframes 2\naccount " +
                             account + "\nsession " + session + "\nnonce " + nonce +
                             "\nplayed 2027-01-04T00:00:00Z\ncontrol touch\nkeys {}\nads off\nstart 0\n"
                             "clock 0000000000000000\nrealtime 0000000000000000\ntimescale 3f800000\n"
                             "screen 540 960\nsafe 00000000 00000000 44070000 44700000\n\nframe 2 quit\n";
    return GzipBytes(text);
}

// Stands in for the verifier: it accepts each waiting run without replaying it and returns how
// many there were. Lease and verdict share a transaction, one per run, and the loop ends when no
// job can be leased.
int AcceptPendingRuns() {
    int accepted = 0;
    for (;;) {
        const bool took = SharedPool().Transact(server::Isolation::ReadCommitted, [&](server::DbTransaction& tx) {
            const std::int64_t now = server::NowMs();
            const std::optional<server::RunJob> job = server::LeaseRunJob(tx, "test-acceptor", now, 60'000);
            if (!job) return false;
            server::RecordVerdict(tx, job->runKey, "test-acceptor", {RunStatus::Accepted, std::nullopt, ""}, now,
                                  nullptr);
            return true;
        });
        if (!took) return accepted;
        ++accepted;
    }
}

server::DbPool& SharedPool() {
    static server::DbPool pool([] {
        server::DbPool::Options o;
        PostgresInstance* pg = MigratedPostgres();
        // With no PostgreSQL the pool still gets a URL, one where nothing is expected to listen,
        // so that no null pointer is dereferenced here.
        o.url = pg ? pg->Url() : "postgresql://127.0.0.1:1/none";
        // The race test in core_test.cpp holds four transactions open at once. With fewer
        // connections they could not all reach its latch.
        o.size = 4;
        return o;
    }());
    return pool;
}

// Port 0 lets the system choose a free port, which the server reports through the port file, so
// several servers can run side by side.
ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& databaseUrl) {
    PostgresInstance* pg = MigratedPostgres();
    if (!pg) return;
    // The braces around the stream below close it, so the URL is on disk before the child starts.
    const auto urlFile = _dir / "database-url";
    { std::ofstream(urlFile) << (databaseUrl.empty() ? pg->Url() : databaseUrl) << '\n'; }
    const auto portFile = _dir / "port";
    std::vector<std::string> argv = {ZO_SERVER_BINARY, "--database-url-file", urlFile.string(),    "--port", "0",
                                     "--port-file",    portFile.string(),     "--db-wait-seconds", "5"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string log = (_dir / "server.log").string();
    // Empties the stdio buffers before the fork, so the child does not inherit a copy of unwritten
    // output.
    std::fflush(nullptr);
    _pid = fork();
    if (_pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            dup2(fd, 1);
            close(fd);
        }
        std::vector<char*> raw;
        // These pointers reach into the strings of `argv`, which must not change before execv. The
        // list has to end with a null.
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers copied
        // from the test process.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(portFile);
        // Until the server has written its port, the file is missing or empty and the read fails,
        // so the loop goes on.
        if (in >> _port && _port > 0) return;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            // waitpid has reaped the child, and its number may be given to another process.
            // Clearing it keeps the destructor from signalling a stranger.
            _pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _port = 0;
    ADD_FAILURE() << "the server did not start:\n" << Log();
}

ServerProcess::~ServerProcess() {
    // A negative result with a live `_pid` means that SIGTERM did not end the child in time.
    // SIGKILL cannot be ignored, so the blocking wait after it will end.
    if (_pid > 0 && Terminate() < 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
}

// Returns the exit code, or 128 plus the signal that ended the child: 137 for SIGKILL, which is 9.
// It gives -1 when there is no child or it outlasts the 20 seconds. After a success `_pid` is
// cleared, so a second call gives -1.
int ServerProcess::Terminate() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string ServerProcess::Log() const {
    std::ifstream in(_dir / "server.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::unique_ptr<httplib::Client> ServerProcess::Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", _port);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
}

// The child writes its log in its own time, so the text is looked for up to 100 times, 10 ms
// apart: about a second in all.
bool ServerProcess::LogShows(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
        if (Log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

VerifierProcess::VerifierProcess(std::vector<std::string> args) {
    PostgresInstance* pg = MigratedPostgres();
    if (!pg) return;
    const auto urlFile = _dir / "database-url";
    { std::ofstream(urlFile) << pg->Url() << '\n'; }
    std::vector<std::string> argv = {
        ZO_VERIFIER_BINARY, "--database-url-file", urlFile.string(), "--game", ZO_GAME_BINARY,
        "--scratch-dir",    _dir.path().string(),  "--poll-ms",      "50"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string log = (_dir / "verifier.log").string();
    std::fflush(nullptr);
    _pid = fork();
    if (_pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            dup2(fd, 1);
            close(fd);
        }
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // The verifier has no port to report, so this event in its log is the sign that it is
        // ready.
        if (Log().find("\"event\":\"verifying\"") != std::string::npos) return;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the verifier did not start:\n" << Log();
    // The check matters when the child has already ended: `_pid` is then -1, and kill with -1
    // would signal every process this user may signal.
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    _pid = -1;
}

VerifierProcess::~VerifierProcess() {
    if (_pid > 0 && Terminate() < 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
}

int VerifierProcess::Terminate() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string VerifierProcess::Log() const {
    std::ifstream in(_dir / "verifier.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Unpacks in pieces of 16 KB until inflate reports something other than Z_OK. Only a complete
// stream yields text: damaged or cut-off input gives an empty string, even if part of it was
// unpacked.
std::string GunzipText(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

Device::Device(const ServerProcess& server, std::string forwardedFor)
    : client(server.Client()), address(std::move(forwardedFor)) {
    // The token is still empty, so this request carries no Authorization header. If it fails, the
    // token stays empty and later requests go out without one too.
    const auto made = client->Post("/v1/devices", Headers(), "", "application/json");
    EXPECT_TRUE(made && made->status == 201) << (made ? made->body : httplib::to_string(made.error()));
    if (made && made->status == 201) {
        const auto answer = nlohmann::json::parse(made->body);
        token = answer.value("token", "");
        sessionId = answer["device"].value("sessionId", "");
    }
}

httplib::Headers Device::Headers() const {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    if (!address.empty()) h.emplace("X-Forwarded-For", address);
    return h;
}

httplib::Result Device::Get(const std::string& path) const { return client->Get(path, Headers()); }
httplib::Result Device::Post(const std::string& path, const nlohmann::json& body) const {
    return client->Post(path, Headers(), body.dump(), "application/json");
}
httplib::Result Device::Put(const std::string& path, const nlohmann::json& body) const {
    return client->Put(path, Headers(), body.dump(), "application/json");
}

nlohmann::json Device::SignIn(const std::string& name) const {
    const auto r = Post("/v1/profile", {{"defaultName", name}});
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    return Body(r);
}

std::string Device::PlayerId() const { return Body(Get("/v1/profile")).value("playerId", "-"); }
std::string Device::SessionId() const { return Body(Get("/v1/device")).value("sessionId", "-"); }

// Asks the server for the player and session ids, so the run is bound to this device. Without a
// given nonce each call makes a new run; to send the same report twice, keep the body and post it
// again.
nlohmann::json Device::ScoreBody(std::int64_t score, const std::string& nonce) const {
    const std::vector<std::uint8_t> run = CaseRunBytes(PlayerId(), SessionId(), score, nonce);
    return {{"score", score}, {"run", server::Base64Encode(run)}};
}

httplib::Result Device::Report(const std::string& board, std::int64_t score) const {
    return Post("/v1/leaderboards/" + board + "/scores", ScoreBody(score));
}

nlohmann::json Body(const httplib::Result& result) {
    if (!result) return nullptr;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, while
    // a request with no answer gives null above.
    return nlohmann::json::parse(result->body, nullptr, false);
}

}  // namespace zo::test

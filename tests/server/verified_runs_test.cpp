// Runs checked by replaying them: the server, its PostgreSQL and a verifier running this build's
// game program, fed with runs the game itself recorded while signed in to the server. A genuine
// run ranks; every cheat is refused, at report time or by its replay.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
// GCC 12 takes a part of its own <regex> for a read of uninitialised memory once the sanitizers'
// build inlines it (-Wmaybe-uninitialized, an error there): a false alarm inside the library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <thread>

#include "server/api_common.h"
#include "server/verifier.h"
#include "server_fixture.h"

extern char** environ;

namespace zo::test {
namespace {

using nlohmann::json;

int Status(const httplib::Result& r) { return r ? r->status : -1; }

/// Runs the game program with `args`; its exit code and its standard output.
std::pair<int, std::string> Game(const std::filesystem::path& dir, std::vector<std::string> args) {
    static int serial = 0;
    const std::string outPath = (dir / ("game-out" + std::to_string(++serial))).string();
    args.insert(args.begin(), ZO_GAME_BINARY);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int code = -1;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    std::stringstream out;
    out << std::ifstream(outPath).rdbuf();
    return {code, out.str()};
}

/// A run text's header value.
std::string HeaderValue(const std::string& text, const std::string& key) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("(^|\n)" + key + " ([^\n]*)\n")) ? m[2].str() : std::string();
}

std::string WithHeader(std::string text, const std::string& key, const std::string& value) {
    return std::regex_replace(text, std::regex("(^|\n)" + key + " [^\n]*\n"), "$1" + key + " " + value + "\n",
                              std::regex_constants::format_first_only);
}

/// The game's own board (its catalogue's id), and a device of the server that plays on it: a data
/// folder signed in once, whose later games are bound to its account and session.
constexpr const char* kBoard = "CgkIv5m2zoRtEAIQEQ";

class VerifiedRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server =
            new ServerProcess({"--rate-address", "100000", "--rate-account", "100000", "--rate-devices", "100000"});
        verifier = new VerifierProcess({"--max-seconds", "8"});
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(verifier->Terminate(), 0) << "a SIGTERM ends the verifier cleanly";
        EXPECT_NE(verifier->Log().find("\"event\":\"stopped\""), std::string::npos);
        delete verifier;
        delete server;
    }
    void SetUp() override {
        ASSERT_TRUE(server->Listening());
        ASSERT_TRUE(verifier->Running());
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server->Port()); }

    /// A device: a data folder whose first start signs in to the server (the game it starts
    /// before the sign-in is done is bound to no one, and not used).
    std::filesystem::path NewPlayer(const std::string& name) {
        const std::filesystem::path data = dir / name;
        const auto [code, out] = Game(dir.path(), {"--data-dir", data.string(), "--services-url", Url(), "--headless",
                                                   "--quiet", "--autopilot", "--seconds", "3"});
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Status(DeviceOf(data).Get("/v1/profile")), 200) << "the first start signs in";
        return data;
    }

    /// A few seconds of the autopilot's game on the player's device: the run the game kept, as its
    /// file's text (bound to the device's account and session, with a nonce of its own).
    std::string PlayARun(const std::filesystem::path& data) {
        const auto [code, out] = Game(dir.path(), {"--data-dir", data.string(), "--services-url", Url(), "--headless",
                                                   "--quiet", "--autopilot", "--seconds", "6"});
        EXPECT_EQ(code, 0);
        const auto [listed, list] = Game(dir.path(), {"--data-dir", data.string(), "runs", "list"});
        const std::string newest = list.substr(0, list.find(' '));
        const std::filesystem::path file = dir / ("run" + std::to_string(++runs) + ".zrun");
        EXPECT_EQ(Game(dir.path(), {"--data-dir", data.string(), "runs", "export", newest, file.string()}).first, 0);
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::string text = GunzipText(bytes);
        EXPECT_NE(HeaderValue(text, "nonce"), "-") << "a signed-in game's run is bound:\n" << text.substr(0, 600);
        return text;
    }

    /// The device's own session on the server.
    Device DeviceOf(const std::filesystem::path& data) const {
        Device d(*server);
        std::ifstream in(data / "services-session");
        std::getline(in, d.token);
        return d;
    }

    static httplib::Result Post(const Device& d, const std::string& text, std::int64_t score) {
        return d.Post(std::string("/v1/leaderboards/") + kBoard + "/scores",
                      {{"score", score}, {"run", server::Base64Encode(GzipBytes(text))}});
    }

    /// The run's record as its owner sees it once a verifier has given its verdict.
    static json Verdict(const Device& owner, const std::string& runId) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        json run;
        while (std::chrono::steady_clock::now() < deadline) {
            run = Body(owner.Get("/v1/runs/" + runId));
            if (run.is_object() && run.value("status", "") != "pending") return run;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no verdict in 60 s: " << run.dump() << "\n" << verifier->Log();
        return run;
    }

    /// Reports `text` with `score` and waits for its verdict.
    json Reported(const Device& d, const std::string& text, std::int64_t score) {
        const auto r = Post(d, text, score);
        EXPECT_EQ(Status(r), 202) << (r ? r->body : "no answer");
        const std::string runId = Body(r).value("runId", "");
        EXPECT_FALSE(runId.empty());
        return Verdict(d, runId);
    }

    bool Ranks(const Device& d) const {
        const json me = Body(d.Get(std::string("/v1/leaderboards/") + kBoard + "/around-me?radius=0"))["me"];
        return me.is_object();
    }

    static ServerProcess* server;
    static VerifierProcess* verifier;
    TempDir dir{"verified_runs"};
    int runs = 0;
};

ServerProcess* VerifiedRuns::server = nullptr;
VerifierProcess* VerifiedRuns::verifier = nullptr;

TEST_F(VerifiedRuns, AGenuineRunRanksAndSomeoneElsesPostedAsOnesOwnIsRefused) {
    const auto ana = NewPlayer("ana"), bea = NewPlayer("bea");
    const std::string run = PlayARun(ana);
    const std::int64_t score = std::stoll(HeaderValue(run, "score"));
    const Device anaDevice = DeviceOf(ana), beaDevice = DeviceOf(bea);
    const std::string beaId = beaDevice.PlayerId(), beaSession = beaDevice.SessionId();

    // Bea posts Ana's run as it is: it names Ana.
    const auto asItIs = Post(beaDevice, run, score);
    EXPECT_EQ(Status(asItIs), 400);
    EXPECT_EQ(Body(asItIs)["error"], "bad_run");
    // With its header edited to name Bea and her session: the game replayed from it is another
    // one (the scene's seed comes from the account, the session and the nonce), and is refused.
    const json stolen =
        Reported(beaDevice, WithHeader(WithHeader(run, "account", beaId), "session", beaSession), score);
    EXPECT_EQ(stolen["status"], "rejected") << stolen.dump();
    EXPECT_NE(stolen.value("reason", "").find("seed"), std::string::npos) << stolen.dump();
    EXPECT_FALSE(Ranks(beaDevice));

    // Ana's own report of it is accepted and ranks, and anyone may watch it.
    const json genuine = Reported(anaDevice, run, score);
    EXPECT_EQ(genuine["status"], "accepted") << genuine.dump() << "\n" << verifier->Log();
    EXPECT_TRUE(genuine["firstBadFrame"].is_null());
    ASSERT_TRUE(Ranks(anaDevice));
    const json watched = Body(server->Client()->Get("/v1/runs/" + genuine["runId"].get<std::string>()));
    EXPECT_EQ(GunzipText(*server::Base64Decode(watched.value("run", ""))), run);
    EXPECT_EQ(Status(Post(anaDevice, run, score)), 400) << "a run is reported once";
}

TEST_F(VerifiedRuns, EveryCheatIsRefused) {
    const auto cheat = NewPlayer("cheat");
    const Device device = DeviceOf(cheat);
    const std::string me = device.PlayerId(), session = device.SessionId();

    // A raised score in the report: refused at once, the run left unposted.
    const std::string played = PlayARun(cheat);
    const std::int64_t score = std::stoll(HeaderValue(played, "score"));
    const auto raised = Post(device, played, score + 1000);
    EXPECT_EQ(Status(raised), 400);
    EXPECT_EQ(Body(raised)["error"], "bad_run");

    // The same run claiming the raised score in its header too: its replay earns less.
    const json claimed = Reported(device, WithHeader(played, "score", std::to_string(score + 1000)), score + 1000);
    EXPECT_EQ(claimed["status"], "rejected") << claimed.dump();

    // A death edited out: the checks from one on rewritten to tell of a game that went on
    // otherwise (the ship alive, more kills). The replay parts from them at that check.
    {
        const std::string run = PlayARun(cheat);
        std::smatch first;
        ASSERT_TRUE(std::regex_search(run, first, std::regex("\ncheck (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) (\\d) ")));
        const std::int64_t at = std::stoll(first[1].str());
        std::string edited;
        std::istringstream lines(run);
        for (std::string line; std::getline(lines, line);) {
            std::smatch c;
            if (std::regex_match(line, c, std::regex("check (\\d+) (\\d+) (\\d+) (\\d+) (\\d+) (\\d) (.*)")))
                line = "check " + c[1].str() + " " + std::to_string(std::stoll(c[2].str()) + 50) + " " + c[3].str() +
                       " " + c[4].str() + " " + std::to_string(std::stoll(c[5].str()) + 1) + " 0 " + c[7].str();
            edited += line + "\n";
        }
        const std::int64_t claim = std::stoll(HeaderValue(run, "score")) + 50;
        edited = WithHeader(WithHeader(WithHeader(edited, "score", std::to_string(claim)), "over", "0"), "kills",
                            std::to_string(std::stoll(HeaderValue(run, "kills")) + 1));
        const json verdict = Reported(device, edited, claim);
        EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
        EXPECT_EQ(verdict["firstBadFrame"], at) << verdict.dump();
    }

    // Frames inserted: half a second of nothing after the first second, the rest of the input
    // and the checks moved on by as much.
    {
        const std::string run = PlayARun(cheat);
        std::string edited;
        std::istringstream lines(run);
        for (std::string line; std::getline(lines, line);) {
            std::smatch f;
            if (std::regex_match(line, f, std::regex("(frame|check) (\\d+)(.*)")) && std::stoll(f[2].str()) > 60)
                line = f[1].str() + " " + std::to_string(std::stoll(f[2].str()) + 30) + f[3].str();
            edited += line + "\n";
        }
        edited = WithHeader(edited, "frames", std::to_string(std::stoll(HeaderValue(run, "frames")) + 30));
        const json verdict = Reported(device, edited, std::stoll(HeaderValue(run, "score")));
        EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
        EXPECT_GT(verdict.value("firstBadFrame", 0), 60) << verdict.dump();
    }

    // Another seed: a bound run's seed is the one its account, session and nonce give.
    {
        const std::string run = PlayARun(cheat);
        const std::string seed = HeaderValue(run, "seed");
        const std::string other = std::to_string(std::stoull(seed) ^ 1);
        const json verdict = Reported(device, WithHeader(run, "seed", other), std::stoll(HeaderValue(run, "score")));
        EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
        EXPECT_NE(verdict.value("reason", "").find("seed"), std::string::npos) << verdict.dump();
    }

    // A recording that never ends: four hours of frames claimed, no end in its input. Its replay
    // stops where the recording has nothing to check it by (a replay that could run for hours
    // stops at the verifier's cap: VerifierCaps below).
    {
        const std::string run = PlayARun(cheat);
        std::string edited = std::regex_replace(run, std::regex("\nframe \\d+ quit\n"), "\n");
        edited = WithHeader(edited, "frames", std::to_string(4 * 60 * 60 * 60));
        const auto started = std::chrono::steady_clock::now();
        const json verdict = Reported(device, edited, std::stoll(HeaderValue(run, "score")));
        EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
        EXPECT_FALSE(verdict.value("reason", "").empty()) << verdict.dump();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40)) << "it stops";
    }

    // Another build's data: kept, marked unverifiable, not ranked.
    {
        const json verdict = Reported(device, GunzipText(CaseRunBytes(me, session, 77, "", "fedcba9876543210")), 77);
        EXPECT_EQ(verdict["status"], "unverifiable") << verdict.dump();
        EXPECT_NE(verdict.value("reason", "").find("fedcba9876543210"), std::string::npos);
    }

    EXPECT_FALSE(Ranks(device)) << "no cheat ranks";
    const json runs = Body(device.Get("/v1/me/runs"))["runs"];
    EXPECT_EQ(runs.size(), 6u) << "each refused replay is kept for its owner: " << runs.dump();
}

TEST_F(VerifiedRuns, ARecordingOf100MiBIsRefusedBeforeItIsRead) {
    const Device d(*server);
    d.SignIn("Big");
    // The headers of a 100 MiB body, and not a byte of it: the answer comes all the same.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request =
        std::string("POST /v1/leaderboards/") + kBoard +
        "/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + d.token +
        "\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n{\"score\": 1, ";
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (answer.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << answer;
    EXPECT_EQ(Body(d.Get("/v1/me/runs"))["runs"], json::array());
}

/// A stand-in for the game's program that behaves as `script` says when asked to verify.
std::filesystem::path StandIn(const TempDir& dir, const std::string& name, const std::string& script) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(VerifierCaps, AReplayThatDoesNotEndOrAnswersOtherwiseIsNoVerdict) {
    TempDir dir{"verifier_caps"};
    const std::filesystem::path run = dir / "run.zrun";
    std::ofstream(run) << "x";
    server::VerifierSettings settings;
    settings.maxSeconds = std::chrono::seconds(1);
    settings.maxCpuSeconds = 1;
    const std::atomic<bool> go = false;
    using Kind = server::ReplayOutcome::Kind;
    struct Case {
        const char* what;
        std::string script;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"a replay that sleeps for ever", "exec sleep 30", Kind::Capped},
        {"a replay that spins for ever", "while :; do :; done", Kind::Capped},
        {"a replay that crashes", "kill -SEGV $$", Kind::Failed},
        {"an answer that is not its status's", "echo '{\"verdict\":\"accepted\",\"claimed\":{\"score\":5}}'; exit 1",
         Kind::Failed},
        {"an endless answer", "yes", Kind::Failed},
        {"a verdict", "echo '{\"verdict\":\"accepted\",\"claimed\":{\"score\":5}}'", Kind::Verdict},
    };
    for (const Case& c : cases) {
        // The spinning one meets its CPU cap long before this wall-clock one.
        settings.maxSeconds = std::chrono::seconds(c.script.starts_with("while") ? 20 : 1);
        const auto started = std::chrono::steady_clock::now();
        const server::ReplayOutcome outcome =
            server::ReplayWithGame(StandIn(dir, "game", c.script), run, 5, settings, go);
        EXPECT_EQ(outcome.kind, c.kind) << c.what << ": " << outcome.why;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6)) << c.what;
        if (c.kind == Kind::Capped) {
            EXPECT_EQ(outcome.verdict.status, RunStatus::Rejected) << c.what;
        }
    }
    // A worker that stops takes its replay down with it.
    std::atomic<bool> stop = false;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    settings.maxSeconds = std::chrono::seconds(20);
    EXPECT_EQ(server::ReplayWithGame(StandIn(dir, "game", "exec sleep 30"), run, 5, settings, stop).kind,
              Kind::Stopped);
    stopper.join();
}

}  // namespace
}  // namespace zo::test

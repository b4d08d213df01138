// Two game processes (zeltaorvo headless, each its own data folder) on one server: A signs in,
// plays and leaves, then shows a link code; B joins with it and merges A's saved game; a third
// device joins through the prompt's code entry; the account and a third player share one
// leaderboard; a forged session and a bad name are turned away on the game's side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "live_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zo::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

/// Runs the game with `args`; its exit code and what it printed.
ProgramRun Game(const std::filesystem::path& dir, std::vector<std::string> args) {
    static int serial = 0;
    const std::string outPath = (dir / ("out" + std::to_string(++serial))).string();
    const std::string errPath = outPath + ".err";
    args.insert(args.begin(), ZO_GAME_BINARY);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    std::stringstream out, err;
    out << std::ifstream(outPath).rdbuf();
    err << std::ifstream(errPath).rdbuf();
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string Read(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class LiveGame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SharedServer().Listening()); }
    /// The options every run shares: the server, a data folder, headless and quiet.
    std::vector<std::string> On(const std::string& device, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--data-dir", (dir / device).string(), "--services-url", url};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    /// A headless game of device `device` playing `scenario`, its log kept in the folder.
    ProgramRun Play(const std::string& device, const std::string& scenario, bool autopilot) {
        const auto file = dir / (device + ".scenario");
        std::ofstream(file) << scenario;
        std::vector<std::string> more = {"--headless",  "--quiet", "--scenario",
                                         file.string(), "--log",   (dir / (device + ".log")).string()};
        if (autopilot) more.push_back("--autopilot");
        return Game(dir.path(), On(device, more));
    }
    nlohmann::json Show(const std::string& device) {
        const ProgramRun show = Game(dir.path(), On(device, {"services", "show"}));
        EXPECT_EQ(show.exitCode, 0) << show.err;
        return nlohmann::json::parse(show.out, nullptr, false);
    }

    TempDir dir{"live_game"};
    std::string url = "http://127.0.0.1:" + std::to_string(SharedServer().Port());
};

// Leaves the first game through the pause dialog, so that the run saves to the cloud and posts
// its score, then gives the save time to go out before quitting.
/// The game's leaderboard (the catalogue's).
constexpr const char* kGameBoard = "CgkIv5m2zoRtEAIQEQ";

constexpr std::string_view kPlayAndLeave = "at 14s click pause_button\nat 14.02s click leave_button\nat 18s quit\n";

TEST_F(LiveGame, TwoDevicesShareTheAccountTheSavedGameAndTheLeaderboard) {
    const ProgramRun a = Play("a", std::string(kPlayAndLeave), /*autopilot=*/true);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const std::string aLog = Read(dir / "a.log");
    ASSERT_NE(aLog.find("Login successful!"), std::string::npos) << aLog.substr(0, 4000);
    ASSERT_NE(aLog.find("written"), std::string::npos) << "the left game's cloud save";
    {
        // A's game's score on the game's board, from A's session with a run bound to it, accepted
        // as a verifier would accept it.
        const ProgramRun record = Game(dir.path(), {"--data-dir", (dir / "a").string(), "progress", "export"});
        ASSERT_EQ(record.exitCode, 0) << record.err;
        const std::int64_t score = nlohmann::json::parse(record.out, nullptr, false).value("Score", std::int64_t{0});
        RemoteServicesStore aStore(SettingsFor(SharedServer().Port()),
                                   SessionTokenFile(dir / "a" / std::string(SessionTokenFile::kFileName)));
        const std::optional<PlayerProfile> me = aStore.ExistingProfile();
        ASSERT_TRUE(me) << aStore.LastError();
        ASSERT_TRUE(aStore.ReportScore(kGameBoard, me->PlayerId, score, 0,
                                       CaseRunBytes(me->PlayerId, aStore.SessionId(""), score)))
            << aStore.LastError();
        AcceptPendingRuns();
    }
    const nlohmann::json aState = Show("a");
    const std::string account = aState["profile"]["player_id"];
    ASSERT_FALSE(aState["saved_games"].empty());
    ASSERT_FALSE(aState["leaderboard"].empty());
    const std::string board = aState["leaderboard"][0]["leaderboard"];
    const std::int64_t aScore = aState["leaderboard"][0]["score"];

    // B joins with A's code (the device command), then plays: A's saved game merges into B's.
    const ProgramRun code = Game(dir.path(), On("a", {"services", "link-code"}));
    ASSERT_EQ(code.exitCode, 0) << code.err;
    ASSERT_EQ(code.out.size(), 9u) << code.out;
    const ProgramRun join = Game(dir.path(), On("b", {"services", "join", code.out.substr(0, 8)}));
    ASSERT_EQ(join.exitCode, 0) << join.err;
    const ProgramRun again = Game(dir.path(), On("c", {"services", "join", code.out.substr(0, 8)}));
    EXPECT_EQ(again.exitCode, 1) << "a code works once";
    EXPECT_NE(again.err.find("not right, was used already, or has expired"), std::string::npos) << again.err;
    const ProgramRun b = Play("b", std::string(kPlayAndLeave), /*autopilot=*/true);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const std::string bLog = Read(dir / "b.log");
    EXPECT_NE(bLog.find("Merging with existing game progress."), std::string::npos) << bLog.substr(0, 4000);
    const ProgramRun exported = Game(dir.path(), {"--data-dir", (dir / "b").string(), "progress", "export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto record = nlohmann::json::parse(exported.out, nullptr, false);
    EXPECT_GE(record.value("Score", std::int64_t{-1}), aScore) << "B's record holds A's games";
    EXPECT_EQ(Show("b")["profile"]["player_id"], account);

    // A third device joins through the prompt: "I have a code", the keys, "Join".
    const ProgramRun fresh = Game(dir.path(), On("a", {"services", "link-code"}));
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    std::string scenario = "at 2s click prompt_have_code_button\n";
    for (std::size_t i = 0; i < 8; ++i)
        scenario += "frame " + std::to_string(150 + 2 * i) + " click code_key_" + fresh.out[i] + "\n";
    scenario += "at 3s click code_join_button\nat 5s quit\n";
    const ProgramRun c = Play("c", scenario, /*autopilot=*/false);
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_EQ(Show("c")["profile"]["player_id"], account) << Read(dir / "c.log").substr(0, 4000);

    // A third player's rows share the leaderboard with the account's.
    auto third = NewDevice();
    const auto profile = third->Profile("Cai");
    ASSERT_TRUE(profile);
    ASSERT_TRUE(third->ReportScore(board, profile->PlayerId, aScore + 1, 0,
                                   CaseRunBytes(profile->PlayerId, third->SessionId(""), aScore + 1)));
    AcceptPendingRuns();
    const auto rows = third->TopScores(board, 0, 100);
    const auto has = [&](const std::string& id) {
        return std::any_of(rows.begin(), rows.end(), [&](const LeaderboardEntry& e) { return e.PlayerId == id; });
    };
    EXPECT_TRUE(has(account));
    EXPECT_TRUE(has(profile->PlayerId));
}

TEST_F(LiveGame, AForgedSessionAndABadNameAreTurnedAway) {
    std::filesystem::create_directories(dir / "d");
    std::ofstream(dir / "d" / "services-session") << std::string(64, 'e') << "\n";
    const ProgramRun show = Game(dir.path(), On("d", {"services", "show"}));
    EXPECT_EQ(show.exitCode, 1);
    EXPECT_NE(show.err.find("401"), std::string::npos) << show.err;
    EXPECT_EQ(std::count(show.err.begin(), show.err.end(), '\n'), 1) << "one line";
    const ProgramRun code = Game(dir.path(), On("d", {"services", "link-code"}));
    EXPECT_EQ(code.exitCode, 1);
    // The game itself starts this device afresh and signs in to an account of its own.
    const ProgramRun d = Play("d", "at 2s click prompt_sign_in_button\nat 4s quit\n", /*autopilot=*/false);
    ASSERT_EQ(d.exitCode, 0) << d.err;
    EXPECT_NE(Read(dir / "d" / "services-session"), std::string(64, 'e') + "\n");
    EXPECT_FALSE(Show("d")["profile"].is_null());

    const ProgramRun rename = Game(dir.path(), On("d", {"services", "rename", "bad\x01name"}));
    EXPECT_EQ(rename.exitCode, 2);
    const ProgramRun none = Game(dir.path(), On("nobody", {"services", "show"}));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no session"), std::string::npos) << none.err;
}

// A game played signed in and left, with no scenario (its seed is then its binding's), reaches the
// server with its run: the very bytes the game kept, bound to the account and to this device's
// session, which verify. The ship has one hit point and hardly moves, so that the autopilot loses it
// within a minute whatever the game's seed (each bound game has a seed of its own).
TEST_F(LiveGame, ALeftGameReachesTheServerWithTheBoundRunItKept) {
    const auto assets = dir / "fragile";
    std::filesystem::copy(std::filesystem::path(ZO_GAME_BINARY).parent_path() / "assets", assets,
                          std::filesystem::copy_options::recursive);
    std::string ship = Read(assets / "templates/starter_ship.json");
    for (const auto& [from, to] : {std::pair{"\"Speed\": 6,", "\"Speed\": 0.05,"},
                                   {"\"Health\": 100,", "\"Health\": 1,"},
                                   {"\"MaxHealth\": 100,", "\"MaxHealth\": 1,"}}) {
        const std::size_t at = ship.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ship.replace(at, std::string_view(from).size(), to);
    }
    std::ofstream(assets / "templates/starter_ship.json", std::ios::trunc) << ship;
    const ProgramRun c = Game(
        dir.path(), On("c", {"--headless", "--quiet", "--autopilot", "--ads", "off", "--seconds", "150", "--draw-every",
                             "1000000", "--assets", assets.string(), "--log", (dir / "c.log").string()}));
    ASSERT_EQ(c.exitCode, 0) << c.err;
    const std::string log = Read(dir / "c.log");
    ASSERT_NE(log.find("Reporting score"), std::string::npos) << log.substr(0, 4000);

    RemoteServicesStore store(SettingsFor(SharedServer().Port()),
                              SessionTokenFile(dir / "c" / std::string(SessionTokenFile::kFileName)));
    const std::optional<PlayerProfile> me = store.ExistingProfile();
    ASSERT_TRUE(me) << store.LastError();
    const std::vector<StoredRun> runs = store.PlayerRuns(me->PlayerId, kGameBoard, 10);
    ASSERT_FALSE(runs.empty()) << store.LastError();
    EXPECT_NE(runs.back().Status, RunStatus::Rejected);
    bool failed = false;
    const std::optional<StoredRun> first = store.ReadRun(runs.back().RunId, me->PlayerId, &failed);
    ASSERT_TRUE(first) << store.LastError();
    const std::string kept = Read(dir / "c" / "runs" / "run-1.zrun");
    EXPECT_EQ(std::string(first->Data.begin(), first->Data.end()), kept);

    const ProgramRun verified =
        Game(dir.path(), {"--assets", assets.string(), "verify", (dir / "c" / "runs" / "run-1.zrun").string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("\"account\":\"" + me->PlayerId + "\""), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("\"session\":\"" + store.SessionId("") + "\""), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("\"score\":" + std::to_string(first->Score) + ","), std::string::npos) << verified.out;
}

}  // namespace
}  // namespace zo::test

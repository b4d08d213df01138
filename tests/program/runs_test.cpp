// Recorded runs: a game the program played is kept, listed, exported and verified by replaying it,
// and every way of forging one is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/game_runtime.h"
#include "app/run_file.h"
#include "app/run_recorder.h"
#include "app/run_verify.h"
#include "gameplay/autopilot.h"
#include "platform/core/world.h"
#include "platform/services/local/local_platform.h"
#include "platform/services/local/sqlite_services_store.h"
#include "program/program_run.h"
#include "support/runtime_options.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteAll(const std::filesystem::path& path, std::string_view data) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// `text` with the first line that starts with `from` replaced by `to`.
std::string ReplaceLine(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find("\n" + std::string(from));
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, to);
    return text;
}

// One short game, played once for every test below: a ship with one hit point that hardly moves,
// so the autopilot loses it within a minute, and the game is left from the game-over dialog.
class Runs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>("runs");
        const auto assets = *dir / "assets";
        std::filesystem::copy(ZO_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        std::string ship = ReadAll(assets / "templates/starter_ship.json");
        for (const auto& [from, to] : {std::pair{"\"Speed\": 6,", "\"Speed\": 0.5,"},
                                       {"\"Health\": 100,", "\"Health\": 1,"},
                                       {"\"MaxHealth\": 100,", "\"MaxHealth\": 1,"}}) {
            const std::size_t at = ship.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            ship.replace(at, std::string_view(from).size(), to);
        }
        WriteAll(assets / "templates/starter_ship.json", ship);
        const ProgramRun played =
            Program({"--headless", "--quiet", "--scene", "endless_scene", "--seed", "3", "--autopilot", "--ads", "off",
                     "--seconds", "200", "--until-scene", "main_scene", "--draw-every", "1000000", "--assets",
                     assets.string(), "--data-dir", (*dir / "data").string()});
        ASSERT_EQ(played.code, 0) << played.output;
        const ProgramRun exported =
            Program({"--data-dir", (*dir / "data").string(), "runs", "export", "1", (*dir / "run.zrun").string()});
        ASSERT_EQ(exported.code, 0) << exported.output;
        std::string error;
        auto text = Gunzip(ReadAll(*dir / "run.zrun"), kMaxRunTextBytes, &error);
        ASSERT_TRUE(text) << error;
        recorded = *text;
    }
    static void TearDownTestSuite() { dir.reset(); }

    // Verifies `data` (a run file's bytes) and returns the exit code and the JSON line.
    static ProgramRun Verify(std::string_view data, const std::string& name = "forged.zrun") {
        WriteAll(*dir / name, data);
        return Program({"--assets", (*dir / "assets").string(), "verify", (*dir / name).string()});
    }

    static inline std::unique_ptr<TempDir> dir;
    static inline std::string recorded;  // the run's text
};

TEST_F(Runs, AGameIsKeptListedAndItsReplayAccepted) {
    const ProgramRun list = Program({"--data-dir", (*dir / "data").string(), "runs", "list"});
    ASSERT_EQ(list.code, 0) << list.output;
    EXPECT_EQ(list.output.rfind("1  ", 0), 0u) << list.output;
    auto run = ParseRun(recorded, nullptr);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->result.over) << "the game was not lost";
    EXPECT_GT(run->result.kills, 0);
    EXPECT_NE(list.output.find("score " + std::to_string(run->result.score)), std::string::npos) << list.output;
    EXPECT_EQ(run->checks.size(), static_cast<std::size_t>(run->frames / kRunCheckFrames));

    const ProgramRun verified = Verify(ReadAll(*dir / "run.zrun"), "run.zrun");
    EXPECT_EQ(verified.code, 0) << verified.output;
    EXPECT_EQ(verified.output.rfind("{\"verdict\":\"accepted\"", 0), 0u) << verified.output;
    EXPECT_NE(verified.output.find("\"replayed\":{\"score\":" + std::to_string(run->result.score)), std::string::npos)
        << verified.output;
    EXPECT_EQ(std::count(verified.output.begin(), verified.output.end(), '\n'), 1) << verified.output;
}

TEST_F(Runs, ForgedRunsAreRefusedWithTheFrameWhereTheyPart) {
    auto run = ParseRun(recorded, nullptr);
    ASSERT_TRUE(run);
    const std::string frames = std::to_string(run->frames);
    // A line of input in the middle of the game: a finger that drags the ship elsewhere.
    const std::int64_t middle = run->frames / 2;
    std::string inserted = recorded;
    {
        const std::string at = "\ncheck " + std::to_string(middle / kRunCheckFrames * kRunCheckFrames) + " ";
        const std::size_t pos = inserted.find(at);
        ASSERT_NE(pos, std::string::npos);
        const std::int64_t f = middle / kRunCheckFrames * kRunCheckFrames + 1;
        // Both in the check's next frame, so that the input stays in time order whatever follows.
        inserted.insert(pos + 1, "frame " + std::to_string(f) + " touch 0 began 40 900\nframe " + std::to_string(f) +
                                     " touch 0 ended 40 900\n");
    }
    struct Case {
        const char* cheat;
        std::string text;
        const char* verdict;
        std::optional<std::int64_t> badFrameAtMost;  // the frame must be found, by then
    };
    const Case cases[] = {
        {"a raised score", ReplaceLine(recorded, "score ", "score " + std::to_string(run->result.score + 500)),
         "rejected", run->frames},
        {"the death edited out", ReplaceLine(recorded, "over ", "over 0"), "rejected", run->frames},
        {"frames inserted", inserted, "rejected", middle + kRunCheckFrames * 2},
        {"another seed", ReplaceLine(recorded, "seed ", "seed 12345"), "rejected", kRunCheckFrames * 5},
        {"another ship", ReplaceLine(recorded, "ship ", "ship titan_bastion"), "rejected", kRunCheckFrames * 5},
        {"another build's data", ReplaceLine(recorded, "build ", "build 0123456789abcdef"), "unverifiable",
         std::nullopt},
        {"a replay that never ends", ReplaceLine(recorded, "frames ", "frames 999999999999"), "rejected",
         kMaxRunFrames + 1},
        {"a ship out of the assets", ReplaceLine(recorded, "ship ", "ship ../../../etc/passwd"), "rejected",
         std::nullopt},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.text.empty()) << c.cheat;
        const ProgramRun verified = Verify(Gzip(c.text));
        EXPECT_EQ(verified.code, 1) << c.cheat << ": " << verified.output;
        EXPECT_EQ(verified.output.rfind(std::string("{\"verdict\":\"") + c.verdict + "\"", 0), 0u)
            << c.cheat << ": " << verified.output;
        if (c.badFrameAtMost) {
            const std::size_t at = verified.output.find("\"bad_frame\":");
            ASSERT_NE(at, std::string::npos) << c.cheat << ": " << verified.output;
            EXPECT_LE(std::stoll(verified.output.substr(at + 12)), *c.badFrameAtMost) << c.cheat;
        }
    }
}

// Watching plays the run back (headless here, nothing drawn) to the very score it claims, and keeps
// nothing: the player's runs stay as they were.
TEST_F(Runs, AWatchedRunEndsAtItsScoreAndIsNotKept) {
    auto run = ParseRun(recorded, nullptr);
    ASSERT_TRUE(run);
    const ProgramRun watched =
        Program({"--headless", "--quiet", "--draw-every", "1000000", "--final-state", (*dir / "watched.txt").string(),
                 "--assets", (*dir / "assets").string(), "--data-dir", (*dir / "data").string(), "runs", "watch", "1"});
    ASSERT_EQ(watched.code, 0) << watched.output;
    const std::string state = ReadAll(*dir / "watched.txt");
    EXPECT_NE(state.find("game score " + std::to_string(run->result.score) + " wave " +
                         std::to_string(run->result.waves) + " coins " + std::to_string(run->result.coins) + " kills " +
                         std::to_string(run->result.kills) + " over True"),
              std::string::npos)
        << state;
    const ProgramRun list = Program({"--data-dir", (*dir / "data").string(), "runs", "list"});
    EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 1) << list.output;
    const ProgramRun missing = Program({"--data-dir", (*dir / "data").string(), "runs", "watch", "7"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("there is no run 7"), std::string::npos) << missing.output;
}

// From the main screen's YOUR RUNS, a kept run is watched inside the running game (headless: to
// its end), and the game goes on with the player's record as it was and no run kept of it.
TEST_F(Runs, ARunWatchedFromTheMenuLeavesThePlayersRecordAsItWas) {
    auto run = ParseRun(recorded, nullptr);
    ASSERT_TRUE(run);
    const std::string data = (*dir / "data").string();
    const ProgramRun before = Program({"--data-dir", data, "progress", "export"});
    ASSERT_EQ(before.code, 0) << before.output;
    WriteAll(*dir / "menu.txt",
             "at 3s click runs_button\nat 3.5s click watch_run_0\nat 4s screenshot back\nat 4.1s quit\n");
    const ProgramRun watched =
        Program({"--headless", "--draw-every", "1000000", "--services", "offline", "--scenario",
                 (*dir / "menu.txt").string(), "--screenshot-dir", (*dir / "menu-shots").string(), "--assets",
                 (*dir / "assets").string(), "--data-dir", data});
    ASSERT_EQ(watched.code, 0) << watched.output;
    const std::string frames = std::to_string(run->frames);
    EXPECT_NE(watched.output.find("Watching a run of " + frames + " frames (score " +
                                  std::to_string(run->result.score) + ")"),
              std::string::npos)
        << watched.output;
    EXPECT_NE(watched.output.find("Left the watched run after " + frames + " frames"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(*dir / "menu-shots/back.png")) << "the menu went on after the run";
    EXPECT_EQ(Program({"--data-dir", data, "progress", "export"}).output, before.output);
    const ProgramRun list = Program({"--data-dir", data, "runs", "list"});
    EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 1) << list.output;
}

// A leaderboard row's run, kept with its score by the local platform, is watched from the
// leaderboard view inside the running game.
TEST_F(Runs, ALeaderboardRowsRunIsWatchedFromTheView) {
    auto run = ParseRun(recorded, nullptr);
    ASSERT_TRUE(run);
    const std::filesystem::path data = *dir / "board-data", account = *dir / "board-account";
    std::filesystem::create_directories(data);
    {
        std::string error;
        auto store = SqliteServicesStore::Open(account, &error);
        ASSERT_TRUE(store) << error;
        const auto profile = store->Profile("Ana");
        ASSERT_TRUE(profile) << store->LastError();
        ASSERT_TRUE(store->SetDevice(DeviceIdOf(data), {false, true}));  // signed in on this device
        const std::string bytes = ReadAll(*dir / "run.zrun");
        ASSERT_TRUE(store->ReportScore("CgkIv5m2zoRtEAIQEQ", profile->PlayerId, run->result.score, 1'700'000'000'000,
                                       std::vector<std::uint8_t>(bytes.begin(), bytes.end())))
            << store->LastError();
    }
    WriteAll(*dir / "board.txt",
             "at 3s click leaderboard_button\nat 3.5s click watch_row_0\nat 4s screenshot back\nat 4.1s quit\n");
    const ProgramRun watched =
        Program({"--headless", "--draw-every", "1000000", "--services-dir", account.string(), "--scenario",
                 (*dir / "board.txt").string(), "--screenshot-dir", (*dir / "board-shots").string(), "--assets",
                 (*dir / "assets").string(), "--data-dir", data.string()});
    ASSERT_EQ(watched.code, 0) << watched.output;
    const std::string frames = std::to_string(run->frames);
    EXPECT_NE(watched.output.find("Watching a run of " + frames + " frames (score " +
                                  std::to_string(run->result.score) + ")"),
              std::string::npos)
        << watched.output;
    EXPECT_NE(watched.output.find("Left the watched run after " + frames + " frames"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(*dir / "board-shots/back.png"));
}

// A window that loses its focus pauses the game: the run keeps the change, and its replay pauses
// there too (a hidden browser page, another window in front).
TEST_F(Runs, AGamePausedByALostFocusReplaysTheSame) {
    WriteAll(*dir / "focus.txt",
             "frame 300 focus lost\nframe 360 focus gained\nframe 420 click continue_button\nframe 900 quit\n");
    const ProgramRun played =
        Program({"--headless", "--quiet", "--scene", "endless_scene", "--seed", "5", "--autopilot", "--ads", "off",
                 "--draw-every", "1000000", "--scenario", (*dir / "focus.txt").string(), "--assets",
                 (*dir / "assets").string(), "--data-dir", (*dir / "focus-data").string()});
    ASSERT_EQ(played.code, 0) << played.output;
    std::string error;
    auto text = Gunzip(ReadAll(*dir / "focus-data/runs/run-1.zrun"), kMaxRunTextBytes, &error);
    ASSERT_TRUE(text) << error;
    EXPECT_NE(text->find("\nframe 300 focus lost\n"), std::string::npos);
    EXPECT_NE(text->find("\nframe 360 focus gained\n"), std::string::npos);
    const ProgramRun verified = Verify(ReadAll(*dir / "focus-data/runs/run-1.zrun"), "focus.zrun");
    EXPECT_EQ(verified.code, 0) << verified.output;
    // Without the focus lines the replay plays on where the game stood paused.
    std::string unfocused = *text;
    for (const char* line : {"frame 300 focus lost\n", "frame 360 focus gained\n"})
        unfocused.erase(unfocused.find(line), std::string_view(line).size());
    const ProgramRun forged = Verify(Gzip(unfocused));
    EXPECT_EQ(forged.code, 1) << forged.output;
    const std::size_t at = forged.output.find("\"bad_frame\":");
    ASSERT_NE(at, std::string::npos) << forged.output;
    EXPECT_LE(std::stoll(forged.output.substr(at + 12)), 420) << forged.output;
}

// The ships a player owns decide the house ads: with every ship owned there is none to promote, so
// no banner narrows the field. The run names them, and its replay owns them too.
TEST_F(Runs, AGameOfAPlayerWhoOwnsEveryShipReplaysTheSame) {
    const auto data = *dir / "owner-data";
    std::string ships;
    for (const char* id : {"starter_ship", "twin_viper", "nova_seeker", "ember_hawk", "aurora_lancer", "titan_bastion"})
        ships += std::string(ships.empty() ? "" : ",") + "{\"Id\":\"" + id + "\",\"Name\":\"" + id +
                 "\",\"Level\":1,\"Damage\":10,\"Health\":100,\"Shield\":0}";
    WriteAll(*dir / "owner.json", "{\"Coins\":0,\"Ships\":[" + ships + "]}");
    // The joystick's band sits above the banner, and the ship flies above the band.
    WriteAll(*dir / "joystick.json", R"({"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":0})");
    for (const auto& [what, file] : {std::pair{"progress", "owner.json"}, {"settings", "joystick.json"}}) {
        const ProgramRun imported = Program({"--data-dir", data.string(), what, "import", (*dir / file).string()});
        ASSERT_EQ(imported.code, 0) << imported.output;
    }
    const ProgramRun played = Program({"--headless", "--quiet", "--scene", "endless_scene", "--seed", "3",
                                       "--autopilot", "--ads", "local", "--seconds", "12", "--draw-every", "1000000",
                                       "--assets", (*dir / "assets").string(), "--data-dir", data.string()});
    ASSERT_EQ(played.code, 0) << played.output;
    std::string error;
    auto text = Gunzip(ReadAll(data / "runs/run-1.zrun"), kMaxRunTextBytes, &error);
    ASSERT_TRUE(text) << error;
    EXPECT_NE(text->find("\nowned starter_ship,twin_viper,nova_seeker,ember_hawk,aurora_lancer,titan_bastion\n"),
              std::string::npos);
    const ProgramRun verified = Verify(ReadAll(data / "runs/run-1.zrun"), "owner.zrun");
    EXPECT_EQ(verified.code, 0) << verified.output;
    // Replayed by a new player's record the banner is there, and the ship is held above it.
    const ProgramRun newPlayer = Verify(Gzip(ReplaceLine(*text, "owned ", "owned starter_ship")));
    EXPECT_EQ(newPlayer.code, 1) << newPlayer.output;
}

TEST_F(Runs, HugeAndBrokenFilesAreRefusedUnread) {
    // 100 MiB on disk (sparse): refused for its size before a byte of it is read.
    const auto huge = *dir / "huge.zrun";
    WriteAll(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), off_t{100} << 20), 0);
    ProgramRun verified = Program({"--assets", (*dir / "assets").string(), "verify", huge.string()});
    EXPECT_EQ(verified.code, 1);
    EXPECT_NE(verified.output.find("\"verdict\":\"rejected\""), std::string::npos) << verified.output;
    EXPECT_NE(verified.output.find("larger than 8 MiB"), std::string::npos) << verified.output;
    // A small file that would inflate past the bound (a gzip bomb) stops there.
    verified = Verify(Gzip(std::string(kMaxRunTextBytes + 1, 'a')));
    EXPECT_EQ(verified.code, 1);
    EXPECT_NE(verified.output.find("larger than"), std::string::npos) << verified.output;
    // Cut short, or not gzip at all.
    const std::string whole = ReadAll(*dir / "run.zrun");
    for (const std::string& broken : {whole.substr(0, whole.size() / 2), std::string("zeltaorvo-run 1\n")}) {
        verified = Verify(broken);
        EXPECT_EQ(verified.code, 1) << verified.output;
        EXPECT_NE(verified.output.find("not a whole gzip stream"), std::string::npos) << verified.output;
    }
}

// A signed-in game's seed is derived from its account, its session and a nonce of its own: its run
// verifies, and a header edited to name another player, session or nonce plays another game.
TEST_F(Runs, ABoundRunVerifiesAndAnEditedBindingIsRefusedBySeed) {
    const std::filesystem::path assets = *dir / "assets";
    std::vector<RunFile> runs;
    {
        GameRuntimeOptions options = OfflineRuntimeOptions(*dir / "bound", 3);
        options.assetsDir = assets.string();
        options.platforms.ads = AdNetworkPlatform::None;
        GameRuntime runtime(std::move(options));
        RunRecorderContext context;
        context.build = BuildId(assets);
        context.ads = "off";
        context.account = [] { return std::string("player-7"); };
        context.session = [] { return std::string("0123456789abcdef"); };
        context.bind = true;
        context.stampDate = false;
        RunRecorder recorder(runtime.world(), context);
        recorder.SetOnRun([&](RunFile run) { runs.push_back(std::move(run)); });
        Autopilot pilot(runtime.world());
        runtime.input().SetSource(&pilot);
        runtime.input().SetRecorder(&recorder);
        runtime.world().SetSceneSeedSource([&](std::string_view scene) { return recorder.SeedFor(scene); });
        runtime.Start("endless_scene");
        for (int frame = 0; frame < 300; ++frame) {
            runtime.Frame();
            recorder.AfterFrame();
        }
        recorder.Finish();
        runtime.input().SetRecorder(nullptr);
        runtime.input().SetSource(nullptr);
    }
    ASSERT_EQ(runs.size(), 1u);
    const RunFile& run = runs[0];
    EXPECT_EQ(run.account, "player-7");
    EXPECT_EQ(run.session, "0123456789abcdef");
    EXPECT_TRUE(IsRunId(run.nonce)) << run.nonce;
    EXPECT_EQ(run.seed, BoundRunSeed(run.account, run.session, run.nonce));
    // The binding survives the file.
    auto back = ParseRun(FormatRun(run), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nonce, run.nonce);

    VerifyOptions options;
    options.assetsDir = assets;
    const Verdict accepted = VerifyRun(*back, options);
    EXPECT_EQ(accepted.kind, Verdict::Kind::Accepted) << accepted.reason;

    const struct {
        std::string RunFile::*field;
        std::string value;
    } edits[] = {
        {&RunFile::account, "player-8"},
        {&RunFile::session, "0123456789abcdee"},
        {&RunFile::nonce, "0000000000000000"},
        {&RunFile::nonce, "-"},
        {&RunFile::session, "-"},
        {&RunFile::nonce, run.nonce.substr(0, 15) + "G"},
    };
    for (const auto& edit : edits) {
        RunFile edited = *back;
        edited.*edit.field = edit.value;
        const Verdict verdict = VerifyRun(edited, options);
        EXPECT_EQ(verdict.kind, Verdict::Kind::Rejected) << edit.value;
        EXPECT_EQ(verdict.reason, "seed") << edit.value;
    }
}

// A game left signed in goes to the leaderboard with its run: the bytes reported are those of the run
// kept, finished (the frames its scene ran behind the loading panel included) and bound to the player
// and the session, and the score reported is the run's claim. The autopilot revives its ship once by
// the rewarded video before it leaves: the revived game is one run.
TEST_F(Runs, ALeftGameIsReportedWithItsFinishedBoundRun) {
    const std::filesystem::path data = *dir / "signed_in", services = *dir / "signed_in_services";
    const std::filesystem::path log = *dir / "signed_in.log";
    // The fixture's ship, nearly still: each bound game has a seed of its own, and this one is lost
    // within a minute whatever the seed.
    const std::filesystem::path assets = *dir / "still_assets";
    std::filesystem::copy(*dir / "assets", assets, std::filesystem::copy_options::recursive);
    std::string ship = ReadAll(assets / "templates/starter_ship.json");
    const std::size_t speed = ship.find("\"Speed\": 0.5,");
    ASSERT_NE(speed, std::string::npos);
    WriteAll(assets / "templates/starter_ship.json", ship.replace(speed, 13, "\"Speed\": 0.05,"));
    const ProgramRun played = Program({"--headless", "--quiet", "--autopilot", "--seconds", "150", "--draw-every",
                                       "1000000", "--assets", assets.string(), "--data-dir", data.string(),
                                       "--services-dir", services.string(), "--log", log.string()});
    ASSERT_EQ(played.code, 0) << played.output;
    const std::string said = ReadAll(log);
    const std::size_t revived = said.find("HandleRewardedAdRewarded");
    ASSERT_NE(revived, std::string::npos) << "the ship was revived";
    EXPECT_LT(revived, said.find("Run 1 kept")) << "within the first game";
    std::string error;
    auto store = SqliteServicesStore::Open(services, &error, /*create=*/false);
    ASSERT_TRUE(store) << error;
    const auto player = store->ExistingProfile();
    ASSERT_TRUE(player) << "the autopilot signs in at the prompt";
    const auto runs = store->PlayerRuns(player->PlayerId, "", 10);
    ASSERT_FALSE(runs.empty());
    bool failed = false;
    const auto first = store->ReadRun(runs.back().RunId, player->PlayerId, &failed);
    ASSERT_TRUE(first) << store->LastError();
    const std::string kept = ReadAll(data / "runs/run-1.zrun");
    EXPECT_EQ(std::string(first->Data.begin(), first->Data.end()), kept) << "the run reported is the run kept";
    auto text = Gunzip(kept, kMaxRunTextBytes, &error);
    ASSERT_TRUE(text) << error;
    const auto run = ParseRun(*text, &error);
    ASSERT_TRUE(run) << error;
    EXPECT_TRUE(run->result.over) << "the game was lost, then left";
    EXPECT_EQ(first->Score, run->result.score);
    EXPECT_EQ(run->account, player->PlayerId);
    EXPECT_TRUE(IsRunId(run->session)) << run->session;
    EXPECT_EQ(run->seed, BoundRunSeed(run->account, run->session, run->nonce));
    const ProgramRun verified = Program({"--assets", assets.string(), "verify", (data / "runs/run-1.zrun").string()});
    EXPECT_EQ(verified.code, 0) << verified.output;
}

TEST(RunFile, TextRoundTripsAndBadHeadersAreNamed) {
    RunFile run;
    run.build = "00112233445566aa";
    run.version = "0.1.0";
    run.seed = 18446744073709551615ull;
    run.ship = "starter_ship";
    run.control = "joystick";
    run.keys = R"({"Fire":["Space",""]})";
    run.ads = "off";
    run.account = "player-7";
    run.session = "0123456789abcdef";
    run.nonce = "fedcba9876543210";
    run.owned = {"starter_ship", "twin_viper"};
    run.played = "2027-01-04T12:00:00Z";
    run.startFrame = 321;
    run.clock = 5.349999999999;
    run.realtime = 6.25;
    run.timeScale = 0.0f;
    run.frames = 130;
    run.result = {1234, 56, 7, 89, true};
    run.input = "screen 540 960\nframe 1 key down Left\nframe 61 key up Left\nframe 130 quit\n";
    run.checks = {{60, {10, 1, 1, 2, false}, 0xfedcba9876543210ull}, {120, {1234, 56, 7, 89, true}, 7}};
    const std::string text = FormatRun(run);
    auto back = ParseRun(text, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(FormatRun(*back), text);
    EXPECT_EQ(back->clock, run.clock);
    EXPECT_EQ(back->checks, run.checks);
    EXPECT_EQ(back->result, run.result);
    EXPECT_EQ(back->nonce, run.nonce);
    // A run kept before games were bound has no session or nonce: it reads as bound to no one's.
    auto older = ParseRun(ReplaceLine(ReplaceLine(text, "session ", "x-1 -"), "nonce ", "x-2 -"), nullptr);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->session, "-");
    EXPECT_EQ(older->nonce, "-");
    EXPECT_EQ(back->owned, run.owned);
    // The check of frame 60 goes after the input of frame 1 and before that of frame 61.
    EXPECT_LT(text.find("frame 1 key"), text.find("check 60 "));
    EXPECT_LT(text.find("check 60 "), text.find("frame 61 "));

    const struct {
        std::string text;
        const char* says;
    } bad[] = {
        {"zeltaorvo-run 2\n", "not a run file"},
        {ReplaceLine(text, "seed ", "seed -1"), "no seed"},
        {ReplaceLine(text, "frames ", "frames 0"), "frames"},
        {ReplaceLine(text, "clock ", "clock 1.5"), "clock"},
        {ReplaceLine(text, "ship ", "build again"), "given twice"},
        {ReplaceLine(text, "check 120", "check 50 1 1 1 1 0 0000000000000000"), "out of order"},
        {ReplaceLine(text, "check 120", "check 120 1 1"), "a check needs"},
        {ReplaceLine(text, "owned ", "owned starter_ship,,twin_viper"), "owned ships"},
        {ReplaceLine(text, "owned ", "owned starter_ship,"), "owned ships"},
    };
    for (const auto& b : bad) {
        std::string error;
        EXPECT_FALSE(ParseRun(b.text, &error)) << b.says;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace zo::test

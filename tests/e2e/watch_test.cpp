// Watching a run inside a running game: the run's game plays to the score it claims, and the
// player's game behind it (its manager, records, scene and instances) is the same afterwards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/game_runtime.h"
#include "app/run_recorder.h"
#include "app/run_store.h"
#include "app/run_verify.h"
#include "app/watch_session.h"
#include "audio/sound_manager.h"
#include "gameplay/autopilot.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/services/local/services_overlays.h"
#include "platform/storage/key_value_store.h"
#include "services/game_manager.h"
#include "support/runtime_options.h"
#include "support/temp_dir.h"
#include "ui/main_screen.h"
#include "ui/number_format.h"

namespace zo::test {
namespace {

// Replays a recorded run inside a player's live game and checks that the player's side comes back
// unchanged. The suite records one autopilot run, and each test gets a fresh host game with its
// own data folder. A WatchSession is opened over that host, stepped and destroyed; the global
// managers, the stored records and the host's world are compared before and after. The last test
// takes the other way in, through the list of kept runs and the host's watch handler. These keys
// name the stored values that Records() compares.
constexpr std::string_view kRecordKeys[] = {"ZELTA_ORVO_GAME_PROGRESS", "ZELTA_ORVO_GAME_SETTINGS",
                                            "ZELTA_ORVO_BEST_SCORE"};

// A game played by the autopilot for `frames` frames (with the revive video), recorded as the
// program records it.
RunFile RecordGame(const std::filesystem::path& dataDir, std::uint64_t seed, std::int64_t frames) {
    GameRuntimeOptions options = OfflineRuntimeOptions(dataDir, seed);
    options.platforms.ads = AdNetworkPlatform::Local;
    GameRuntime runtime(std::move(options));
    Autopilot autopilot(runtime.world());
    runtime.input().SetSource(&autopilot);
    RunRecorderContext context;
    context.build = BuildId(ZO_ASSETS_DIR);
    context.version = "test";
    context.ads = "local";
    context.stampDate = false;
    RunRecorder recorder(runtime.world(), context);
    std::optional<RunFile> run;
    // The callback fills `run` as soon as the recorder hands one over, which also stops the loop
    // below. The recording can therefore be shorter than `frames`.
    recorder.SetOnRun([&](RunFile r) { run = std::move(r); });
    // The recorder is attached before Start(), so the input of the very first frame already passes
    // through it.
    runtime.input().SetRecorder(&recorder);
    runtime.Start("endless_scene");
    for (std::int64_t i = 0; i < frames && !run; ++i) {
        runtime.Frame();
        recorder.AfterFrame();
    }
    // When the frame limit ends the loop, no run has been handed over yet. Finish() closes the
    // recording, and the dereference in the return relies on the callback having been called by
    // then.
    recorder.Finish();
    // The recorder and the autopilot are destroyed before the runtime, being declared after it, so
    // the input system has to let go of both first.
    runtime.input().SetRecorder(nullptr);
    runtime.input().SetSource(nullptr);
    return std::move(*run);
}

class Watching : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>("watch");
        // Recorded once and shared by the whole suite. Tests that need a different run change a
        // copy, never this one.
        run = RecordGame(*dir / "played", 11, 2400);
        build = BuildId(ZO_ASSETS_DIR);
    }
    static void TearDownTestSuite() {
        // Released here, so that the folder is removed when the suite ends and not during static
        // destruction.
        run.reset();
        dir.reset();
    }

    void SetUp() override {
        // The player's game: the main screen, with a record of its own.
        host = std::make_unique<GameRuntime>(OfflineRuntimeOptions(*dir / ("host-" + std::to_string(++hosts)), 5));
        host->Start("main_scene");
        for (int i = 0; i < 30; ++i) host->Frame();
        GameProgress& progress = GameManager::Instance().GameProgress();
        // Unusual values, so that a progress object that was replaced or reset shows up as a
        // different number.
        progress.SetCoins(1234);
        progress.SetScore(98765);
        // Writes the progress to the store; without it Records() might compare values that were
        // never set.
        GameManager::Instance().SaveProgress();
        host->Frame();
    }
    void TearDown() override { host.reset(); }

    WatchOptions Options() const {
        WatchOptions o;
        o.assetsDir = ZO_ASSETS_DIR;
        o.build = build;
        // The session gets the clips the host already holds, so the host has to exist before
        // Options() is called.
        o.clips = host->clips();
        return o;
    }

    // The player's records in the store, as they are now.
    std::vector<std::string> Records() {
        // The values keep the order of kRecordKeys, so two snapshots can be compared as whole
        // vectors.
        std::vector<std::string> values;
        for (std::string_view key : kRecordKeys) values.push_back(host->store().GetString(key));
        return values;
    }

    static inline std::unique_ptr<TempDir> dir;
    static inline std::optional<RunFile> run;
    static inline std::string build;
    // Counts up for each test and becomes part of the host's folder name ("host-1", "host-2"), so
    // no test finds records left by another.
    static inline int hosts = 0;
    std::unique_ptr<GameRuntime> host;
};

TEST_F(Watching, PlaysToTheRunsScoreAndLeavesThePlayersGameAsItWas) {
    // With a score of zero the comparisons below would pass even if the replay did nothing.
    ASSERT_GT(run->result.score, 0) << "the recorded game earned nothing to check";
    // The address is kept, not the contents: the same object has to come back, not an equal one.
    GameManager* manager = &GameManager::Instance();
    const std::vector<std::string> records = Records();
    const Ref<SoundManager> sound = SoundManager::Instance;
    const std::int64_t hostFrame = host->world().time().frameCount;

    std::string error;
    auto session = WatchSession::Open(*run, Options(), &error);
    ASSERT_TRUE(session) << error;
    EXPECT_NE(&GameManager::Instance(), manager) << "the watched game has a manager of its own";
    ASSERT_NE(session->Picture(), nullptr);
    EXPECT_EQ(session->Picture()->w, run->width);
    session->SetSpeed(4);
    while (!session->Over()) session->Step(session->FramesPlayed() % 600 == 0);
    // At speed 4 the count must still end exactly on the recorded number, with no frame left out
    // or played beyond the end.
    EXPECT_EQ(session->FramesPlayed(), run->frames);
    EXPECT_EQ(session->Shown(), run->result);
    // The result above comes from the game's state and this text from the screen, so a display
    // that lags behind would fail here.
    EXPECT_EQ(session->ScoreText(), FormatScore(run->result.score)) << "the score on screen";
    EXPECT_FALSE(session->Step()) << "an ended run only shows its last picture";
    // The player's game is put back when the session is destroyed, so the checks below must come
    // after this line.
    session.reset();

    EXPECT_EQ(&GameManager::Instance(), manager);
    EXPECT_EQ(GameManager::Instance().GameProgress().Coins(), 1234);
    EXPECT_EQ(GameManager::Instance().GameProgress().Score(), 98765);
    EXPECT_EQ(Records(), records) << "nothing of the watched game reached the player's records";
    EXPECT_TRUE(SoundManager::Instance == sound);
    // Looks in the host's own data folder, where a run kept by mistake would be listed.
    EXPECT_TRUE(RunStore(host->options().dataDir).Numbers().empty()) << "the watched game was kept as a run";
    EXPECT_EQ(host->world().time().frameCount, hostFrame) << "the player's game stood still";
    EXPECT_EQ(host->world().activeScene(), "main_scene");
    // Equal values do not prove that the host still works, so it is run on for 30 frames and its
    // main screen looked up.
    for (int i = 0; i < 30; ++i) host->Frame();
    EXPECT_NE(host->world().FindObjectOfType<MainScreen>(), nullptr);
}

TEST_F(Watching, LeavingEarlyPutsThePlayersGameBack) {
    GameManager* manager = &GameManager::Instance();
    const std::vector<std::string> records = Records();
    {
        std::string error;
        auto session = WatchSession::Open(*run, Options(), &error);
        ASSERT_TRUE(session) << error;
        // Stops well before the end of the recording, so here the session's destructor has to
        // clean up a game in mid-play.
        for (int i = 0; i < 200; ++i) session->Step(false);
        EXPECT_EQ(session->FramesPlayed(), 200);
        EXPECT_FALSE(session->Over());
    }
    EXPECT_EQ(&GameManager::Instance(), manager);
    EXPECT_EQ(Records(), records);
    // The same run can be watched again at once, from its start.
    std::string error;
    auto again = WatchSession::Open(*run, Options(), &error);
    ASSERT_TRUE(again) << error;
    again->Step(false);
    EXPECT_EQ(again->FramesPlayed(), 1);
}

TEST_F(Watching, RunsThatCannotBeWatchedSayWhy) {
    RunFile other = *run;
    // Each copy differs from the good run in one field only, so the refusal can be traced to that
    // field.
    other.build = "0123456789abcdef";
    RunFile damaged = *run;
    damaged.control = "feet";
    RunFile empty = *run;
    empty.frames = 0;
    // The first three cases are complete files with one bad field, the fourth is not gzip, and the
    // fifth is valid gzip whose text breaks off after the build line. The last four share one
    // message.
    const struct {
        std::string bytes;
        std::string why;
    } cases[] = {
        {Gzip(FormatRun(other)), "it was played by another version of the game"},
        {Gzip(FormatRun(damaged)), "the run is damaged"},
        {Gzip(FormatRun(empty)), "the run is damaged"},
        {"not a run at all", "the run is damaged"},
        {Gzip("zeltaorvo-run 1\nbuild x\n"), "the run is damaged"},
    };
    GameManager* manager = &GameManager::Instance();
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadRunForWatching(c.bytes, build, &error));
        EXPECT_EQ(error, c.why);
    }
    std::string error;
    // Open() is given a RunFile here, not bytes, so it has to check the build itself.
    EXPECT_FALSE(WatchSession::Open(other, Options(), &error));
    EXPECT_EQ(error, "it was played by another version of the game");
    EXPECT_EQ(&GameManager::Instance(), manager) << "a refused run leaves the player's manager in place";
    // The unchanged run takes the same path and is accepted, which shows that packing and
    // formatting are not what got the others refused.
    auto good = ReadRunForWatching(Gzip(FormatRun(*run)), build, &error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->result, run->result);
}

TEST_F(Watching, YourRunsListsTheKeptRunsWithWatch) {
    RunStore store(host->options().dataDir);
    RunFile other = *run;
    other.build = "0123456789abcdef";
    std::string error;
    // The runs are numbered from 1 in the order they are kept: a good one, one from another build,
    // and a third that is damaged below.
    ASSERT_TRUE(store.Keep(*run, &error)) << error;
    ASSERT_TRUE(store.Keep(other, &error)) << error;
    ASSERT_TRUE(store.Keep(*run, &error)) << error;
    std::filesystem::resize_file(store.PathOf(3), 10);  // cut short

    std::optional<RunFile> asked;
    // An empty string from the handler means that the run was accepted; other text is the reason
    // for a refusal.
    host->SetWatchHandler([&](RunFile r) {
        asked = std::move(r);
        return std::string();
    });
    host->ShowOwnRuns();
    OwnRunsView& view = host->ownRuns();
    ASSERT_TRUE(view.Showing());
    const std::vector<OwnRunRow>& rows = view.Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Newest first turns the numbers round: rows[0] is run 3 and rows[2] is run 1.
    EXPECT_EQ(rows[0].Blocked, "the run is damaged") << "newest first";
    EXPECT_EQ(rows[1].Blocked, "it was played by another version of the game");
    EXPECT_EQ(rows[2].Blocked, "");
    EXPECT_EQ(rows[2].Score, run->result.score);
    view.Layout(OverlayGeometry::Of({540, 960}, {0, 0, 540, 960}));
    std::vector<std::string> buttons;
    for (const OverlayButton& b : view.Buttons()) buttons.push_back(b.name);
    // The number in a button's name is the row's index, not the run's number, so watch_run_2
    // starts run 1.
    EXPECT_EQ(buttons, (std::vector<std::string>{"close_button", "watch_run_2"})) << "Watch only where it can";

    // This button is not on the screen; the name is passed in directly to show that a blocked row
    // ignores it.
    view.OnButton("watch_run_1");
    EXPECT_FALSE(asked) << "a row without Watch";
    view.OnButton("watch_run_2");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->result, run->result);
    EXPECT_EQ(asked->frames, run->frames);

    // A refusal from the game shows on the row in place of its button.
    host->SetWatchHandler([](RunFile) { return std::string("not now"); });
    host->ShowOwnRuns();
    host->ownRuns().OnButton("watch_run_2");
    EXPECT_EQ(host->ownRuns().Rows()[2].Blocked, "not now");
}

}  // namespace
}  // namespace zo::test

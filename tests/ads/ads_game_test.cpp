// The ad components in the program's own runtime with the local ad network: the units used, the
// watch button before and after a video has loaded, a video watched to the end (the revive) or
// closed early, failed loads and shows, the banner leaving with its screen, and a revived game
// that ends a second time and is stored once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "combat/bullet.h"
#include "combat/player.h"
#include "gameplay/game_controller.h"
#include "platform/ads/ad_overlays.h"
#include "platform/ads/local_ad_network.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/widgets/click_object.h"
#include "platform/widgets/platform_layer.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "support/runtime_options.h"
#include "support/temp_dir.h"
#include "ui/game_ui_controller.h"

namespace zo::test {
namespace {

// Drives whole games frame by frame: a test builds an AdsGame, starts a scene, steps a chosen
// number of frames and pushes clicks by object name. What happened is then read from the captured
// log, the game controller, the world and the local network. Several tests compare the ad lines as
// an exact list, so the order of events counts as much as their presence. Frame counts written as
// n * 60 stand for n seconds.
constexpr const char* kGameBanner = "ca-app-pub-5817203946128374/3920184756";
constexpr const char* kGameVideo = "ca-app-pub-5817203946128374/7146029583";
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestVideo = "ca-app-pub-3940256099942544/5224354917";

struct AdsSetup {
    // Parsed by AdFaults::Parse. The default latency is short enough for the first video to load
    // within the five frames the unit test runs.
    const char* faults = "latency=2";
    bool testMode = false;
    AdNetworkPlatform network = AdNetworkPlatform::Local;
};

/// The program's runtime over a fresh data folder, signed out, with the chosen ad network.
class AdsGame {
public:
    explicit AdsGame(const AdsSetup& setup) : runtime(Options_(data.path(), setup)) {}

    World& world() { return runtime.world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame();
    }
    // Tests the condition before each frame, so nothing runs if it already holds, and once more at
    // the end, so the last frame counts too. The condition may be called again after it has held
    // and must not change anything.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) runtime.Frame();
        return done();
    }
    // Dereferences the live instance, so a scene with a game controller must be running. Fetch it
    // again after a scene change instead of keeping the reference.
    GameController& Game() { return *GameController::Instance.get(); }
    /// The player's ship takes a hit nothing survives: the game is over.
    void LoseTheShip() {
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        Player* player = world().FindObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
        player->TakeDamage(1.0e9f);
        Frames(30);  // the dialog opens
        ASSERT_TRUE(Game().IsGameOver);
    }
    void Click(const char* name) {
        // The event is only queued here; the one frame that follows lets the game handle it before
        // the caller looks at the result.
        runtime.input().Push(InputEvent::ClickOn(name));
        Frames(1);
    }
    /// The watch button's caption, or "<hidden>" when it is not shown.
    std::string WatchCaption() {
        const GameObject* button = world().Find("watch_ad_button");
        if (!button) return "<hidden>";
        return button->FindChild("label")->GetComponent<Text>()->text;
    }
    // The cast is unchecked and the pointer is dereferenced, so call this only in tests set up
    // with the Local network.
    LocalAdNetwork& Network() { return static_cast<LocalAdNetwork&>(*runtime.ads()); }
    bool VideoInFront() { return runtime.platformLayer().Front() != nullptr; }
    /// The ad flow's lines of the log, in order.
    std::vector<std::string> AdLines() const {
        // No message can match two prefixes, so each is added at most once. "Request" takes in
        // banner and video requests alike, and any new log line that begins with one of these
        // words will show up in the exact comparisons.
        std::vector<std::string> out;
        for (const std::string& m : log.Messages())
            for (const char* prefix : {"Admob", "Request", "UserChose", "Handle"})
                if (m.starts_with(prefix)) out.push_back(m);
        return out;
    }
    std::size_t Count(std::string_view line) const {
        const auto messages = log.Messages();
        return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), line));
    }

    // The order of these three members matters. The runtime is built last, because it needs the
    // folder's path and its start-up messages must reach the capture, and it is destroyed first,
    // while both still exist.
    LogCapture log;
    TempDir data{"ads"};
    GameRuntime runtime;

private:
    static GameRuntimeOptions Options_(const std::filesystem::path& dir, const AdsSetup& setup) {
        GameRuntimeOptions options = OfflineRuntimeOptions(dir, 3);
        options.platforms.ads = setup.network;
        std::string error;
        // value() throws when the string gives no faults object, so a bad setup fails the test
        // instead of running without the fault it was meant to have.
        options.platforms.adFaults = AdFaults::Parse(setup.faults, &error).value();
        options.platforms.adsTestMode = setup.testMode;
        return options;
    }
};

TEST(AdUnits, TestModeSwapsBothUnitsForTheNetworksTestUnits) {
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        AdsGame game({.testMode = testMode});
        game.runtime.Start("endless_scene");
        game.Frames(5);
        const std::string video = std::string("RequestRewardedVideo: ") + (testMode ? kTestVideo : kGameVideo);
        const std::string banner = std::string("RequestBanner: ") + (testMode ? kTestBanner : kGameBanner);
        // Expected twice in the list below: once after both requests and once after the video's
        // loaded event.
        const std::string status = "Admob Initialize InitializationStatus {LocalAdNetwork: Ready, 5 house ads}";
        EXPECT_EQ(game.AdLines(),
                  (std::vector<std::string>{video, banner, status, "HandleRewardedAdLoaded event received", status}))
            << "both components initialise the network; the video loads";
    }
}

TEST(RewardedVideo, WatchPressedBeforeTheVideoHasLoadedDoesNothingElse) {
    // The latency outlasts the 93 frames stepped here: 2 at the start, 30 for the lost ship, 1 for
    // the click and 60 after it.
    AdsGame game({.faults = "latency=900"});
    game.runtime.Start("endless_scene");
    game.Frames(2);
    game.LoseTheShip();
    EXPECT_EQ(game.WatchCaption(), "NO VIDEO AVAILABLE") << "the button says so rather than doing nothing";
    game.log.Clear();
    game.Click("watch_ad_button");
    game.Frames(60);
    EXPECT_EQ(game.AdLines(), std::vector<std::string>{"UserChoseToWatchAd: isLoaded = False"});
    EXPECT_FALSE(game.VideoInFront());
    EXPECT_TRUE(game.Game().IsGameOver);
    // Game time is still stopped after those 60 frames, so the ignored press has not resumed the
    // game behind the dialog.
    EXPECT_EQ(game.world().time().timeScale, 0.0f);
}

TEST(RewardedVideo, WatchedToTheEndRevivesTheGameAndLoadsTheNext) {
    AdsGame game({});
    game.runtime.Start("endless_scene");
    game.Frames(4 * 60);  // a few seconds of the first wave
    // Kept to tell a revive from a restart. As it is at least 1, a wave count reset to 0 would
    // fail the comparison further down.
    const std::int32_t wave = game.Game().Waves;
    ASSERT_GE(wave, 1);
    game.LoseTheShip();
    EXPECT_EQ(game.WatchCaption(), "WATCH AD TO REVIVE");
    game.log.Clear();
    game.Click("watch_ad_button");
    EXPECT_TRUE(game.VideoInFront());
    game.Click("leave_button");
    EXPECT_TRUE(game.VideoInFront()) << "nothing under the video can be pressed";
    EXPECT_TRUE(game.Game().IsGameOver);

    // The revive arrives with the reward, once the video has played its ten seconds.
    ASSERT_TRUE(game.RunUntil([&] { return !game.Game().IsGameOver; }, 11 * 60));
    // Destruction is deferred, so bullets removed by the revive can still be found in this frame.
    // The check is therefore for a pending destroy, not for an empty list; having no bullets at
    // all also passes.
    std::vector<Bullet*> bullets;
    game.world().FindObjectsOfType(bullets);
    EXPECT_TRUE(std::all_of(bullets.begin(), bullets.end(), [](const Bullet* b) {
        return b->gameObject().isDestroyPending();
    })) << "every bullet is cleared";
    EXPECT_EQ(game.world().time().timeScale, 1.0f);
    EXPECT_NE(game.world().FindObjectOfType<Player>(), nullptr) << "a new ship";
    // The wait above stops in the very frame the game resumes. These frames leave room for the
    // dialog to close, the video to report that it has closed and the next one to load, all of
    // which is checked below.
    game.Frames(40);
    EXPECT_FALSE(game.world().Find("game_over_dialog")) << "the dialog has closed";
    EXPECT_FLOAT_EQ(GameUIController::Instance->HealthSlider->value(), 1.0f);
    EXPECT_EQ(game.Game().Waves, wave) << "the same game goes on";
    EXPECT_EQ(game.AdLines(),
              (std::vector<std::string>{
                  "UserChoseToWatchAd: isLoaded = True", "HandleRewardedAdOpening event received",
                  "HandleRewardedAdRewarded event received for 1 Revive", "HandleRewardedAdClosed event received",
                  std::string("RequestRewardedVideo: ") + kGameVideo, "HandleRewardedAdLoaded event received"}));
}

TEST(RewardedVideo, ClosedEarlyRevivesNothingAndLoadsTheNext) {
    AdsGame game({});
    game.runtime.Start("endless_scene");
    game.Frames(10);
    game.LoseTheShip();
    game.Click("watch_ad_button");
    // Three seconds into a ten-second video, so the reward has not been earned yet.
    game.Frames(3 * 60);
    // Drops the lines of the start and of the opening video, so the list below begins with the
    // close.
    game.log.Clear();
    game.Click(VideoOverlay::kCloseButton.data());
    game.Frames(10);
    EXPECT_FALSE(game.VideoInFront());
    EXPECT_TRUE(game.Game().IsGameOver);
    EXPECT_EQ(game.AdLines(), (std::vector<std::string>{"HandleRewardedAdClosed event received",
                                                        std::string("RequestRewardedVideo: ") + kGameVideo,
                                                        "HandleRewardedAdLoaded event received"}));
    EXPECT_EQ(game.WatchCaption(), "WATCH AD TO REVIVE") << "the next video is ready";
}

TEST(RewardedVideo, FailuresAreLoggedAndNeverRetried) {
    struct Case {
        const char* faults;
        std::vector<std::string> lines;
    };
    const std::string request = std::string("RequestRewardedVideo: ") + kGameVideo;
    for (const Case& c : {
             Case{"no-fill,latency=2",
                  {request,
                   "HandleRewardedAdFailedToLoad event received with message: No fill: the ad network has no ad for "
                   "this unit now",
                   "UserChoseToWatchAd: isLoaded = False"}},
             Case{"load-fail,latency=2",
                  {request,
                   "HandleRewardedAdFailedToLoad event received with message: Network error: the ad request could "
                   "not reach the ad network",
                   "UserChoseToWatchAd: isLoaded = False"}},
             Case{"show-fail,latency=2",
                  {request, "HandleRewardedAdLoaded event received", "UserChoseToWatchAd: isLoaded = True",
                   "HandleRewardedAdFailedToShow event received with message: Show failed: the video could not be "
                   "played"}},
         }) {
        SCOPED_TRACE(c.faults);
        AdsGame game({.faults = c.faults});
        game.runtime.Start("endless_scene");
        game.Frames(10);
        game.LoseTheShip();
        game.Click("watch_ad_button");
        // Five seconds after the press, a retry would have had time to log a second request and
        // break the exact comparison.
        game.Frames(5 * 60);
        std::vector<std::string> lines = game.AdLines();
        // Leaves only the video's own lines, so the cases need not say where the banner's request
        // and the initialisation fall among them.
        std::erase_if(lines,
                      [](const std::string& l) { return l.starts_with("Admob") || l.starts_with("RequestBanner"); });
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(game.Game().IsGameOver) << "no revive";
        // Holds for show-fail as well: its video had loaded, but the failed show uses it up and no
        // other is requested.
        EXPECT_EQ(game.WatchCaption(), "NO VIDEO AVAILABLE");
    }
}

TEST(Banner, LeavingTheMainScreenTakesItsBannerAway) {
    AdsGame game({});
    // Selected before Start, so the ship is already set when the main scene's objects are created
    // and when play is pressed.
    GameManager::Instance().SetSelectedShip(game.world().assets().Get<ShipInfo>(game.world(), "starter_ship"));
    game.runtime.Start("main_scene");
    game.Frames(5);
    ASSERT_EQ(game.Network().BannersShowing(), 1u);
    EXPECT_FLOAT_EQ(game.world().screen().coveredBottom, 75.0f);
    ASSERT_TRUE(ClickObject(game.world(), "play_button", nullptr));
    // Stops in the first frame the new scene is active, before its own banner can load. Extra
    // frames before the next check would let that banner be counted and hide whether the old one
    // left.
    ASSERT_TRUE(game.RunUntil([&] { return game.world().activeScene() == "endless_scene"; }, 600));
    EXPECT_EQ(game.Network().BannersShowing(), 0u) << "the main screen's banner is gone; the game's is loading";
    game.Frames(5);
    EXPECT_EQ(game.Network().BannersShowing(), 1u);
}

TEST(RewardedVideo, ARevivedGameThatEndsAgainIsStoredOnce) {
    AdsGame game({});
    game.runtime.Start("endless_scene");
    game.Frames(3 * 60);
    // 500 points before the revive and 250 after it must add up to at least 750, which shows that
    // the revive keeps the score.
    game.Game().AddScore(500);
    game.LoseTheShip();
    game.Click("watch_ad_button");
    ASSERT_TRUE(game.RunUntil([&] { return !game.Game().IsGameOver; }, 11 * 60));
    game.Frames(60);
    game.Game().AddScore(250);
    game.LoseTheShip();
    const GameController& ended = game.Game();
    // Built from the final totals before leaving, because the controller that ended refers to
    // belongs to the scene being left. The score is copied below for the same reason.
    const std::string line = "SetProgress: score = " + std::to_string(ended.Score) +
                             ", coins = " + std::to_string(ended.Coins) + ", waves = " + std::to_string(ended.Waves) +
                             ", enemiesKilled = " + std::to_string(ended.EnemiesKilled);
    const std::int64_t score = ended.Score;
    ASSERT_GE(score, 750);
    game.Click("leave_button");
    game.Click("leave_button");  // a second tap while the main screen loads
    game.Frames(120);
    // The log was never cleared, so this covers the whole run; a second store of the same totals
    // would make it 2.
    EXPECT_EQ(game.Count(line), 1u);
    EXPECT_EQ(GameManager::Instance().GameProgress().Score(), score) << "the revived game's totals, once";
}

TEST(Ads, WithoutAnAdNetworkThereIsNoBannerAndNoReviveButton) {
    // With no network, Network() must not be called here; the log and the covered strip show the
    // absence of ads instead.
    AdsGame game({.network = AdNetworkPlatform::None});
    game.runtime.Start("endless_scene");
    game.Frames(10);
    game.LoseTheShip();
    EXPECT_EQ(game.WatchCaption(), "<hidden>");
    EXPECT_TRUE(game.AdLines().empty());
    EXPECT_EQ(game.world().screen().coveredBottom, 0.0f);
}

}  // namespace
}  // namespace zo::test

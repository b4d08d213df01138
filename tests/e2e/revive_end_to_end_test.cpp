// A game from an empty data folder with the local ad network, played by the autopilot: at the
// first game over it watches the rewarded video and is revived, at the second it leaves; the log
// shows the ad flow in its order and the record stores the revived game once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/assets_override.h"
#include "e2e/headless_game.h"
#include "platform/core/log.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

TEST(EndToEnd, TheAutopilotIsRevivedOnceByTheVideoAndLeavesAtTheSecondGameOver) {
    TempDir dir("e2e_ads");
    // The slow starter ship that one bullet destroys, so that the games end within minutes.
    AssetsOverride assets(ZO_ASSETS_DIR, dir / "assets");
    assets.SetTemplateField("starter_ship", "Player", "MaxHealth", 10);
    assets.SetTemplateField("starter_ship", "Player", "Health", 10);
    assets.SetTemplateField("starter_ship", "Player", "Speed", 1.5);
    PlatformOptions platforms = OfflinePlatforms();
    platforms.ads = AdNetworkPlatform::Local;

    LogCapture log;
    bool left = false;
    {
        HeadlessGame game({.assetsDir = assets.path(), .dataDir = dir / "data", .platforms = platforms});
        game.OnSceneRequest([&](std::string_view scene) { left = left || scene == "main_scene"; });
        game.StartEndlessGame();
        for (std::int64_t frame = 0; !left && frame < 30 * 60 * 60; ++frame) game.Frame();
    }
    ASSERT_TRUE(left) << "the game was not left within 30 minutes";

    const std::string video = "RequestRewardedVideo: ca-app-pub-5817203946128374/7146029583";
    const std::vector<std::string> flow = {video,
                                           "HandleRewardedAdLoaded event received",
                                           "UserChoseToWatchAd: isLoaded = True",
                                           "HandleRewardedAdOpening event received",
                                           "HandleRewardedAdRewarded event received for 1 Revive",
                                           "HandleRewardedAdClosed event received",
                                           video,
                                           "HandleRewardedAdLoaded event received"};
    const std::vector<std::string> messages = log.Messages();
    auto at = messages.begin();
    for (const std::string& line : flow) {
        at = std::find(at, messages.end(), line);
        ASSERT_NE(at, messages.end()) << "missing, or out of order: " << line;
        ++at;
    }
    EXPECT_TRUE(log.Contains("Admob Initialize InitializationStatus {LocalAdNetwork: Ready, 5 house ads}"));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "UserChoseToWatchAd: isLoaded = True"), 1)
        << "one revive per game";
    const auto stored = std::count_if(messages.begin(), messages.end(),
                                      [](const std::string& m) { return m.starts_with("SetProgress: "); });
    EXPECT_EQ(stored, 1) << "the revived game is stored once, when it is left";
}

}  // namespace
}  // namespace zo::test

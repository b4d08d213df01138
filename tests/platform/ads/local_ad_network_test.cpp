// The local ad network through its client interface, in a headless world with the input facility
// and the platform layer: initialisation, the video's events in their order and timing, the
// countdown and the close button, the banner and the strip it covers, and the injected faults.
#include "platform/ads/local_ad_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/ad_overlays.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/widgets/platform_layer.h"

namespace zo {
namespace {

// Exercises the local ad network in a headless world, where each world step lets its delayed
// results arrive. The fixture joins world, input, overlay layer and network, with a latency of
// three frames unless a test passes other faults. Video() turns a video's callbacks into strings
// in one list, so a single comparison checks which events came and in what order. Tests load, step
// past the latency, show, and step again, because events come later than the calls that cause
// them. A derived fixture repeats one scenario with faults read from text.
class LocalAds : public ::testing::Test {
protected:
    explicit LocalAds(AdFaults faults = WithLatency(3)) : network(world, layer, world.platformQueue(), faults) {
        // Connects input with the overlays; the tests in which a video blocks the game's keys or
        // closes on Escape depend on it.
        input.SetPlatformLayer(&layer);
    }
    static AdFaults WithLatency(std::int32_t frames) {
        AdFaults f;
        f.latency = frames;
        return f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    /// A video whose events are written to `events`, in order ("loaded", "reward: 1 Revive", ...).
    std::shared_ptr<RewardedAd> Video(std::string_view unit = "ca-app-pub-5817203946128374/7146029583") {
        // The caller holds the video, and dropping the returned pointer abandons it. The handlers
        // write into the fixture, so the fixture has to outlive the video.
        auto ad = network.CreateRewardedAd(unit);
        ad->OnAdLoaded.Add([this](RewardedAd&, const AdEventArgs&) { events.push_back("loaded"); });
        ad->OnAdFailedToLoad.Add(
            [this](RewardedAd&, const AdErrorEventArgs& e) { events.push_back("failed-to-load: " + e.Message); });
        ad->OnAdOpening.Add([this](RewardedAd&, const AdEventArgs&) { events.push_back("opening"); });
        ad->OnAdFailedToShow.Add(
            [this](RewardedAd&, const AdErrorEventArgs& e) { events.push_back("failed-to-show: " + e.Message); });
        ad->OnUserEarnedReward.Add([this](RewardedAd&, const Reward& r) {
            // The amount is cast to int so that the text reads "1" and not "1.000000".
            events.push_back("reward: " + std::to_string(static_cast<int>(r.Amount)) + " " + r.Type);
        });
        ad->OnAdClosed.Add([this](RewardedAd&, const AdEventArgs&) { events.push_back("closed"); });
        return ad;
    }
    // Null when nothing is in front and also when the front overlay is not a video, so it doubles
    // as a test for a running video.
    const VideoOverlay* Playing() const { return dynamic_cast<const VideoOverlay*>(layer.Front()); }

    // The order of these members matters: input is built from the world, and the network from the
    // world and the layer, so those two are created earlier and destroyed later.
    World world{WorldSettings{ZO_ASSETS_DIR, 1}};
    InputSystem input{world};
    PlatformLayer layer;
    LocalAdNetwork network;
    std::vector<std::string> events;
};

TEST_F(LocalAds, InitialisationCompletesLaterWithTheNetworkReady) {
    std::string status;
    network.Initialize([&](const InitializationStatus& s) { status = s.ToString(); });
    // Two of the three frames of latency, so the callback must still be waiting; the next frame
    // delivers it.
    Frames(2);
    EXPECT_EQ(status, "") << "never inside the call, and not before the latency";
    Frames(1);
    EXPECT_EQ(status, "InitializationStatus {LocalAdNetwork: Ready, 5 house ads}");
}

TEST_F(LocalAds, AVideoWatchedToTheEndEarnsTheRewardThenCloses) {
    auto ad = Video();
    ad->LoadAd({});
    EXPECT_FALSE(ad->IsLoaded());
    Frames(3);
    ASSERT_EQ(events, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(ad->IsLoaded());

    ad->Show();
    ASSERT_NE(Playing(), nullptr) << "the video is in front at once";
    EXPECT_FALSE(ad->IsLoaded()) << "a shown video is used";
    // The key is pressed while the video is in front and never released, so the zero axis below
    // shows that the video keeps it from the game.
    input.Push(InputEvent::Key("Right", true));
    Frames(3);
    EXPECT_EQ(events.back(), "opening");
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f) << "the game gets no input under the video";
    // Three frames have passed and 9.95 s remain, so the countdown rounds up.
    EXPECT_EQ(Playing()->SecondsLeft(), 10) << "ten seconds, counted in real time";
    Frames(4 * 60);
    // 243 frames are 4.05 s, which leaves 5.95 s, shown as 6.
    EXPECT_EQ(Playing()->SecondsLeft(), 6);
    world.time().timeScale = 0.0f;  // the game under it is over: the video plays on
    int frames = 0;
    // The limit of 420 frames ends the loop even if the video never closes; the count check then
    // fails instead of the test hanging.
    while (Playing() && frames < 7 * 60) {
        world.Step();
        ++frames;
    }
    // Ten seconds are 600 frames, and 3 + 240 of them had gone by before the loop, which leaves
    // 357.
    EXPECT_EQ(frames, 6 * 60 - 3) << "it leaves the screen when it ends, 10 s after it began";
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening"})) << "its events come later";
    // The reward and the close are delayed by the same latency of three frames, and the reward has
    // to come first.
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward: 1 Revive", "closed"}));
    EXPECT_FALSE(network.VideoShowing());
}

TEST_F(LocalAds, ClosingEarlyEarnsNothing) {
    for (const char* how : {"close button", "Escape"}) {
        SCOPED_TRACE(how);
        // Both passes share one fixture, so the first pass's events must go before the second
        // begins.
        events.clear();
        auto ad = Video();
        ad->LoadAd({});
        Frames(3);
        ad->Show();
        // One second into a video of ten, well before a reward is due.
        Frames(60);
        if (std::string(how) == "Escape") {
            input.Push(InputEvent::Key("Escape", true));
            Frames(1);
            // The key is let go again, so that it does not stay held down.
            input.Push(InputEvent::Key("Escape", false));
        } else {
            std::string error;
            EXPECT_TRUE(layer.Click(VideoOverlay::kCloseButton, &error)) << error;
        }
        Frames(4);
        EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
        EXPECT_EQ(Playing(), nullptr);
    }
}

TEST_F(LocalAds, AVideoNobodyOwnsRaisesNothing) {
    auto ad = Video();
    ad->LoadAd({});
    // This was the only owner, and the load is still on its way. The network must neither keep the
    // video alive nor call its handlers.
    ad.reset();
    Frames(5);
    EXPECT_TRUE(events.empty());
    // The abandoned load has left the queue and does not wait there for a video that no longer
    // exists.
    EXPECT_EQ(world.platformQueue().Pending(), 0u);
}

TEST_F(LocalAds, ABannerShowsOnceLoadedInsideTheSafeAreaAndGoesWhenDestroyed) {
    auto banner = network.CreateBanner("ca-app-pub-3940256099942544/6300978111", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    Frames(1);
    EXPECT_EQ(network.BannersShowing(), 0u);
    // Room is reserved only for a banner that is on screen, not for one still loading.
    EXPECT_EQ(world.screen().coveredBottom, 0.0f);
    Frames(2);
    EXPECT_EQ(network.BannersShowing(), 1u);
    // The width of 540 pixels gives a scale of 1.5: 320 x 1.5 = 480 and 50 x 1.5 = 75.
    EXPECT_FLOAT_EQ(world.screen().coveredBottom, 75.0f) << "320 x 50 units on a 540-pixel-wide screen: 480 x 75";
    EXPECT_EQ(layer.Front(), nullptr) << "a banner takes no input";

    world.screen().safeArea = {0, 40, 540, 880};  // a phone with insets of 40 pixels
    Frames(1);
    // The safe area ends at 40 + 880 = 920 of 960 pixels, so 40 lie below it, and 40 + 75 = 115.
    EXPECT_FLOAT_EQ(world.screen().coveredBottom, 115.0f) << "it sits on the safe area's bottom edge";
    // Centred: (540 - 480) / 2 = 30 from the left, and at the top it starts where the safe area
    // does.
    EXPECT_EQ(BannerRect(world.screen(), AdSize::Banner(), AdPosition::Top), (Rect{30, 40, 480, 75}));

    banner->Destroy();
    // Checked without a frame in between: Destroy() works at once, unlike loading.
    EXPECT_EQ(network.BannersShowing(), 0u);
    EXPECT_EQ(world.screen().coveredBottom, 0.0f);
    banner->LoadAd({});
    Frames(4);
    EXPECT_EQ(network.BannersShowing(), 0u) << "a destroyed banner stays gone";
}

TEST_F(LocalAds, ABannerWithNoCreativeLeftToPromoteGoesUnfilledButAVideoStillPlays) {
    std::vector<std::string> asked;
    // Notes each creative it is asked about and refuses them all, so that the test can also see
    // which names the network passes.
    network.SetCreativeFilter([&](std::string_view creative) {
        asked.emplace_back(creative);
        return false;  // the player has taken up everything the house ads promote
    });
    auto banner = network.CreateBanner("ca-app-pub-5817203946128374/3920184756", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd({});
    auto video = Video();
    video->LoadAd({});
    Frames(6);
    EXPECT_EQ(network.BannersShowing(), 0u) << "nothing left to promote";
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), "twin_viper") != asked.end()) << "asked by creative name";
    // The same filter is in force, but for a video it does not decide whether the load succeeds.
    ASSERT_TRUE(video->IsLoaded()) << "the revive does not hang on the picture";
    EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));

    network.SetCreativeFilter([](std::string_view creative) { return creative == "titan_bastion"; });
    // The same banner is loaded again: an unfilled request can be repeated, whereas a destroyed
    // banner stays gone.
    banner->LoadAd({});
    Frames(6);
    EXPECT_EQ(network.BannersShowing(), 1u) << "one creative left to show";
}

TEST_F(LocalAds, OnlyTheNetworksTestUnitsAreTestAds) {
    EXPECT_TRUE(LocalAdNetwork::IsTestUnit("ca-app-pub-3940256099942544/5224354917"));
    // This is the unit that Video() uses by default.
    EXPECT_FALSE(LocalAdNetwork::IsTestUnit("ca-app-pub-5817203946128374/7146029583"));
}

// One row of the fault table: the fault list as text, the events a video must raise, and whether a
// banner loaded beside it appears.
struct FaultCase {
    const char* faults;
    std::vector<std::string> events;  // after a load and, once loaded, a show
    bool bannerShows;
};

class InjectedFaults : public LocalAds, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Parse() and GetParam() are static, so they can supply the faults before the base fixture,
    // and the network inside it, is built.
    InjectedFaults() : LocalAds(Parse(GetParam().faults)) {}
    static AdFaults Parse(const char* text) {
        std::string error;
        auto f = AdFaults::Parse(text, &error);
        EXPECT_TRUE(f) << error;
        // A list that does not parse has already failed the check above; the default faults merely
        // let construction finish.
        return f.value_or(AdFaults{});
    }
};

// All rows take the same steps, and the conditions skip those that a fault has made impossible.
// Six frames at a time exceed the latency of two.
TEST_P(InjectedFaults, EachFailureIsReportedWithItsMessage) {
    auto ad = Video();
    auto banner = network.CreateBanner("ca-app-pub-5817203946128374/3920184756", AdSize::Banner(), AdPosition::Bottom);
    ad->LoadAd({});
    banner->LoadAd({});
    Frames(6);
    if (ad->IsLoaded()) ad->Show();
    Frames(6);
    // Closes a video that did start, which is why the row without a fault ends in "closed" with no
    // reward.
    if (Playing()) layer.Click(VideoOverlay::kCloseButton, nullptr);
    Frames(6);
    EXPECT_EQ(events, GetParam().events);
    EXPECT_EQ(network.BannersShowing(), GetParam().bannerShows ? 1u : 0u);
    EXPECT_FALSE(ad->IsLoaded()) << "a failed video is not loaded";
}

// The first row has no fault and serves as the baseline. No-fill and load-fail stop the banner
// too, while show-fail affects only the video, because a banner has no separate Show step here.
INSTANTIATE_TEST_SUITE_P(
    LocalAds, InjectedFaults,
    ::testing::Values(
        FaultCase{"latency=2", {"loaded", "opening", "closed"}, true},
        FaultCase{"no-fill,latency=2", {"failed-to-load: No fill: the ad network has no ad for this unit now"}, false},
        FaultCase{"load-fail,latency=2",
                  {"failed-to-load: Network error: the ad request could not reach the ad network"},
                  false},
        FaultCase{
            "show-fail,latency=2", {"loaded", "failed-to-show: Show failed: the video could not be played"}, true}));

TEST(AdFaultList, ReadsTheFourFaultsAndRefusesTheRest) {
    std::string error;
    const auto f = AdFaults::Parse("no-fill,show-fail,latency=30", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->noFill);
    EXPECT_FALSE(f->loadFail);
    EXPECT_TRUE(f->showFail);
    EXPECT_EQ(f->latency, 30);
    // An empty list is valid and means no change from the default latency.
    EXPECT_EQ(AdFaults::Parse("", &error)->latency, AdFaults::kDefaultLatency);
    // In turn: an unknown name, a value where none belongs, a number below the range, and a
    // latency without its number. Each message quotes the faulty entry.
    for (const auto& [text, message] : std::vector<std::pair<const char*, const char*>>{
             {"no-fil", "bad ads fault 'no-fil': expected no-fill, load-fail, show-fail or latency=FRAMES"},
             {"load-fail=1", "bad ads fault 'load-fail=1': takes no value"},
             {"latency=-1", "bad ads fault 'latency=-1': expected whole frames from 0 to 36000"},
             {"latency", "bad ads fault 'latency': expected whole frames from 0 to 36000"}}) {
        EXPECT_FALSE(AdFaults::Parse(text, &error)) << text;
        EXPECT_EQ(error, message);
    }
}

}  // namespace
}  // namespace zo

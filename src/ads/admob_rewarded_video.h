#pragma once
/// Keeps one rewarded video of the game's revive unit loaded, shows it when the player asks for
/// it after a game over, revives the game when the player has earned the reward, and loads the next
/// video when the shown one closes. Belongs in the endless scene (the revive needs its
/// GameController).
///
/// The video as this component sees it: loading (from the start, and after every close) -> ready
/// (loaded) -> showing (UserChoseToWatchAd) -> loading again with a new video (closed). A video
/// that fails to load stays failed: no new load is tried until a close, so the player cannot be
/// revived until then. A failed show leaves the video as the network leaves it.
#include <memory>

#include "platform/ads/ad_network_client.h"
#include "platform/core/game_object.h"

namespace zo {

class AdmobRewardedVideo : public Component {
    ZO_COMPONENT(AdmobRewardedVideo, Component)
public:
    AdmobRewardedVideo() = default;
    /// A copy never shares the original's video.
    AdmobRewardedVideo(const AdmobRewardedVideo& other) : Component(other) {}
    AdmobRewardedVideo& operator=(const AdmobRewardedVideo& other) {
        Component::operator=(other);
        return *this;
    }

    /// Initialises the ad network (logging its status once it completes) and loads the first
    /// video at once. Without an ad network nothing happens.
    void Start() override;

    /// The player asks to watch the video (the game-over dialog's button): logs whether it is
    /// loaded and shows it if so. Otherwise nothing else happens: the game stays over.
    void UserChoseToWatchAd();

    // The video's events, each with the video that raised it and the event's data.
    void HandleRewardedAdLoaded(RewardedAd& sender, const AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(RewardedAd& sender, const AdErrorEventArgs& args);
    void HandleRewardedAdOpening(RewardedAd& sender, const AdEventArgs& args);
    void HandleRewardedAdFailedToShow(RewardedAd& sender, const AdErrorEventArgs& args);
    /// Revives the game (GameController::Revive). The reward's type and amount are only logged.
    void HandleUserEarnedReward(RewardedAd& sender, const Reward& args);
    /// Loads a fresh video for the next game over.
    void HandleRewardedAdClosed(RewardedAd& sender, const AdEventArgs& args);

    /// Whether a video is ready to be shown now (for the watch button's look).
    bool IsVideoReady() const { return rewardedAd && rewardedAd->IsLoaded(); }
    /// Whether the game runs with an ad network at all (without one there is nothing to watch).
    bool HasAdNetwork() const;

    static void Operations(OperationTable<AdmobRewardedVideo>& t) {
        t.Add<&AdmobRewardedVideo::UserChoseToWatchAd>("UserChoseToWatchAd");
    }

private:
    /// Logs the unit, makes a new video for it with the six handlers, and loads it with a default
    /// request. The previous video is simply replaced.
    void CreateAndLoadRewardedAd();

    // Named without the underscore, like the other ad component's handle.
    // NOLINTNEXTLINE(readability-identifier-naming)
    std::shared_ptr<RewardedAd> rewardedAd;
};

}  // namespace zo

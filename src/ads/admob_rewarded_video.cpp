/*
 * Keeps a rewarded video on hand by making a new one at the start and again after each close. The
 * video reports back through handlers that hold only a weak handle to the component. Most of them
 * just log; the reward handler revives the game and the close handler starts the next round.
 */
#include "ads/admob_rewarded_video.h"

#include "ads/admob_settings.h"
#include "gameplay/game_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace zo {

namespace {

/// A handler that reaches the component through a weak handle: a video may outlive its scene.
template <class Args>
typename AdEvent<Args>::Handler Bind(Ref<AdmobRewardedVideo> self,
                                     void (AdmobRewardedVideo::*handler)(RewardedAd&, const Args&)) {
    // The handle is resolved when the event arrives, not when the handler is bound. Once the
    // component is gone, get gives null and the event is dropped.
    return [self, handler](RewardedAd& sender, const Args& args) {
        if (AdmobRewardedVideo* video = self.get()) (video->*handler)(sender, args);
    };
}

}  // namespace

void AdmobRewardedVideo::Start() {
    AdNetworkClient* client = AdNetworkClient::Of(world());
    if (!client) return;
    client->Initialize([](const InitializationStatus& status) { Log::Info("Admob Initialize {0}", status); });
    CreateAndLoadRewardedAd();
}

bool AdmobRewardedVideo::HasAdNetwork() const { return AdNetworkClient::Of(world()) != nullptr; }

void AdmobRewardedVideo::CreateAndLoadRewardedAd() {
    AdNetworkClient* client = AdNetworkClient::Of(world());
    if (!client) return;
    Log::Info("RequestRewardedVideo: {0}", AdmobSettings::GameOverReviveRewardedId());
    rewardedAd = client->CreateRewardedAd(AdmobSettings::GameOverReviveRewardedId());
    const Ref<AdmobRewardedVideo> self(this);
    using V = AdmobRewardedVideo;
    // Handlers belong to one video object, so they are added anew for each video made here.
    rewardedAd->OnAdLoaded.Add(Bind(self, &V::HandleRewardedAdLoaded));
    rewardedAd->OnAdFailedToLoad.Add(Bind(self, &V::HandleRewardedAdFailedToLoad));
    rewardedAd->OnAdOpening.Add(Bind(self, &V::HandleRewardedAdOpening));
    rewardedAd->OnAdFailedToShow.Add(Bind(self, &V::HandleRewardedAdFailedToShow));
    rewardedAd->OnUserEarnedReward.Add(Bind(self, &V::HandleUserEarnedReward));
    rewardedAd->OnAdClosed.Add(Bind(self, &V::HandleRewardedAdClosed));
    // Loading comes last so that the handlers are in place before the video can report a result.
    rewardedAd->LoadAd(AdRequest{});
}

void AdmobRewardedVideo::UserChoseToWatchAd() {
    // The null test comes first because there is no video when Start found no ad network.
    const bool isLoaded = rewardedAd && rewardedAd->IsLoaded();
    Log::Info("UserChoseToWatchAd: isLoaded = {0}", isLoaded);
    if (isLoaded) rewardedAd->Show();
}

void AdmobRewardedVideo::HandleRewardedAdLoaded(RewardedAd&, const AdEventArgs&) {
    Log::Info("HandleRewardedAdLoaded event received");
}

void AdmobRewardedVideo::HandleRewardedAdFailedToLoad(RewardedAd&, const AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + args.Message);
}

void AdmobRewardedVideo::HandleRewardedAdOpening(RewardedAd&, const AdEventArgs&) {
    Log::Info("HandleRewardedAdOpening event received");
}

void AdmobRewardedVideo::HandleRewardedAdFailedToShow(RewardedAd&, const AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: " + args.Message);
}

void AdmobRewardedVideo::HandleUserEarnedReward(RewardedAd&, const Reward& args) {
    Log::Info("HandleRewardedAdRewarded event received for {0} {1}", args.Amount, args.Type);
    // With no live game controller the reward is logged and nothing is revived.
    if (GameController* game = GameController::Instance.get()) game->Revive();
}

void AdmobRewardedVideo::HandleRewardedAdClosed(RewardedAd&, const AdEventArgs&) {
    Log::Info("HandleRewardedAdClosed event received");
    // Runs whether or not a reward was earned. From here IsVideoReady asks the new video, so the
    // watch button follows that one's loading.
    CreateAndLoadRewardedAd();
}

}  // namespace zo

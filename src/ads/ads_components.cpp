/*
 * Registers the three ad components by type in one call, so scene data can name them.
 */
#include "ads/ads_components.h"

#include "ads/admob_banner.h"
#include "ads/admob_rewarded_video.h"
#include "ads/rewarded_video_button.h"
#include "platform/core/component_registry.h"

namespace zo {

void RegisterAdsComponents() {
    RegisterComponent<AdmobBanner>();
    RegisterComponent<AdmobRewardedVideo>();
    RegisterComponent<RewardedVideoButton>();
}

}  // namespace zo

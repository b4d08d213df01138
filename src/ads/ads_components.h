#pragma once
namespace zo {
/// Registers the ad component types (banner, rewarded video, the watch button) for scene data.
void RegisterAdsComponents();
}  // namespace zo

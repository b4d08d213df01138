/*
 * Requests one banner when the component starts and gives it up when the component is destroyed.
 * The view is held from the request until then.
 */
#include "ads/admob_banner.h"

#include "ads/admob_settings.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace zo {

void AdmobBanner::Reflect(FieldVisitor& v) { v.EnumField("Position", Position, kAdPositionNames); }

void AdmobBanner::Start() {
    AdNetworkClient* client = AdNetworkClient::Of(world());
    if (!client) return;
    client->Initialize([](const InitializationStatus& status) { Log::Info("Admob Initialize {0}", status); });
    RequestBanner();
}

void AdmobBanner::RequestBanner() {
    AdNetworkClient* client = AdNetworkClient::Of(world());
    if (!client) return;
    Log::Info("RequestBanner: {0}", AdmobSettings::InGameBannerId());
    // The view is stored before loading, so OnDestroy can reach it even if the load has not
    // finished.
    bannerView = client->CreateBanner(AdmobSettings::InGameBannerId(), AdSize::Banner(), Position);
    bannerView->LoadAd(AdRequest{});
}

void AdmobBanner::OnDestroy() {
    // Without an ad network no view was ever made.
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
}

}  // namespace zo

#pragma once
/// The local ad network: an ad network of our own that serves house ads (the game's promotional
/// cards, assets/ads/) through the ad-network client interface, so that every path of the ad flow
/// runs on the desktop as it does on a phone.
///
/// - Initialisation completes with one ready ad source, "LocalAdNetwork".
/// - Loads fill with the next house ad in turn; ads of the network's public test units (publisher
///   3940256099942544) carry the "Test Ad" label.
/// - A banner shows at its position inside the safe area once loaded, in the standard size
///   scaled to the screen, turns to the next house ad every so often, and tells the screen which
///   strip of it is covered (ScreenInfo::coveredTop / coveredBottom) so that panels keep clear.
/// - A rewarded video shows full screen over everything, modal, for the inventory's length in
///   real time with a countdown and a close button: watched to the end it earns the inventory's
///   reward, then closes; closed before, it earns nothing.
/// - Everything it reports (the end of initialisation, a video's events) arrives through the
///   world's platform queue `faults.latency` frames after its cause; --ads-faults also makes loads
///   go unfilled or fail and shows fail.
#include <functional>
#include <memory>

#include "platform/ads/ad_faults.h"
#include "platform/ads/ad_network_client.h"

namespace zo {

class World;
class PlatformLayer;
class PlatformQueue;

class LocalAdNetwork final : public AdNetworkClient {
public:
    /// The reward's events and everything else go to `queue`; what it shows goes on `layer`. Both,
    /// and `world`, must outlive the network. Reads the house ads of `world`'s assets now (throws
    /// SceneDataError on a broken file).
    LocalAdNetwork(World& world, PlatformLayer& layer, PlatformQueue& queue, AdFaults faults);
    /// Takes everything it shows off the layer; results still waiting are dropped.
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void Initialize(InitializationHandler onComplete) override;
    std::unique_ptr<BannerView> CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<RewardedAd> CreateRewardedAd(std::string_view adUnitId) override;

    /// Which house ads are still worth showing to this player, by creative name: one turned down
    /// is passed over, as a network stops promoting what a player has already taken up. Every
    /// creative is shown without a filter; when the filter turns every one down, loads go unfilled.
    void SetCreativeFilter(std::function<bool(std::string_view creative)> keep);

    // ---- What it shows now (tests, the autopilot) ----
    /// Banners on the screen (loaded and not destroyed).
    std::size_t BannersShowing() const;
    /// Whether a video is playing.
    bool VideoShowing() const;

    /// The ad network's public test units' publisher: ads of these units are labelled "Test Ad".
    static bool IsTestUnit(std::string_view adUnitId);

    struct Core;

private:
    std::shared_ptr<Core> _core;
};

}  // namespace zo

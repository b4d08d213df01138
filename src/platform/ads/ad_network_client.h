#pragma once
/// The ad-network client: initialisation, banners and rewarded videos, as the game uses them.
///
/// Every call returns at once. What it leads to (the end of initialisation, a video's events)
/// comes later, on the frame thread: the client posts it to the world's platform queue, which
/// World::Step delivers a number of frames after the call, never inside it. A banner's own load
/// result is the client's business: a banner that loads is shown, one that fails is not.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_types.h"

namespace zo {

class World;
class RewardedAd;

/// One event of a rewarded video: handlers run in the order they were added, each with the video
/// that raised the event and the event's data. A handler cannot be removed.
template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(RewardedAd& sender, const Args& args)>;
    void Add(Handler handler) {
        if (handler) _handlers.push_back(std::move(handler));
    }
    /// Runs the handlers added before this call (a handler may add more: they hear the next one).
    void Raise(RewardedAd& sender, const Args& args) const {
        const std::size_t count = _handlers.size();
        for (std::size_t i = 0; i < count; ++i) _handlers[i](sender, args);
    }
    std::size_t HandlerCount() const { return _handlers.size(); }

private:
    std::vector<Handler> _handlers;
};

/// A banner for one ad unit at one position. It shows once loaded, until it is destroyed (or its
/// view goes, which destroys it too).
class BannerView {
public:
    virtual ~BannerView() = default;
    /// Asks for an ad; a loaded banner replaces the one shown.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen for good; later loads do nothing.
    virtual void Destroy() = 0;
};

/// A rewarded video for one ad unit: loaded once, shown once. The client keeps a shown video going
/// while it plays even if its last owner lets go of it, and raises no event on a video nobody owns.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    AdEvent<AdEventArgs> OnAdLoaded;
    AdEvent<AdErrorEventArgs> OnAdFailedToLoad;
    AdEvent<AdEventArgs> OnAdOpening;
    AdEvent<AdErrorEventArgs> OnAdFailedToShow;
    /// Watched to the end: the reward the network grants for it.
    AdEvent<Reward> OnUserEarnedReward;
    AdEvent<AdEventArgs> OnAdClosed;

    /// Asks for a video; loaded or failed to load follows.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Whether a video has loaded and not yet been shown.
    virtual bool IsLoaded() const = 0;
    /// Shows the loaded video over the game: opening, then the reward if it is watched to the end,
    /// then closed; or failed to show.
    virtual void Show() = 0;
};

class AdNetworkClient {
public:
    using InitializationHandler = std::function<void(const InitializationStatus&)>;

    virtual ~AdNetworkClient() = default;

    /// The client `world` was given (World::systems().ads), or nullptr when the game runs without
    /// an ad network.
    static AdNetworkClient* Of(World& world);

    /// Starts the client; `onComplete` gets the status once it is ready. May be called again (each
    /// call completes on its own).
    virtual void Initialize(InitializationHandler onComplete) = 0;
    /// A banner of `size` (density-independent units, scaled to the screen) at `position`.
    virtual std::unique_ptr<BannerView> CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(std::string_view adUnitId) = 0;
};

}  // namespace zo

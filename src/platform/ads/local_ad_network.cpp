/*
 * Serves banners and rewarded videos from a local inventory of house ads, in place of a remote
 * network. One Core holds the shared state: the creatives' turn, the fault settings, the banner
 * list and the playing video. Banner and video objects reach it through weak pointers, so calls
 * made after the network is gone do nothing. Load results and video events go through Core's
 * channel and arrive frames later, while the overlays drawn on the platform layer drive banner
 * refreshes and the end of a video. The layer is handed references to overlays owned here, so an
 * overlay must leave the layer before it is freed.
 */
#include "platform/ads/local_ad_network.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/ad_overlays.h"
#include "platform/ads/house_ad.h"
#include "platform/core/platform_queue.h"
#include "platform/core/scene_data.h"
#include "platform/core/world.h"
#include "platform/widgets/platform_layer.h"

namespace zo {

namespace {

// Units whose id starts with this prefix are flagged as test ads on their overlays; loading and
// showing treat them like other units.
constexpr std::string_view kTestPublisher = "ca-app-pub-3940256099942544/";

// Owned by the banner's view and held weakly by Core and by callbacks, so a pending load does not
// keep a dropped banner alive.
struct BannerState {
    std::string unit;
    std::unique_ptr<BannerOverlay> overlay;
    // Goes from false to true once and never back. Callbacks test it before they touch `overlay`,
    // which is null from then on.
    bool destroyed = false;
};

}  // namespace

// Kept behind a shared pointer so that views, videos and posted steps can hold it weakly and
// notice when the network has gone. It stores plain references to the world and the layer, which
// must outlive it.
struct LocalAdNetwork::Core {
    Core(World& w, PlatformLayer& l, PlatformQueue& q, AdFaults f) : world(w), layer(l), channel(q), faults(f) {}

    World& world;
    PlatformLayer& layer;
    PlatformChannel channel;
    AdFaults faults;
    std::shared_ptr<const HouseAdInventory> inventory;
    // Counts up without being reset and is taken modulo the number of creatives. Banners and
    // videos advance the same counter, so they share one rotation.
    std::size_t nextAd = 0;
    std::function<bool(std::string_view)> keep;
    std::vector<std::weak_ptr<BannerState>> banners;
    /// The video playing, and its overlay (kept until the end of the frame it ends in).
    std::shared_ptr<RewardedAd> playing;
    std::unique_ptr<VideoOverlay> video;

    /// The next house ad in turn that the filter keeps, or nothing. A video (`anyWhenNone`) takes
    /// the next one in turn when the filter keeps none: its reward matters more than its picture.
    std::shared_ptr<const HouseAd> NextAd(bool anyWhenNone = false) {
        if (!inventory || inventory->Creatives.empty()) return nullptr;
        const std::size_t count = inventory->Creatives.size();
        // Rejected creatives use up their turn too. With 3 creatives and nextAd at 4, the indices
        // tried are 1, 2, 0.
        for (std::size_t tried = 0; tried < count; ++tried) {
            const auto& ad = inventory->Creatives[nextAd++ % count];
            if (ad && Keeps(*ad)) return ad;
        }
        // A full round of rejections brings the turn back to where it began: after 4, 5 and 6 were
        // tried, 7 % 3 is 1 again, so a video gets the creative that was due first.
        return anyWhenNone ? inventory->Creatives[nextAd++ % count] : nullptr;
    }
    bool Keeps(const HouseAd& ad) const { return !keep || keep(ad.assetName); }
    bool AnyToShow() const {
        if (!inventory) return false;
        return std::any_of(inventory->Creatives.begin(), inventory->Creatives.end(),
                           [&](const auto& ad) { return ad && Keeps(*ad); });
    }
    /// Why a load fails now, or empty when it fills.
    std::string LoadFailure(bool video = false) const {
        // The network error wins when both load faults are set. The filter can only fail a
        // banner's load, since a video falls back to a creative the filter rejects.
        if (faults.loadFail) return "Network error: the ad request could not reach the ad network";
        if (faults.noFill || !inventory || inventory->Creatives.empty() || (!video && !AnyToShow()))
            return "No fill: the ad network has no ad for this unit now";
        return {};
    }
    /// Tells the screen which strips the banners shown cover.
    void RefreshBars() {
        // Starting from zero clears a strip once its last banner has gone.
        float top = 0.0f, bottom = 0.0f;
        const float height = static_cast<float>(world.screen().height);
        // Views that were dropped leave expired entries behind; they are swept here, as nothing
        // else removes them.
        std::erase_if(banners, [](const std::weak_ptr<BannerState>& b) { return b.expired(); });
        for (const auto& weak : banners) {
            const auto banner = weak.lock();
            if (!banner || banner->destroyed || !banner->overlay || !banner->overlay->Showing()) continue;
            const Rect r = banner->overlay->rect();
            switch (banner->overlay->position()) {
                case AdPosition::Top:
                case AdPosition::TopLeft:
                case AdPosition::TopRight:
                    // Measured from the screen's edge, so a gap between edge and banner counts as
                    // covered. Several banners at one edge give the deepest reach, not the sum.
                    top = std::max(top, r.y + r.height);
                    break;
                case AdPosition::Bottom:
                case AdPosition::BottomLeft:
                case AdPosition::BottomRight:
                    // On a 960 pixel high screen, a banner 75 pixels high that starts at y = 885
                    // covers 960 - 885 = 75.
                    bottom = std::max(bottom, height - r.y);
                    break;
                // A centred banner touches neither edge and reserves no strip.
                case AdPosition::Center:
                    break;
            }
        }
        world.screen().coveredTop = top;
        world.screen().coveredBottom = bottom;
    }
};

namespace {

using Core = LocalAdNetwork::Core;

class LocalBannerView final : public BannerView {
public:
    LocalBannerView(const std::shared_ptr<Core>& core, std::string unit, AdSize size, AdPosition position)
        : _core(core), _state(std::make_shared<BannerState>()) {
        _state->unit = std::move(unit);
        const std::weak_ptr<Core> weakCore = core;
        const std::weak_ptr<BannerState> weakState = _state;
        // The callback holds weak pointers because the state owns the overlay and the overlay owns
        // the callback: a shared pointer to the state would be a cycle that never frees. When the
        // filter keeps no creative, NextAd gives nothing and the current ad stays up until a later
        // step finds one.
        _state->overlay = std::make_unique<BannerOverlay>(core->world.screen(), size, position, [weakCore, weakState] {
            const auto c = weakCore.lock();
            const auto banner = weakState.lock();
            if (!c || !banner || banner->destroyed) return;
            // A banner turns to the next house ad now and then, as a network's banners refresh.
            if (banner->overlay->Showing() && c->inventory &&
                banner->overlay->shownFor() >= c->inventory->BannerRefreshSeconds)
                if (auto ad = c->NextAd())
                    banner->overlay->Show(std::move(ad), LocalAdNetwork::IsTestUnit(banner->unit));
            // Run in every step, not just after a new ad, because the banner's place follows the
            // screen, which may change.
            c->RefreshBars();
        });
        // Under every other overlay: the game-services views and the video cover a banner.
        core->layer.AddBelow(*_state->overlay);
        core->banners.push_back(_state);
    }
    ~LocalBannerView() override { Destroy(); }

    // The request's contents are not looked at. The outcome is decided when the posted step runs,
    // so the filter in force at that moment counts.
    void LoadAd(const AdRequest&) override {
        const auto core = _core.lock();
        if (!core || _state->destroyed) return;
        const std::weak_ptr<Core> weakCore = core;
        const std::weak_ptr<BannerState> weakState = _state;
        core->channel.Post(
            [weakCore, weakState] {
                const auto c = weakCore.lock();
                const auto banner = weakState.lock();
                if (!c || !banner || banner->destroyed) return;
                // A failed load leaves the banner as it was: nothing at first, the last ad later.
                if (!c->LoadFailure().empty()) return;
                // LoadFailure has just found a creative that the filter keeps, so NextAd has one
                // to return.
                banner->overlay->Show(c->NextAd(), LocalAdNetwork::IsTestUnit(banner->unit));
                c->RefreshBars();
            },
            core->faults.latency);
    }

    // May be called repeatedly; the destructor calls it again after an explicit call. The flag is
    // set first, then the overlay leaves the layer before it is freed, and the strips are
    // recomputed last, without this banner. If the network has already gone, its destructor took
    // the overlay off the layer and only the freeing remains.
    void Destroy() override {
        if (_state->destroyed) return;
        _state->destroyed = true;
        if (const auto core = _core.lock()) {
            core->layer.Remove(*_state->overlay);
            _state->overlay.reset();
            core->RefreshBars();
        }
        _state->overlay.reset();
    }

private:
    std::weak_ptr<Core> _core;
    std::shared_ptr<BannerState> _state;
};

class LocalRewardedAd final : public RewardedAd, public std::enable_shared_from_this<LocalRewardedAd> {
public:
    LocalRewardedAd(const std::shared_ptr<Core>& core, std::string unit) : _core(core), _unit(std::move(unit)) {}

    void LoadAd(const AdRequest&) override {
        const auto core = _core.lock();
        // A load is ignored while one is pending or the video plays. From any other state it
        // starts afresh, and a video already loaded stops being loaded until the new result
        // arrives.
        if (!core || _state == State::Loading || _state == State::Showing) return;
        _state = State::Loading;
        Later_(*core, [](LocalRewardedAd& ad, Core& c) {
            if (ad._state != State::Loading) return;
            if (std::string why = c.LoadFailure(/*video=*/true); !why.empty()) {
                ad._state = State::Failed;
                ad.OnAdFailedToLoad.Raise(ad, {std::move(why)});
                return;
            }
            // State and creative are set before the event goes out, so a handler may call Show
            // straight away.
            ad._state = State::Loaded;
            ad._ad = c.NextAd(/*anyWhenNone=*/true);
            ad.OnAdLoaded.Raise(ad, {});
        });
    }

    bool IsLoaded() const override { return _state == State::Loaded; }

    // A refusal is also reported later through OnAdFailedToShow, never inside this call. Asking
    // too early changes nothing: a video still loading goes on loading.
    void Show() override {
        const auto core = _core.lock();
        if (!core) return;
        std::string why;
        if (_state != State::Loaded)
            why = "Not ready: the video has not loaded";
        else if (core->video && core->video->Showing())
            why = "Not ready: another video is showing";
        else if (core->faults.showFail)
            why = "Show failed: the video could not be played";
        if (!why.empty()) {
            // A video that could not be shown is used up: the next one needs a new load.
            if (_state == State::Loaded) _state = State::Used;
            Later_(*core, [why](LocalRewardedAd& ad, Core&) { ad.OnAdFailedToShow.Raise(ad, {why}); });
            return;
        }
        _state = State::Showing;
        Play_(core);
        Later_(*core, [](LocalRewardedAd& ad, Core&) { ad.OnAdOpening.Raise(ad, {}); });
    }

private:
    enum class State { New, Loading, Loaded, Failed, Showing, Used };

    /// Runs `step` on this video `latency` frames from now, if the network and the video are both
    /// still there then.
    template <class F>
    void Later_(Core& core, F step) {
        // Held weakly, so a video that its owners drop before the result arrives raises no event.
        const std::weak_ptr<LocalRewardedAd> self = weak_from_this();
        const std::weak_ptr<Core> weakCore = _core;
        core.channel.Post(
            [self, weakCore, step] {
                const auto ad = self.lock();
                const auto c = weakCore.lock();
                if (ad && c) step(*ad, *c);
            },
            core.faults.latency);
    }

    void Play_(const std::shared_ptr<Core>& core) {
        const bool testAd = LocalAdNetwork::IsTestUnit(_unit);
        const float seconds = core->inventory ? core->inventory->VideoSeconds : 10.0f;
        const std::weak_ptr<Core> weakCore = core;
        // Show refuses while a video is showing, so an overlay found here has ended and only
        // awaits its removal. It must leave the layer before the assignment below frees it.
        if (core->video) core->layer.Remove(*core->video);
        core->video =
            std::make_unique<VideoOverlay>(core->world.screen(), _ad, testAd, seconds, [weakCore](bool earned) {
                if (const auto c = weakCore.lock()) End_(*c, earned);
            });
        // This shared pointer keeps the video alive while it plays, even if the game drops its
        // own. It requires the object to be owned by a shared_ptr, as CreateRewardedAd arranges.
        core->playing = shared_from_this();
        core->layer.Add(*core->video);
    }

    /// The video ended (inside the overlay's own step): its events go out, and the overlay leaves
    /// the layer at the end of the frame, once nothing is running inside it any more.
    static void End_(Core& core, bool earned) {
        // Moving the pointer out empties `playing`, so a second call for the same video stops at
        // the next line. The cast holds because Play_ alone sets `playing`.
        auto ad = std::static_pointer_cast<LocalRewardedAd>(std::move(core.playing));
        if (!ad) return;
        ad->_state = State::Used;
        const float amount = core.inventory ? core.inventory->RewardAmount : 1.0f;
        const std::string type = core.inventory ? core.inventory->RewardType : "Reward";
        // The video is kept until its last event is out, whoever else lets go of it.
        if (earned)
            core.channel.Post(
                [ad, amount, type] {
                    ad->OnUserEarnedReward.Raise(*ad, {type, static_cast<double>(amount)});
                },
                core.faults.latency);
        core.channel.Post([ad] { ad->OnAdClosed.Raise(*ad, {}); }, core.faults.latency);
        const std::weak_ptr<Core> weakCore = ad->_core;
        core.channel.Post(
            [weakCore] {
                const auto c = weakCore.lock();
                // A new video may have started since this step was posted; its overlay is showing
                // and must stay.
                if (!c || !c->video || c->video->Showing()) return;
                c->layer.Remove(*c->video);
                c->video.reset();
            },
            1);
    }

    std::weak_ptr<Core> _core;
    std::string _unit;
    State _state = State::New;
    std::shared_ptr<const HouseAd> _ad;
};

}  // namespace

// Throws SceneDataError when the "house_ads" inventory cannot be read, so a constructed network
// has one.
LocalAdNetwork::LocalAdNetwork(World& world, PlatformLayer& layer, PlatformQueue& queue, AdFaults faults)
    : _core(std::make_shared<Core>(world, layer, queue, faults)) {
    std::string error;
    auto inventory = world.assets().Get(world, HouseAdInventory::StaticAssetType(), "house_ads", error);
    if (!inventory) throw SceneDataError(error);
    _core->inventory = std::static_pointer_cast<const HouseAdInventory>(std::move(inventory));
}

// Views may outlive the network and still own their overlays, so these are taken off the layer
// here, while Core can still reach it.
LocalAdNetwork::~LocalAdNetwork() {
    Core& core = *_core;
    for (const auto& weak : core.banners)
        if (const auto banner = weak.lock(); banner && banner->overlay) core.layer.Remove(*banner->overlay);
    if (core.video) core.layer.Remove(*core.video);
}

// Applies from the next pick on; a banner already up keeps its ad until it refreshes or reloads.
// An empty function keeps every creative.
void LocalAdNetwork::SetCreativeFilter(std::function<bool(std::string_view creative)> keep) {
    _core->keep = std::move(keep);
}

bool LocalAdNetwork::IsTestUnit(std::string_view adUnitId) { return adUnitId.starts_with(kTestPublisher); }

// Reports ready even when load faults are set, and counts the whole inventory whatever the filter:
// 1 gives "1 house ad", 4 gives "4 house ads".
void LocalAdNetwork::Initialize(InitializationHandler onComplete) {
    InitializationStatus status;
    const std::size_t ads = _core->inventory ? _core->inventory->Creatives.size() : 0;
    status.adapters.push_back({"LocalAdNetwork", true, std::to_string(ads) + (ads == 1 ? " house ad" : " house ads")});
    _core->channel.Post(
        [onComplete = std::move(onComplete), status] {
            if (onComplete) onComplete(status);
        },
        _core->faults.latency);
}

std::unique_ptr<BannerView> LocalAdNetwork::CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) {
    return std::make_unique<LocalBannerView>(_core, std::string(adUnitId), size, position);
}

std::shared_ptr<RewardedAd> LocalAdNetwork::CreateRewardedAd(std::string_view adUnitId) {
    return std::make_shared<LocalRewardedAd>(_core, std::string(adUnitId));
}

std::size_t LocalAdNetwork::BannersShowing() const {
    std::size_t n = 0;
    for (const auto& weak : _core->banners)
        if (const auto b = weak.lock(); b && !b->destroyed && b->overlay && b->overlay->Showing()) ++n;
    return n;
}

// False as soon as the video ends, although its overlay stays allocated until the posted removal.
bool LocalAdNetwork::VideoShowing() const { return _core->video && _core->video->Showing(); }

}  // namespace zo

#pragma once
/// What the local ad network shows on the platform layer: a banner (a bar at an edge of the safe
/// area; it takes no input) and the rewarded video (full screen and modal, with its countdown and
/// a close button).
#include <functional>
#include <memory>

#include "platform/ads/ad_types.h"
#include "platform/widgets/platform_layer.h"

namespace zo {

class HouseAd;
struct ScreenInfo;

/// Where a banner of `size` at `position` lies on `screen` (play-field pixels, top-left origin):
/// the size in density-independent units scaled to the screen (a 540 x 960 screen counts 1.5
/// pixels per unit), anchored inside the safe area.
Rect BannerRect(const ScreenInfo& screen, AdSize size, AdPosition position);

class BannerOverlay final : public PlatformOverlay {
public:
    /// A banner on `screen` (which must outlive it); `onStep` runs in every Step, after the banner
    /// has placed itself.
    BannerOverlay(const ScreenInfo& screen, AdSize size, AdPosition position, std::function<void()> onStep)
        : _screen(screen), _size(size), _position(position), _onStep(std::move(onStep)) {
        Place_();
    }

    /// Starts showing `ad` (a load succeeded); a shown banner turns to `ad` at once.
    void Show(std::shared_ptr<const HouseAd> ad, bool testAd);
    /// Where the banner lies now (placed in every Step: the screen may change).
    Rect rect() const { return _rect; }
    AdPosition position() const { return _position; }
    /// Real seconds the current creative has been shown.
    float shownFor() const { return _shownFor; }

    bool Showing() const override { return _ad != nullptr; }
    bool Modal() const override { return false; }
    void Step(float realSeconds) override;
    void Draw(const OverlayFrame& frame) override;

private:
    void Place_() { _rect = BannerRect(_screen, _size, _position); }

    const ScreenInfo& _screen;
    AdSize _size;
    AdPosition _position;
    std::function<void()> _onStep;
    std::shared_ptr<const HouseAd> _ad;
    bool _testAd = false;
    Rect _rect{};
    float _shownFor = 0.0f;
    double _clock = 0.0;
};

/// The rewarded video. It plays for its duration in real time; watched to the end it reports
/// `earned` true, closed before (its close button, Escape, the pad's B) false. Either way it is
/// then no longer showing.
class VideoOverlay final : public PlatformOverlay {
public:
    /// The name of the close button (scripted clicks).
    static constexpr std::string_view kCloseButton = "ad_video_close_button";

    using EndHandler = std::function<void(bool earned)>;
    /// A video of `seconds` on `screen` (which must outlive it).
    VideoOverlay(const ScreenInfo& screen, std::shared_ptr<const HouseAd> ad, bool testAd, float seconds,
                 EndHandler onEnd);

    /// Real seconds played, and the video's length.
    float played() const { return _played; }
    float duration() const { return _duration; }
    /// Whole seconds left before the reward, as the countdown shows them.
    int SecondsLeft() const;

    bool Showing() const override { return _showing; }
    void Step(float realSeconds) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    void OnBack() override { End_(false); }

private:
    void End_(bool earned);
    /// Lays the close button out on the screen (Step and Draw, so that it is there for clicks on
    /// frames that are not drawn).
    void Layout_(float scale, float width, float safeTop);

    const ScreenInfo& _screen;
    std::shared_ptr<const HouseAd> _ad;
    bool _testAd;
    float _duration;
    float _played = 0.0f;
    bool _showing = true;
    EndHandler _onEnd;
};

}  // namespace zo

/*
 * Places and runs the two overlays that show house ads, and hands their drawing to the ad art
 * functions. Time enters through Step: the banner re-places itself and then runs its callback,
 * while the video lays out its close button, adds up the time played and ends itself. Positions
 * come from the safe area and one screen scale, so a changed screen is picked up at the next Step.
 * Both overlays hold the screen by reference.
 */
#include "platform/ads/ad_overlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/house_ad.h"
#include "platform/ads/house_ad_art.h"
#include "platform/core/safe_area_insets.h"
#include "platform/core/world.h"
#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"

namespace zo {

namespace {

/// Pixels per unit of the 540 x 960 screen the overlays are designed on, as the layer scales.
float ScreenScale(const ScreenInfo& screen) {
    // The smaller ratio wins, so the design fits both ways: 1080 x 2400 gives min(2, 2.5) = 2.
    return std::min(static_cast<float>(screen.width) / 540.0f, static_cast<float>(screen.height) / 960.0f);
}

/// Density-independent units per reference pixel: a 540-pixel-wide phone is 360 units wide.
constexpr float kPixelsPerUnit = 1.5f;

}  // namespace

// On a 540 x 960 screen that is all safe area, 320 x 50 units become 480 x 75 pixels; Bottom then
// puts the corner at x = 30, y = 885.
Rect BannerRect(const ScreenInfo& screen, AdSize size, AdPosition position) {
    const Rect safe = SafeAreaTopLeft(screen);
    const float k = kPixelsPerUnit * ScreenScale(screen);
    // Width and height are limited separately, so an oversized banner loses its proportions but
    // stays inside the safe area.
    const float w = std::min(static_cast<float>(size.width) * k, safe.width);
    const float h = std::min(static_cast<float>(size.height) * k, safe.height);
    const float left = safe.x, centre = safe.x + (safe.width - w) * 0.5f, right = safe.x + safe.width - w;
    const float top = safe.y, middle = safe.y + (safe.height - h) * 0.5f, bottom = safe.y + safe.height - h;
    switch (position) {
        case AdPosition::Top:
            return {centre, top, w, h};
        case AdPosition::TopLeft:
            return {left, top, w, h};
        case AdPosition::TopRight:
            return {right, top, w, h};
        case AdPosition::BottomLeft:
            return {left, bottom, w, h};
        case AdPosition::BottomRight:
            return {right, bottom, w, h};
        case AdPosition::Center:
            return {centre, middle, w, h};
        // Bottom shares the final return with values outside the enum.
        case AdPosition::Bottom:
            break;
    }
    return {centre, bottom, w, h};
}

// The timer restarts with each creative, so a refresh counts from this call. A null `ad` hides the
// banner.
void BannerOverlay::Show(std::shared_ptr<const HouseAd> ad, bool testAd) {
    _ad = std::move(ad);
    _testAd = testAd;
    _shownFor = 0.0f;
}

void BannerOverlay::Step(float realSeconds) {
    // The animation clock runs on without an ad and across changes of ad, so the card's motion
    // does not jump; `_shownFor` counts just the time with an ad.
    _clock += realSeconds;
    if (_ad) _shownFor += realSeconds;
    // Placed before the callback, which reads rect().
    Place_();
    if (_onStep) _onStep();
}

void BannerOverlay::Draw(const OverlayFrame& frame) {
    if (_ad) DrawBannerCard(frame, _rect, *_ad, _testAd, _clock);
}

VideoOverlay::VideoOverlay(const ScreenInfo& screen, std::shared_ptr<const HouseAd> ad, bool testAd, float seconds,
                           EndHandler onEnd)
    : _screen(screen),
      _ad(std::move(ad)),
      _testAd(testAd),
      _duration(std::max(0.0f, seconds)),
      _onEnd(std::move(onEnd)) {
    // Gives the close button its place before the first Step.
    Layout_(ScreenScale(_screen), static_cast<float>(_screen.width), SafeAreaTopLeft(_screen).y);
}

// Rounds up: 9.2 s played of 10 still shows 1, and 0 appears when the time is used up.
int VideoOverlay::SecondsLeft() const { return static_cast<int>(std::ceil(std::max(0.0f, _duration - _played))); }

void VideoOverlay::Step(float realSeconds) {
    if (!_showing) return;
    const Rect safe = SafeAreaTopLeft(_screen);
    Layout_(ScreenScale(_screen), static_cast<float>(_screen.width), safe.y);
    _played += realSeconds;
    // The small tolerance absorbs rounding in the summed frame times. A duration of 0 ends at the
    // first Step.
    if (_played + 1e-4f >= _duration) End_(true);
}

void VideoOverlay::OnButton(std::string_view name) {
    if (name == kCloseButton) End_(false);
}

void VideoOverlay::End_(bool earned) {
    // The flag drops before the handler runs, so the end is reported once and the handler already
    // sees Showing() as false.
    if (!_showing) return;
    _showing = false;
    if (_onEnd) _onEnd(earned);
}

void VideoOverlay::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const Rect f = frame.field;
    // The safe area's top edge in play-field pixels (the layer gives it from the lower-left corner).
    const float safeTop = f.height - (frame.safeArea.y + frame.safeArea.height);
    // `field` is in target pixels already; the bar below is measured from the field's own corner
    // and needs ToTarget.
    frame.draw.FillRect(f, Rgba8{0, 0, 0, 255});
    if (_ad) DrawVideoScene(frame, *_ad, _played, _duration);

    // The top bar: the network's badge and the countdown, the close button on the right.
    const float barHeight = 64.0f * s;
    frame.draw.FillRect(frame.ToTarget(Rect{0.0f, safeTop, f.width, barHeight}), Rgba8{0, 0, 0, 120});
    DrawAdBadge(frame, frame.ToTarget(Vec2{16.0f * s, safeTop + 22.0f * s}), 20.0f * s);
    if (frame.text) {
        TextStyle style;
        style.size = std::round(22.0f * s);
        style.weight = FontWeight::Bold;
        style.verticalAlign = TextVerticalAlign::Middle;
        style.outline = static_cast<std::int32_t>(std::round(1.5f * s));
        const std::string countdown = "Reward in " + std::to_string(SecondsLeft()) + " s";
        DrawOverlayText(frame, countdown, {58.0f * s, safeTop + barHeight * 0.5f}, style);
    }
    if (_testAd) DrawTestAdLabel(frame, frame.ToTarget(Vec2{f.width * 0.5f, safeTop + 72.0f * s}), 24.0f * s);

    // Repeated with the frame's own scale and width, so the button is drawn where this frame puts
    // it.
    Layout_(s, f.width, safeTop);
    DrawOverlayButton(frame, _buttons.back(), "", OverlayButtonStyle::Close);
}

void VideoOverlay::Layout_(float scale, float width, float safeTop) {
    const float size = 44.0f * scale;
    // Created once and then just moved, so `_buttons` keeps a single entry.
    if (_buttons.empty()) _buttons.push_back({std::string(kCloseButton), {}});
    _buttons[0].rect = {width - size - 14.0f * scale, safeTop + 10.0f * scale, size, size};
}

}  // namespace zo

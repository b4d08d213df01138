/*
 * Paints the banner card and the video scene from a house ad's texts, colours and sprite, back to
 * front, so the order of the calls decides what covers what. Nothing is remembered between frames:
 * motion is computed from the seconds passed in, and the same time gives the same picture. The
 * banner measures everything by its own height, the video by the frame's scale and field. Both
 * share the gradient, sprite and text helpers.
 */
#include "platform/ads/house_ad_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ads/house_ad.h"
#include "platform/render/color8.h"
#include "platform/render/draw2d.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_renderer.h"
#include "platform/widgets/platform_layer.h"

namespace zo {

namespace {

constexpr Rgba8 kBadgeYellow{245, 197, 24, 255};
constexpr Rgba8 kInk{16, 18, 28, 255};

Rgba8 WithAlpha(Rgba8 c, std::uint8_t a) { return {c.r, c.g, c.b, a}; }

/// A rectangle shaded from `top` to `bottom` (target pixels).
void FillGradient(Draw2D& draw, Rect r, Rgba8 top, Rgba8 bottom) {
    // Two triangles share the diagonal from corner 0 to corner 2; the colours belong to the
    // corners and blend between them.
    const Vec2 points[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
    const Rgba8 colors[] = {top, top, bottom, bottom};
    draw.FillTriangles(points, indices, colors);
}

/// `sprite` fitted into a square of `size` pixels about `center` (target pixels), turned by
/// `degrees`.
void DrawSprite(Draw2D& draw, const SpriteShape& sprite, Vec2 center, float size, float degrees, Rgba8 tint) {
    const Rect b = sprite.Bounds();
    // Empty bounds would make the scale below divide by zero.
    if (b.width <= 0.0f || b.height <= 0.0f) return;
    // The longer side sets the scale: bounds of 200 x 100 at size 86 give k = 0.43 and a picture
    // of 86 x 43.
    const float k = size / std::max(b.width, b.height);
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a) * k, s = std::sin(a) * k;
    // The translation below carries this midpoint onto `center`, so the sprite's own origin does
    // not matter. Positive degrees turn it counter-clockwise on the screen.
    const Vec2 mid{b.x + b.width * 0.5f, b.y + b.height * 0.5f};
    // Sprite units have y up; pixels have y down.
    const Affine2 toPixel{c, -s, -s, -c, center.x - (c * mid.x - s * mid.y), center.y - (-s * mid.x - c * mid.y)};
    sprite.Draw(draw, toPixel, tint);
}

void Text(const OverlayFrame& frame, std::string_view text, Vec2 at, float size, bool bold, TextAlign align,
          Color color, float outline = 0.0f) {
    // Without a text renderer the card is still drawn, just without its copy.
    if (!frame.text || text.empty()) return;
    TextStyle style;
    // Whole pixel sizes, and at least 1 however small the card gets.
    style.size = std::max(1.0f, std::round(size));
    style.weight = bold ? FontWeight::Bold : FontWeight::Regular;
    style.align = align;
    style.verticalAlign = TextVerticalAlign::Middle;
    style.color = color;
    style.outline = static_cast<std::int32_t>(std::round(outline));
    frame.text->Draw(text, at, style);
}

/// A hash of `i` in 0..1, for the star streaks' fixed places.
float Hash01(std::uint32_t i) {
    // Shifts and wrapping unsigned multiplications spread neighbouring inputs apart, so the result
    // is the same on each frame and no random state is needed.
    i ^= i >> 16;
    i *= 0x7feb352dU;
    i ^= i >> 15;
    i *= 0x846ca68bU;
    i ^= i >> 16;
    // 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(i & 0xffffffU) / static_cast<float>(0x1000000U);
}

}  // namespace

void DrawAdBadge(const OverlayFrame& frame, Vec2 topLeft, float height) {
    const Rect r{topLeft.x, topLeft.y, height * 1.7f, height};
    frame.draw.FillRoundedRect(r, height * 0.25f, kBadgeYellow);
    Text(frame, "Ad", {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, height * 0.72f, true, TextAlign::Center,
         ToColor(kInk));
}

void DrawTestAdLabel(const OverlayFrame& frame, Vec2 topCenter, float height) {
    const float width = height * 4.4f;
    const Rect r{topCenter.x - width * 0.5f, topCenter.y, width, height};
    frame.draw.FillRoundedRect(r, height * 0.5f, Rgba8{255, 255, 255, 235});
    Text(frame, "Test Ad", {topCenter.x, r.y + height * 0.5f}, height * 0.68f, true, TextAlign::Center, ToColor(kInk));
}

void DrawBannerCard(const OverlayFrame& frame, Rect rect, const HouseAd& ad, bool testAd, double seconds) {
    Draw2D& draw = frame.draw;
    const Rect r = frame.ToTarget(rect);
    // The unit for all that follows: a card 75 pixels high gets corners of 12 pixels.
    const float h = r.height;
    const Rgba8 accent = ToRgba8(ad.Accent);
    const float radius = h * 0.16f;
    // The rim is a larger card underneath; the body drawn next leaves 3% of the height showing
    // around it.
    draw.FillRoundedRect({r.x - h * 0.03f, r.y - h * 0.03f, r.width + h * 0.06f, r.height + h * 0.06f},
                         radius + h * 0.03f, WithAlpha(accent, 210));
    draw.FillRoundedRect(r, radius, ToRgba8(ad.BackgroundBottom));
    // Inset by the corner radius, so the gradient's square corners stay off the rounded ones. It
    // reaches the bottom colour at 70% of the height and merges there with the body.
    FillGradient(draw, {r.x + radius, r.y, r.width - 2 * radius, h * 0.7f}, ToRgba8(ad.BackgroundTop),
                 ToRgba8(ad.BackgroundBottom));

    // The ship, bobbing gently in its glow.
    const float bob = static_cast<float>(std::sin(seconds * 2.2)) * h * 0.03f;
    const Vec2 shipAt{r.x + h * 0.62f, r.y + h * 0.5f + bob};
    draw.DrawDot(shipAt, h * 1.15f, WithAlpha(accent, 120));
    if (ad.Sprite) DrawSprite(draw, *ad.Sprite, shipAt, h * 0.86f, 0.0f, {255, 255, 255, 255});

    // Clear of the ship, whose square of 0.86 h about 0.62 h ends at 1.05 h.
    const float textX = r.x + h * 1.28f;
    Text(frame, ad.Headline, {textX, r.y + h * 0.34f}, h * 0.3f, true, TextAlign::Left, Color::White(), h * 0.02f);
    Text(frame, ad.Tagline, {textX, r.y + h * 0.68f}, h * 0.2f, false, TextAlign::Left, {1, 1, 1, 0.82f});

    // The call to action, breathing a little.
    const float pulse = 1.0f + 0.04f * static_cast<float>(std::sin(seconds * 3.1));
    const float cw = h * 1.3f * pulse, ch = h * 0.5f * pulse;
    // The button breathes about the centre of a fixed slot 1.3 h wide that ends 0.18 h from the
    // right edge. With h = 100 and a pulse of 1.04 it is 135.2 wide and starts 2.6 further left.
    const Rect cta{r.x + r.width - h * 0.18f - h * 1.3f + (h * 1.3f - cw) * 0.5f, r.y + (h - ch) * 0.5f, cw, ch};
    draw.FillRoundedRect(cta, ch * 0.5f, accent);
    Text(frame, ad.CallToAction, {cta.x + cta.width * 0.5f, cta.y + cta.height * 0.5f}, h * 0.22f, true,
         TextAlign::Center, ToColor(kInk));

    // Drawn after the ship, so the glow and sprite cannot cover the badge.
    DrawAdBadge(frame, {r.x + h * 0.06f, r.y + h * 0.06f}, h * 0.2f);
    // A tab on the card's top edge, clear of the copy.
    if (testAd) DrawTestAdLabel(frame, {r.x + r.width * 0.5f, r.y - h * 0.12f}, h * 0.24f);
}

void DrawVideoScene(const OverlayFrame& frame, const HouseAd& ad, float seconds, float duration) {
    Draw2D& draw = frame.draw;
    const Rect f = frame.field;
    const float s = frame.scale;
    const Rgba8 accent = ToRgba8(ad.Accent);
    FillGradient(draw, f, ToRgba8(ad.BackgroundTop), ToRgba8(ad.BackgroundBottom));

    // Stars rushing past: the ship flies forward.
    for (std::uint32_t i = 0; i < 48; ++i) {
        // Each streak takes three hash inputs of its own, for x, speed and start height. Speeds
        // run from about 0.19 to 0.74 field heights a second.
        const float speed = (0.35f + Hash01(i * 3 + 1)) * f.height * 0.55f;
        // The remainder brings a streak that has left the bottom back in at the top.
        const float y = std::fmod(Hash01(i * 3 + 2) * f.height + seconds * speed, f.height);
        const float x = f.x + Hash01(i * 3) * f.width;
        // As long as the way covered in 0.06 s, so faster streaks are longer.
        const float length = speed * 0.06f;
        const Vec2 line[] = {{x, f.y + y - length}, {x, f.y + y}};
        draw.StrokePolyline(line, false, std::max(1.0f, 2.0f * s), Rgba8{255, 255, 255, 70}, BlendMode::Additive);
    }

    // The ship grows in, then sways; its engine glow flickers.
    const float grow = std::min(1.0f, seconds / 0.8f);
    // Fast at first, then settling: at 0.4 s `grow` is 0.5 and the ship already has 0.875 of its
    // size.
    const float eased = 1.0f - (1.0f - grow) * (1.0f - grow) * (1.0f - grow);
    const float sway = std::sin(seconds * 1.6f);
    const Vec2 shipAt{f.x + f.width * 0.5f + sway * 40.0f * s,
                      f.y + f.height * 0.4f + std::sin(seconds * 2.3f) * 10.0f * s};
    const float size = 300.0f * s * eased;
    const float flicker = 0.85f + 0.15f * std::sin(seconds * 31.0f);
    // `flicker` swings between 0.7 and 1, which keeps the alpha between 77 and 110.
    draw.DrawDot(shipAt, size * 1.5f, WithAlpha(accent, static_cast<std::uint8_t>(110 * flicker)));
    // The turn is opposite in sign to the sway, so the ship leans towards the side it moves out
    // to.
    if (ad.Sprite && size > 1.0f) DrawSprite(draw, *ad.Sprite, shipAt, size, -sway * 8.0f, {255, 255, 255, 255});

    // The copy fades in under the ship, then the call to action.
    auto fade = [&](float from) { return std::clamp((seconds - from) / 0.6f, 0.0f, 1.0f); };
    const float cx = f.x + f.width * 0.5f;
    // Each fade lasts 0.6 s: the headline is full at 1.2 s, just as the tagline starts, and the
    // button runs from 2.0 to 2.6 s.
    const float a1 = fade(0.6f), a2 = fade(1.2f), a3 = fade(2.0f);
    Text(frame, ad.Headline, {cx, f.y + f.height * 0.64f}, 50.0f * s, true, TextAlign::Center, {1, 1, 1, a1}, 3.0f * s);
    Text(frame, ad.Tagline, {cx, f.y + f.height * 0.7f}, 24.0f * s, false, TextAlign::Center, {1, 1, 1, 0.9f * a2});
    if (a3 > 0.0f) {
        const float pulse = 1.0f + 0.035f * std::sin(seconds * 3.0f);
        const float w = 300.0f * s * pulse, h = 64.0f * s * pulse;
        const Rect cta{cx - w * 0.5f, f.y + f.height * 0.78f - h * 0.5f, w, h};
        draw.FillRoundedRect(cta, h * 0.5f, WithAlpha(accent, static_cast<std::uint8_t>(255 * a3)));
        Text(frame, ad.CallToAction + " IN THE HANGAR", {cx, cta.y + h * 0.5f}, 22.0f * s, true, TextAlign::Center,
             ToColor(kInk).WithAlpha(a3));
    }

    // How far the video has played, along the bottom of the safe area.
    const float progress = duration > 0.0f ? std::clamp(seconds / duration, 0.0f, 1.0f) : 1.0f;
    // `safeArea.y` counts up from the lower edge, so it is the height of the strip to stay above.
    const float safeBottom = f.y + f.height - frame.safeArea.y;
    const Rect track{f.x, safeBottom - 6.0f * s, f.width, 6.0f * s};
    draw.FillRect(track, Rgba8{255, 255, 255, 50});
    // At 4 s of 10 the bar covers 0.4 of the width; a duration of 0 counts as fully played.
    draw.FillRect({track.x, track.y, track.width * progress, track.height}, accent);
}

}  // namespace zo

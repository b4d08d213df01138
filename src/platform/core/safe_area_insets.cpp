/*
 * Turns edge insets into safe-area rectangles and back, using pure functions that share no state.
 * Inputs are cleaned before use: an inset that is negative or NaN becomes 0, and so does a
 * negative screen size. Rectangles have their origin at the lower left, except the field passed to
 * FieldInsetsFromWindow and the result of SafeAreaTopLeft, which count y from the top.
 */
#include "platform/core/safe_area_insets.h"

#include <algorithm>

#include "platform/core/world.h"

namespace zo {

namespace {
float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }  // NaN fails the test and gives 0
}  // namespace

Rect SafeAreaFromInsets(std::int32_t width, std::int32_t height, SafeAreaInsets insets) {
    const float w = static_cast<float>(std::max(0, width)), h = static_cast<float>(std::max(0, height));
    const float left = std::min(NonNegative(insets.left), w);
    // The right inset gets only what the left one leaves: with w = 100, left = 70 and right = 50,
    // right becomes 30 and the width 0.
    const float right = std::min(NonNegative(insets.right), w - left);
    const float top = std::min(NonNegative(insets.top), h);
    const float bottom = std::min(NonNegative(insets.bottom), h - top);
    return {left, bottom, w - left - right, h - top - bottom};
}

SafeAreaInsets FieldInsetsFromWindow(SafeAreaInsets windowInsets, Rect field, float windowWidth, float windowHeight) {
    // A field at x = 40 under a left inset of 60 keeps 20; an inset of 30 ends inside the bar and
    // gives 0.
    return {NonNegative(NonNegative(windowInsets.left) - field.x), NonNegative(NonNegative(windowInsets.top) - field.y),
            NonNegative(NonNegative(windowInsets.right) - (windowWidth - field.x - field.width)),
            NonNegative(NonNegative(windowInsets.bottom) - (windowHeight - field.y - field.height))};
}

SafeAreaInsets LargerInsets(SafeAreaInsets a, SafeAreaInsets b) {
    return {std::max(NonNegative(a.left), NonNegative(b.left)), std::max(NonNegative(a.top), NonNegative(b.top)),
            std::max(NonNegative(a.right), NonNegative(b.right)),
            std::max(NonNegative(a.bottom), NonNegative(b.bottom))};
}

Rect ScreenSafeArea(const ScreenInfo& screen) {
    const float w = static_cast<float>(std::max(0, screen.width)), h = static_cast<float>(std::max(0, screen.height));
    const Rect& a = screen.safeArea;
    const float x0 = Clamp(a.x, 0.0f, w), y0 = Clamp(a.y, 0.0f, h);
    // The lower bound is x0, not 0, so a negative width gives an empty area.
    const float x1 = Clamp(a.x + a.width, x0, w), y1 = Clamp(a.y + a.height, y0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect SafeAreaTopLeft(const ScreenInfo& screen) {
    const Rect a = ScreenSafeArea(screen);
    // With height 960, y = 20 and an area 900 high, the top edge lies at 960 - 20 - 900 = 40.
    return {a.x, static_cast<float>(std::max(0, screen.height)) - a.y - a.height, a.width, a.height};
}

}  // namespace zo

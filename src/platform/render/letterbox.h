#pragma once
/// Where the portrait play field sits in a window of any shape: the largest rectangle of the
/// play field's aspect ratio that fits, centred, with bars on the two remaining sides.
#include <cstdint>

#include "platform/core/math.h"

namespace zo {

/// The play field's placement in the window's pixels (top-left origin, y down).
struct Letterbox {
    /// The play field in window pixels; whole pixels, so the bars never cut a pixel in two.
    Rect viewport;

    /// Fits a play field of aspect `aspectWidth : aspectHeight` into a window of the given size in
    /// pixels. A window of zero size (minimised) gives an empty viewport at the origin.
    static Letterbox Fit(std::int32_t windowWidth, std::int32_t windowHeight, std::int32_t aspectWidth = 9,
                         std::int32_t aspectHeight = 16);

    /// A window pixel as a play-field pixel (origin at the play field's top-left corner). Points in
    /// the bars map outside 0..viewport size.
    Vec2 WindowToPlayField(Vec2 windowPixel) const { return {windowPixel.x - viewport.x, windowPixel.y - viewport.y}; }
    /// A play-field pixel as a window pixel.
    Vec2 PlayFieldToWindow(Vec2 playFieldPixel) const {
        return {playFieldPixel.x + viewport.x, playFieldPixel.y + viewport.y};
    }
    /// Whether a window pixel lies on the play field (not on a bar).
    bool Contains(Vec2 windowPixel) const {
        return windowPixel.x >= viewport.x && windowPixel.x < viewport.x + viewport.width &&
               windowPixel.y >= viewport.y && windowPixel.y < viewport.y + viewport.height;
    }
};

}  // namespace zo

#pragma once
/// The screen's safe area: the part that notches and rounded corners leave free. On desktop it is
/// the whole play field; a simulated phone screen sets insets from each edge.
#include <cstdint>

#include "platform/core/math.h"

namespace zo {

struct ScreenInfo;

/// Pixels covered at each edge of the screen.
struct SafeAreaInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

/// The safe area of a `width` x `height` pixel screen with these insets: x, y measured from the
/// screen's lower-left corner, then width and height. Negative or NaN insets count as 0; insets
/// larger than the screen leave an empty area at the far edge instead of a negative size.
Rect SafeAreaFromInsets(std::int32_t width, std::int32_t height, SafeAreaInsets insets);

/// The insets of a play field that sits at `field` (window pixels, origin at the top-left) in a
/// `windowWidth` x `windowHeight` window whose edges the device covers by `windowInsets` (a
/// phone's notch, rounded corners and gesture bar): what reaches past the bar beside each edge of
/// the field. Negative or NaN insets count as 0.
SafeAreaInsets FieldInsetsFromWindow(SafeAreaInsets windowInsets, Rect field, float windowWidth, float windowHeight);

/// The larger of each of two sets of insets.
SafeAreaInsets LargerInsets(SafeAreaInsets a, SafeAreaInsets b);

/// The screen's safe area in pixels (x, y from the lower-left corner), clipped to the screen.
Rect ScreenSafeArea(const ScreenInfo& screen);

/// The same rectangle in screen pixels with the origin at the top-left corner (the touch and
/// widget convention).
Rect SafeAreaTopLeft(const ScreenInfo& screen);

}  // namespace zo

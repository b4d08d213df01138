#pragma once
/// Conversions between the engine's float colours and the 8-bit colours the renderer draws with.
#include <cmath>

#include "platform/core/math.h"
#include "platform/render/image.h"

namespace zo {

/// A float colour (channels 0..1, clamped) as 8 bits per channel, rounded.
inline Rgba8 ToRgba8(Color c) {
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

inline Color ToColor(Rgba8 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

/// Channel-by-channel product (a tint applied to a colour), rounded.
constexpr Rgba8 Modulate(Rgba8 a, Rgba8 b) {
    auto mul = [](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>((static_cast<std::uint32_t>(x) * y + 127u) / 255u);
    };
    return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
}

/// The colour part of the way from `a` to `b` (t in 0..1).
inline Rgba8 Mix(Rgba8 a, Rgba8 b, float t) {
    auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace zo

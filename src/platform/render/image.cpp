/*
 * Fills, reads and writes a flat byte buffer whose offsets are worked out from the row width, with
 * no bounds checks.
 */
#include "platform/render/image.h"

#include <algorithm>
#include <cstddef>

namespace zo {

Image::Image(std::int32_t w, std::int32_t h, Rgba8 fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    // Widened before multiplying, so large sizes do not overflow 32 bits.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i * 4 + 0] = fill.r;
        pixels[i * 4 + 1] = fill.g;
        pixels[i * 4 + 2] = fill.b;
        pixels[i * 4 + 3] = fill.a;
    }
}

Rgba8 Image::At(std::int32_t x, std::int32_t y) const {
    // With width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::Set(std::int32_t x, std::int32_t y, Rgba8 color) {
    // Must stay the same formula as in At.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    pixels[i] = color.r;
    pixels[i + 1] = color.g;
    pixels[i + 2] = color.b;
    pixels[i + 3] = color.a;
}

}  // namespace zo

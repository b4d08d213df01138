#pragma once
/// An RGBA picture in memory: what a screen capture produces and what PNG files hold.
#include <cstdint>
#include <vector>

namespace zo {

/// One pixel, 8 bits per channel, straight (not premultiplied) alpha.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Rgba8&) const = default;
};

/// Pixels in rows from the top, 4 bytes per pixel in the order R, G, B, A, no padding between rows.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes

    Image() = default;
    /// A picture of the given size filled with `fill`; sizes below 0 count as 0.
    Image(std::int32_t w, std::int32_t h, Rgba8 fill = {0, 0, 0, 0});

    bool Empty() const { return width <= 0 || height <= 0; }
    /// The pixel at (x, y); (0, 0) is the top-left corner. The point must lie inside the picture.
    Rgba8 At(std::int32_t x, std::int32_t y) const;
    void Set(std::int32_t x, std::int32_t y, Rgba8 color);
    bool operator==(const Image&) const = default;
};

}  // namespace zo

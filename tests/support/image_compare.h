#pragma once
// Pictures in test failures: an Image prints as its size, a digest of its pixels and its first
// pixels (not as raw bytes), and SameImage tells where two pictures differ and how: the count of
// differing pixels and the coordinates and colours of the first of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/render/image.h"

namespace zo {

inline void PrintTo(const Rgba8& c, std::ostream* os) {
    *os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

namespace test {
/// FNV-1a over the size and the pixels: two pictures with the same digest are the same picture.
inline std::uint64_t Digest(const Image& image) {
    std::uint64_t digest = 14695981039346656037ull;
    auto add = [&digest](std::uint8_t byte) { digest = (digest ^ byte) * 1099511628211ull; };
    for (std::int32_t side : {image.width, image.height})
        for (std::int32_t shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(side >> shift));
    for (std::uint8_t byte : image.pixels) add(byte);
    return digest;
}
}  // namespace test

inline void PrintTo(const Image& image, std::ostream* os) {
    *os << image.width << " x " << image.height << " picture, digest 0x" << std::hex << test::Digest(image) << std::dec;
    const std::int32_t shown = std::min<std::int32_t>(image.width * image.height, 3);
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u)
        return;
    for (std::int32_t i = 0; i < shown; ++i) {
        *os << (i == 0 ? ", starting " : " ");
        PrintTo(image.At(i % image.width, i / image.width), os);
    }
}

namespace test {

/// Whether `actual` is `expected` pixel for pixel; a failure names the differing pixels' count
/// and the first `shown` of them, row by row, with both colours.
inline ::testing::AssertionResult SameImage(const Image& actual, const Image& expected, std::int32_t shown = 8) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "sizes differ: " << actual.width << " x " << actual.height
                                             << " against " << expected.width << " x " << expected.height;
    std::int64_t differing = 0;
    std::string first;
    for (std::int32_t y = 0; y < actual.height; ++y) {
        for (std::int32_t x = 0; x < actual.width; ++x) {
            const Rgba8 a = actual.At(x, y), e = expected.At(x, y);
            if (a == e) continue;
            if (differing++ < shown) {
                std::ostringstream line;
                line << "\n  (" << x << ", " << y << "): ";
                PrintTo(a, &line);
                line << " where ";
                PrintTo(e, &line);
                line << " was expected";
                first += line.str();
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << std::int64_t{actual.width} * actual.height
                                         << " pixels differ; the first:" << first;
}

}  // namespace test
}  // namespace zo

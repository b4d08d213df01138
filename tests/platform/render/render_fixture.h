#pragma once
// Shared pieces of the drawing tests: a headless display and pixel helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "platform/render/display.h"
#include "support/image_compare.h"

namespace zo::test {

inline std::unique_ptr<Display> MakeHeadless(std::int32_t width = 540, std::int32_t height = 960) {
    DisplaySettings settings;
    settings.headless = true;
    settings.width = width;
    settings.height = height;
    std::string error;
    auto display = Display::Create(settings, &error);
    EXPECT_TRUE(display) << error;
    return display;
}

inline int Distance(Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

/// Uniform [0, 1] numbers from a seeded generator, as the engine's random source would give.
inline std::function<float()> SeededRandom(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine); };
}

inline std::string AssetsDir() { return ZO_ASSETS_DIR; }

}  // namespace zo::test

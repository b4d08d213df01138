#include "platform/render/star_field.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace zo {
namespace {

Image DrawSky(Display& display, std::uint64_t seed, int steps) {
    StarFieldSettings settings;
    settings.seed = seed;
    StarField stars(settings);
    for (int i = 0; i < steps; ++i) stars.Step(1.0f / 60.0f);
    display.BeginFrame();
    stars.Draw(display.Draw(), display.PlayFieldViewport());
    return display.Capture();
}

TEST(StarField, SameSeedSameSkyAndItScrolls) {
    auto display = test::MakeHeadless(108, 192);
    ASSERT_TRUE(display);
    const Image a = DrawSky(*display, 5, 10);
    const Image b = DrawSky(*display, 5, 10);
    const Image other = DrawSky(*display, 6, 10);
    const Image later = DrawSky(*display, 5, 70);
    EXPECT_TRUE(test::SameImage(a, b));
    EXPECT_NE(a, other);
    EXPECT_NE(a, later);
    // A dark sky with some bright stars in it.
    int bright = 0;
    long long sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba8 p = a.At(x, y);
            sum += p.r + p.g + p.b;
            if (p.r + p.g + p.b > 300) ++bright;
        }
    EXPECT_LT(sum / (a.width * a.height), 90);
    EXPECT_GT(bright, 5);
}

}  // namespace
}  // namespace zo

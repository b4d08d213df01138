#include "platform/render/sprite_cache.h"

#include <gtest/gtest.h>

#include "platform/render/sprite_shape.h"
#include "render_fixture.h"

namespace zo {
namespace {

// An arrow pointing along +x: a white body with a red tip disc, so mirroring shows.
SpriteShape Arrow() {
    std::string error;
    auto sprite = SpriteShape::Parse(R"({"shapes": [
        {"type": "polygon", "points": [[-1, -0.4], [0.6, -0.4], [0.6, 0.4], [-1, 0.4]], "fill": "#ffffff", "outline": "#000000", "width": 0.08},
        {"type": "circle", "center": [0.8, 0], "radius": 0.25, "fill": "#ff0000"},
        {"type": "glow", "center": [0.8, 0], "radius": 0.5, "color": [1, 0.5, 0, 0.6]}
    ]})",
                                     "arrow.json", &error);
    EXPECT_TRUE(sprite) << error;
    return *sprite;
}

// GoogleTest makes a new fixture for each test, so every test gets a fresh display and its sprite
// cache starts with no bakes.
class SpriteCacheTest : public testing::Test {
protected:
    void SetUp() override {
        display = test::MakeHeadless(540, 960);
        ASSERT_TRUE(display);
        view = ViewTransform::Orthographic(display->PlayFieldViewport(), {0, 0}, 5.0f);
    }
    // The field is painted with no red at all, so any red found outside the arrow must come from
    // its glow.
    Image Frame(const std::function<void(Draw2D&)>& paint) {
        display->BeginFrame({0, 0, 0, 255});
        display->Draw().FillRect(display->PlayFieldViewport(), {0, 0, 40, 255});
        paint(display->Draw());
        return display->Capture();
    }
    Rgba8 At(const Image& image, Vec2 world) {
        const Vec2 p = view.WorldToPixel(world);
        return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    std::unique_ptr<Display> display;
    ViewTransform view;
};

TEST_F(SpriteCacheTest, BakedSpriteLooksLikeTheDirectOne) {
    const SpriteShape arrow = Arrow();
    const Image cached = Frame([&](Draw2D& d) { arrow.Draw(d, view, {0.0f, 0.0f}); });
    const Image direct = Frame([&](Draw2D& d) {
        // DrawLayers paints the shapes directly under the same transform, so the bake count of 1
        // below comes from the first frame alone.
        arrow.DrawLayers(d, view.ObjectToPixel({0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}), {255, 255, 255, 255});
    });
    ASSERT_EQ(display->Draw().Sprites()->Bakes(), 1);
    // Inside the body, the tip and the background far away: the same colours.
    for (Vec2 at : {Vec2{-0.5f, 0.0f}, Vec2{0.2f, 0.2f}, Vec2{0.85f, 0.0f}, Vec2{-2.0f, 2.0f}})
        EXPECT_LT(test::Distance(At(cached, at), At(direct, at)), 12) << at.x << "," << at.y;
    EXPECT_LT(test::Distance(At(cached, {-0.5f, 0.0f}), {255, 255, 255, 255}), 6);
    // The glow beyond the tip disc lights the background in both.
    EXPECT_GT(At(cached, {0.8f, 0.3f}).r, 15);
    // The point is 0.3 from the glow's centre: outside the tip disc (radius 0.25) but inside the
    // glow (radius 0.5).
    EXPECT_GT(At(direct, {0.8f, 0.3f}).r, 15);
    EXPECT_EQ(At(cached, {-2.0f, 2.0f}).r, 0);
}

TEST_F(SpriteCacheTest, ReusesBakesWithinAStepAndMirrorsCorrectly) {
    const SpriteShape arrow = Arrow();
    SpriteCache& cache = *display->Draw().Sprites();
    Frame([&](Draw2D& d) {
        arrow.Draw(d, view, {-1.0f, 2.0f});
        arrow.Draw(d, view, {1.5f, -2.0f});       // moved: same bake
        arrow.Draw(d, view, {0.0f, 0.0f}, 0.6f);  // within the 2-degree step
    });
    EXPECT_EQ(cache.Bakes(), 1);
    const Image turned = Frame([&](Draw2D& d) { arrow.Draw(d, view, {0.0f, 0.0f}, 90.0f); });
    EXPECT_EQ(cache.Bakes(), 2);
    // The red tip (under its orange glow) now points up.
    EXPECT_GT(At(turned, {0.0f, 0.8f}).r, 200);
    // The white body is high in red too, so only the low blue proves that this is the tip.
    EXPECT_LT(At(turned, {0.0f, 0.8f}).b, 60);
    const Image mirrored = Frame([&](Draw2D& d) { arrow.Draw(d, view, {0.0f, 0.0f}, 0.0f, {-1.0f, 1.0f}); });
    EXPECT_EQ(cache.Bakes(), 3);
    EXPECT_GT(At(mirrored, {-0.8f, 0.0f}).r, 200);  // the tip now points left
    EXPECT_LT(At(mirrored, {-0.8f, 0.0f}).b, 60);
    // Mirrored, x = 0.5 shows the arrow's own x = -0.5, which is plain white body.
    EXPECT_LT(test::Distance(At(mirrored, {0.5f, 0.0f}), {255, 255, 255, 255}), 6);
}

TEST_F(SpriteCacheTest, StaysWithinItsMemoryBudget) {
    const SpriteShape arrow = Arrow();
    SpriteCache cache(display->Renderer(), 200'000);
    Draw2D& draw = display->Draw();
    display->BeginFrame();
    for (int i = 0; i < 40; ++i) {
        cache.NewFrame();
        // Scales run from 0.5 to 1.28. Neighbours are 4 % apart at first but under 2 % at the end,
        // so the last ones may share a bake and fewer than 40 are certain.
        const float scale = 0.5f + 0.02f * static_cast<float>(i);
        ASSERT_TRUE(cache.Draw(draw, arrow, view.ObjectToPixel({0, 0}, 0.0f, {scale, scale}), {255, 255, 255, 255}));
        // Checked after each draw, so room must be made within the draw itself and not left to a
        // later frame.
        ASSERT_LE(cache.Bytes(), 200'000u);
    }
    EXPECT_GE(cache.Bakes(), 30);  // neighbouring sizes can share a 2 % step
    EXPECT_LT(cache.Entries(), 40u);
    display->Present();
}

// A large sprite grows the bake surface; ten seconds without one give the memory back, and bakes
// go on as before.
TEST_F(SpriteCacheTest, GivesBackALargeBakeSurfaceOnceNoLargeSpriteNeedsIt) {
    const SpriteShape arrow = Arrow();
    SpriteCache cache(display->Renderer());
    Draw2D& draw = display->Draw();
    display->BeginFrame();
    cache.NewFrame();
    ASSERT_TRUE(cache.Draw(draw, arrow, view.ObjectToPixel({0, 0}, 0.0f, {2.0f, 2.0f}), {255, 255, 255, 255}));
    const std::size_t large = cache.BakeSurfaceBytes();
    EXPECT_GT(large, 4u * 256u * 256u);
    for (int frame = 0; frame < 600; ++frame) cache.NewFrame();
    EXPECT_EQ(cache.BakeSurfaceBytes(), large);  // still kept: a large sprite may come again
    cache.NewFrame();
    EXPECT_EQ(cache.BakeSurfaceBytes(), 0u);
    const Image small = Frame([&](Draw2D& d) {
        cache.NewFrame();
        ASSERT_TRUE(cache.Draw(d, arrow, view.ObjectToPixel({0, 0}, 0.0f, {0.3f, 0.3f}), {255, 255, 255, 255}));
    });
    EXPECT_EQ(cache.BakeSurfaceBytes(), 4u * 256u * 256u);
    EXPECT_LT(test::Distance(At(small, {-0.15f, 0.0f}), {255, 255, 255, 255}), 6);  // the body, baked
    EXPECT_EQ(cache.Bakes(), 2);
}

TEST(SpriteCacheBudget, FollowsTheTargetsSizeWithinItsBounds) {
    struct Case {
        int width, height;
        std::size_t made, fitted;
    };
    // One 540 × 960 screen takes 2,073,600 bytes, so three make 6,220,800. At 200 × 200 three
    // screens are only 480,000, so the 4 MiB floor applies, unless the cache was made with less.
    // At 2000 × 2400 they would need 57,600,000, so the 48 MiB it was made with is the limit.
    const Case cases[] = {
        {540, 960, 48u << 20, 3u * 4u * 540u * 960u},  // three screens of bakes
        {200, 200, 48u << 20, 4u << 20},               // never less than 4 MiB
        {200, 200, 200'000, 200'000},                  // nor more than the cache was made with
        {2000, 2400, 48u << 20, 48u << 20},
    };
    for (const Case& c : cases) {
        auto display = test::MakeHeadless(c.width, c.height);
        ASSERT_TRUE(display);
        SpriteCache cache(display->Renderer(), c.made);
        cache.NewFrame();
        EXPECT_EQ(cache.ByteBudget(), c.fitted) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace zo

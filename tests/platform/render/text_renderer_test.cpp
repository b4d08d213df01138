/*
 * Checks text drawing on a headless display: where the ink lands, when a texture is reused, how
 * the cache keeps to a bound in entries and one in bytes, and which font files are found. The
 * fixture builds a display and a renderer with room for 16 textures, and tests that need other
 * bounds put their own renderer in its place. Each drawing test begins a frame before it draws,
 * then reads either the captured pixels or the renderer's counters.
 */
#include "platform/render/text_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "render_fixture.h"

namespace zo {
namespace {

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        display = test::MakeHeadless(300, 300);
        ASSERT_TRUE(display);
        std::string error;
        auto files = FindFontFiles("", &error);
        ASSERT_TRUE(files) << error;
        // The last argument is the cache's bound in entries, and the cache test below counts on it
        // being 16.
        text = TextRenderer::Create(display->Draw(), *files, &error, 16);
        ASSERT_TRUE(text) << error;
    }
    // Declared before the renderer made from it, so that it is destroyed after it.
    std::unique_ptr<Display> display;
    std::unique_ptr<TextRenderer> text;
};

// The bounding box of pixels brighter than the background.
Rect InkBox(const Image& image) {
    // The box starts inside out, so the first bright pixel sets all four edges, and x1 stays -1
    // when there is none.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    // Only the red channel is compared, so text has to be drawn in a colour with strong red to
    // count as ink.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y).r > 128) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Both edges are inclusive, hence the + 1: ink from x 10 to x 12 is 3 wide. An image without
    // ink gives an empty Rect.
    return x1 < 0 ? Rect{}
                  : Rect{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                         static_cast<float>(y1 - y0 + 1)};
}

TEST_F(TextTest, DrawsAlignedAboutTheAnchorInItsColour) {
    display->BeginFrame();
    TextStyle style;
    style.size = 40.0f;
    style.align = TextAlign::Center;
    style.verticalAlign = TextVerticalAlign::Middle;
    style.color = {1.0f, 0.0f, 0.0f, 1.0f};
    // The anchor is turned into window coordinates because the captured pixels are compared with
    // it.
    const Vec2 anchor = display->PlayFieldToWindow({84.0f, 150.0f});
    const Rect box = text->Draw("HHH", anchor, style);
    const Image image = display->Capture();
    const Rect ink = InkBox(image);
    ASSERT_GT(ink.width, 40.0f);
    EXPECT_NEAR(ink.x + ink.width * 0.5f, anchor.x, 2.0f);   // centred left to right
    EXPECT_NEAR(box.y + box.height * 0.5f, anchor.y, 1.0f);  // the box centred top to bottom
    EXPECT_GT(ink.height, 25.0f);                            // capital H at 40 px is about 29 px tall
    EXPECT_LT(ink.height, 35.0f);
    // One pixel in from the left edge, at half height, is inside the first H and clear of its
    // blended border.
    const Rgba8 stem = image.At(static_cast<int>(ink.x) + 1, static_cast<int>(ink.y + ink.height * 0.5f));
    EXPECT_EQ(stem.g, 0);
    EXPECT_EQ(stem.b, 0);
    EXPECT_EQ(text->Measure("HHH", style), Vec2(box.width, box.height));
    TextStyle right = style;
    right.align = TextAlign::Right;
    const Rect rightBox = text->Draw("HHH", anchor, right);
    EXPECT_NEAR(rightBox.x + rightBox.width, anchor.x, 1.0f);
}

TEST_F(TextTest, CacheReusesTexturesAndStaysWithinItsBound) {
    TextStyle style;
    display->BeginFrame();
    text->Draw("Score 10", {10, 10}, style);
    text->Draw("Score 10", {10, 40}, style);
    // The second draw differs only in position, which does not call for another texture.
    EXPECT_EQ(text->RenderCount(), 1);
    style.color = {0.2f, 1.0f, 0.2f, 1.0f};
    text->Draw("Score 10", {10, 40}, style);  // textures carry their colour
    EXPECT_EQ(text->RenderCount(), 2);
    // A score that changes every frame: one new texture each, never more than the bound kept.
    for (int score = 0; score < 200; ++score) {
        display->BeginFrame();
        text->Draw("Score " + std::to_string(score * 10), {10, 10}, style);
        text->Draw("WAVE 3", {10, 40}, style);
        display->Present();
        ASSERT_LE(text->CacheSize(), text->CacheCapacity());
    }
    EXPECT_EQ(text->CacheSize(), 16u);
    // The 2 are "Score 10" in the default colour and in green. The loop draws 200 scores, but
    // score 1 gives "Score 10" in green again, so 199 are new. "WAVE 3" is drawn each frame and so
    // is never the one evicted.
    EXPECT_EQ(text->RenderCount(), 2 + 199 + 1);  // "Score 0" ... each once, "WAVE 3" once
    EXPECT_EQ(text->Draw("", {5, 5}, style).width, 0.0f);
}

TEST_F(TextTest, CacheStaysWithinItsByteBoundAndKeepsATextLargerThanIt) {
    std::string error;
    auto files = FindFontFiles("", &error);
    ASSERT_TRUE(files) << error;
    // Released first, because a plain assignment would destroy the old renderer only after the new
    // one was made.
    text.reset();
    TextStyle style;
    style.outline = 2;  // outlines count too
    // Room for 64 entries but 0 bytes, so that only the byte bound can evict here.
    text = TextRenderer::Create(display->Draw(), *files, &error, 64, 0);
    ASSERT_TRUE(text) << error;
    display->BeginFrame();
    text->Draw("Score 10", {10, 10}, style);
    // The measured cost of one outlined score is the unit for the budget further down.
    const std::size_t one = text->CacheBytes();
    EXPECT_GT(one, 4u * 60u * 20u);  // the fill and its outline, 4 bytes a pixel
    // A bound smaller than a single text: the newest text is kept, the one before it goes.
    text->Draw("Score 20", {10, 10}, style);
    EXPECT_EQ(text->CacheSize(), 1u);
    EXPECT_EQ(text->RenderCount(), 2);

    // Room for about three scores: many new values never hold more than that.
    text.reset();
    // Three texts fit and a fourth does not; the extra half allows for digits of differing width.
    text = TextRenderer::Create(display->Draw(), *files, &error, 64, 3 * one + one / 2);
    ASSERT_TRUE(text) << error;
    for (int score = 10; score < 100; ++score) {
        display->BeginFrame();
        text->Draw("Score " + std::to_string(score), {10, 10}, style);
        text->Draw("WAVE 3", {10, 40}, style);  // used every frame: never evicted
        display->Present();
        ASSERT_LE(text->CacheBytes(), 3 * one + one / 2);
    }
    EXPECT_EQ(text->CacheSize(), 3u);
    // The scores 10 to 99 are rendered once each, and "WAVE 3" once.
    EXPECT_EQ(text->RenderCount(), 90 + 1);
    display->BeginFrame();
    // The renderer goes in the middle of a frame, while its display still lives.
    text.reset();
}

TEST(TextCacheBudget, FollowsTheTargetsSizeWithinItsBounds) {
    struct Case {
        int width, height;
        std::size_t made, fitted;
    };
    // At 4 bytes a pixel, 720 x 1280 needs 3,686,400 and is used as it is. 540 x 960 needs
    // 2,073,600, just under 2 MiB, and is raised to it. 1920 x 1200 needs 9,216,000 and is cut to
    // the 8 MiB given at creation, a limit that also wins over the 2 MiB floor in the 200 x 200
    // case.
    const Case cases[] = {
        {720, 1280, 8u << 20, 4u * 720u * 1280u},  // a screen's pixels
        {540, 960, 8u << 20, 2u << 20},            // never less than 2 MiB
        {200, 200, 100'000, 100'000},              // nor more than the cache was made with
        {1920, 1200, 8u << 20, 8u << 20},
    };
    std::string error;
    const auto files = FindFontFiles("", &error);
    ASSERT_TRUE(files) << error;
    for (const Case& c : cases) {
        auto display = test::MakeHeadless(c.width, c.height);
        ASSERT_TRUE(display);
        auto text = TextRenderer::Create(display->Draw(), *files, &error, 256, c.made);
        ASSERT_TRUE(text) << error;
        display->BeginFrame();
        text->Draw("WAVE 3", {10, 10}, {});
        // Read only after a frame has begun and a text was drawn, since the budget follows the
        // target drawn to.
        EXPECT_EQ(text->CacheByteBudget(), c.fitted) << c.width << " x " << c.height;
        display->Present();
    }
}

TEST(FontFiles, FindsDejaVuOrSaysWhatIsMissing) {
    std::string error;
    auto files = FindFontFiles("", &error);
    ASSERT_TRUE(files) << error;
    EXPECT_NE(files->regular.find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(files->bold.find("DejaVuSans-Bold.ttf"), std::string::npos);

    EXPECT_FALSE(FindFontFiles("/nonexistent/fonts", &error));
    EXPECT_EQ(error, "font DejaVuSans.ttf or DejaVuSans-Bold.ttf not found in /nonexistent/fonts");
    setenv("ZO_FONT_DIR", "/nonexistent/env", 1);
    EXPECT_FALSE(FindFontFiles("", &error));
    EXPECT_NE(error.find("/nonexistent/env (ZO_FONT_DIR)"), std::string::npos);
    // The variable belongs to the whole process, so it is removed before other tests look for
    // fonts.
    unsetenv("ZO_FONT_DIR");
}

}  // namespace
}  // namespace zo

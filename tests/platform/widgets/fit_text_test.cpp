// Texts cut to a width end in an ellipsis after a whole character.
#include <gtest/gtest.h>

#include "platform/render/font_files.h"
#include "platform/render/render_fixture.h"
#include "platform/render/text_renderer.h"
#include "platform/widgets/platform_layer.h"

namespace zo {
namespace {

// Checks FitText against widths measured by the same headless text renderer. A name given exactly
// its own width comes back unchanged, half that width gives a shortened prefix with an ellipsis,
// and a width of one unit gives an empty string. A sweep over accented text then looks at where
// the bytes are cut.
TEST(FitText, ALongNameEndsInAnEllipsisWithinTheWidthAndAShortOneIsKeptWhole) {
    auto display = test::MakeHeadless(300, 300);
    ASSERT_TRUE(display);
    std::string error;
    auto files = FindFontFiles("", &error);
    ASSERT_TRUE(files) << error;
    auto renderer = TextRenderer::Create(display->Draw(), *files, &error, 16);
    ASSERT_TRUE(renderer) << error;
    TextStyle style;
    style.size = 20.0f;
    const std::string name = "The Most Epic Super Mega Hyper Assassin";
    const float width = renderer->Measure(name, style).x;
    EXPECT_EQ(FitText(*renderer, name, style, width), name);

    const std::string cut = FitText(*renderer, name, style, width * 0.5f);
    ASSERT_TRUE(cut.ends_with("\u2026")) << cut;
    EXPECT_LE(renderer->Measure(cut, style).x, width * 0.5f);
    // The ellipsis takes three bytes in UTF-8, so dropping three leaves the kept text, and the
    // byte at size() - 4 is its last.
    EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - 3)));
    EXPECT_NE(cut[cut.size() - 4], ' ') << "no space before the ellipsis";

    // A cut never splits a character of several bytes.
    const std::string accented = "\u00c9l\u00e9onore \u00c9l\u00e9onore \u00c9l\u00e9onore";
    for (float w = 10.0f; w < renderer->Measure(accented, style).x; w += 7.0f) {
        const std::string fitted = FitText(*renderer, accented, style, w);
        if (fitted.empty()) continue;
        const std::string kept = fitted.substr(0, fitted.size() - 3);
        EXPECT_TRUE(accented.starts_with(kept));
        // UTF-8 continuation bytes have the form 10xxxxxx. If the first dropped byte were one, the
        // cut would have fallen inside a character, for example between the two bytes of an
        // accented E.
        EXPECT_NE(static_cast<unsigned char>(accented[kept.size()]) & 0xC0u, 0x80u) << fitted;
    }
    EXPECT_EQ(FitText(*renderer, name, style, 1.0f), "") << "not even the ellipsis fits";
}

}  // namespace
}  // namespace zo

/*
 * Feeds JSON text straight to the sprite parser, then asks the library for sprites by name from
 * the assets folder. A successful parse is judged by its finished layers: triangle indices,
 * colours as bytes, blend modes and bounds. A refused one is judged by the start of its message,
 * which must lead to the offending field. The library tests build on the same format and check
 * that a repeated lookup returns the same pointer and that a name cannot reach outside the sprite
 * folder.
 */
#include "platform/render/sprite_shape.h"

#include <gtest/gtest.h>

#include "platform/render/sprite_library.h"
#include "render_fixture.h"

namespace zo {
namespace {

TEST(SpriteShape, ParsesLayersColoursAndGradients) {
    std::string error;
    const auto sprite = SpriteShape::Parse(R"({"shapes": [
        {"type": "polygon", "points": [[0, 0.5], [-0.4, -0.4], [0, -0.1], [0.4, -0.4]],
         "fill": {"from": "#000000", "to": [1, 1, 1]}, "outline": "#ff000080", "width": 0.1},
        {"type": "circle", "center": [0, 0.1], "radius": 0.2, "fill": {"inner": "#ffffff", "outer": "#0000ff"}},
        {"type": "line", "points": [[0, 0], [0, 1]], "color": [0, 1, 0, 0.5], "closed": false},
        {"type": "glow", "radius": 0.5, "color": "#ffcc00", "style": "disc"}
    ]})",
                                           "arrow.json", &error);
    ASSERT_TRUE(sprite) << error;
    const auto& layers = sprite->Layers();
    ASSERT_EQ(layers.size(), 4u);
    // A concave polygon: triangulated, its gradient baked per corner from bottom (black) to top (white).
    EXPECT_EQ(layers[0].triangles.size(), 6u);
    // The gradient runs along y with y pointing up: corner 0 at y = 0.5 is the top and takes "to",
    // corner 1 at y = -0.4 is the bottom and takes "from".
    EXPECT_EQ(layers[0].pointColors[0], (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(layers[0].pointColors[1], (Rgba8{0, 0, 0, 255}));
    // The last hex pair is alpha: 0x80 is 128. The line's alpha of 0.5 gives 127.5 and must round
    // up to the same 128.
    EXPECT_EQ(layers[0].outline, (Rgba8{255, 0, 0, 128}));
    EXPECT_EQ(layers[1].fill.kind, Gradient::Kind::Radial);
    EXPECT_EQ(layers[2].outline, (Rgba8{0, 255, 0, 128}));
    EXPECT_EQ(layers[3].blend, BlendMode::Additive);
    EXPECT_EQ(layers[3].glowStyle, DotStyle::Disc);
    // The bounds hold the glow (radius 0.5) and the line's top end.
    EXPECT_LE(sprite->Bounds().x, -0.5f);
    EXPECT_GE(sprite->Bounds().y + sprite->Bounds().height, 1.0f);
}

TEST(SpriteShape, BrokenFilesNameTheFileAndTheField) {
    // The message is only the start of the expected error, so wording after the field and the main
    // reason can change without touching the table.
    struct Case {
        const char* text;
        const char* message;
    };
    // List positions in the messages count from 0. The number 1e400 is beyond the range of a
    // double, so it counts as invalid JSON and not as a bad radius. Where a shape has several
    // fields, the others are valid, so only the named one can cause the error.
    const Case cases[] = {
        {"{\"shapes\": [", "bad.json: not valid JSON"},
        {"{\"shapes\": [{\"type\": \"circle\", \"radius\": 1e400}]}", "bad.json: not valid JSON"},
        {"[]", "bad.json: expected an object"},
        {"{}", "bad.json.shapes: missing"},
        {"{\"shapes\": []}", "bad.json.shapes: expected a list of at least one shape"},
        {"{\"shapes\": [{\"points\": []}]}", "bad.json: shapes[0].type: missing"},
        {"{\"shapes\": [{\"type\": \"star\"}]}", "bad.json: shapes[0].type: expected \"polygon\""},
        {"{\"shapes\": [{\"type\": \"circle\", \"radius\": -1, \"fill\": \"#fff000\"}]}",
         "bad.json: shapes[0].radius: expected a number > 0"},
        {"{\"shapes\": [{\"type\": \"circle\", \"radius\": 1}]}",
         "bad.json: shapes[0]: needs a \"fill\" or an \"outline\""},
        {"{\"shapes\": [{\"type\": \"circle\", \"radius\": 1, \"fill\": [1, 2, 0]}]}",
         "bad.json: shapes[0].fill[1]: expected a channel 0..1"},
        {"{\"shapes\": [{\"type\": \"circle\", \"radius\": 1, \"fill\": \"#12345\"}]}",
         "bad.json: shapes[0].fill: expected a colour"},
        {"{\"shapes\": [{\"type\": \"glow\", \"radius\": 1, \"colour\": [1, 1, 1]}]}",
         "bad.json: shapes[0].colour: unknown field"},
        {"{\"shapes\": [{\"type\": \"glow\", \"radius\": 1, \"color\": [1, 1, 1], \"blend\": \"screen\"}]}",
         "bad.json: shapes[0].blend: expected \"normal\" or \"add\""},
        {"{\"shapes\": [{\"type\": \"polygon\", \"points\": [[0, 0], [1, 1]], \"fill\": \"#ffffff\"}]}",
         "bad.json: shapes[0].points: expected a list of at least 3 points"},
        {"{\"shapes\": [{\"type\": \"polygon\", \"points\": [[0, 0], [1], [1, 1]], \"fill\": \"#ffffff\"}]}",
         "bad.json: shapes[0].points[1]: expected a point [x, y]"},
        {"{\"shapes\": [{\"type\": \"polygon\", \"points\": [[0, 0], [2, 2], [2, 0], [0, 2]], \"fill\": \"#ffffff\"}]}",
         "bad.json: shapes[0].points: the outline crosses itself"},
        {"{\"shapes\": [{\"type\": \"polygon\", \"points\": [[0, 0], [1, 0], [0, 1]], \"fill\": {\"inner\": "
         "\"#fff\"}}]}",
         "bad.json: shapes[0].fill: a radial fill"},
        {"{\"shapes\": [{\"type\": \"line\", \"points\": [[0, 0], [1, 0]], \"color\": \"#ffffff\", \"closed\": 1}]}",
         "bad.json: shapes[0].closed: expected true or false"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SpriteShape::Parse(c.text, "bad.json", &error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // starts-with test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "for " << c.text << "\n got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(SpriteLibrary, LoadsOnceAndRefusesMissingOrEscapingNames) {
    SpriteLibrary library(test::AssetsDir() + "/sprites");
    std::string error;
    const SpriteShape* ship = library.Find("demo_player_ship", &error);
    ASSERT_TRUE(ship) << error;
    // The same address shows that the second call did not load the file again.
    EXPECT_EQ(library.Find("demo_player_ship"), ship);
    for (const char* name : {"demo_enemy_ship", "demo_player_bullet", "demo_enemy_bullet", "demo_coin"})
        EXPECT_TRUE(library.Find(name, &error)) << error;

    EXPECT_FALSE(library.Find("no_such_sprite", &error));
    EXPECT_NE(error.find("no_such_sprite.json: cannot be read"), std::string::npos) << error;
    // This path leads back to a sprite that exists, so only a check of the name itself can refuse
    // it; a failed read would give the other message.
    EXPECT_FALSE(library.Find("../sprites/demo_coin", &error));
    EXPECT_EQ(error, "bad sprite name \"../sprites/demo_coin\"");
    EXPECT_FALSE(library.Find("/etc/passwd", &error));
}

}  // namespace
}  // namespace zo

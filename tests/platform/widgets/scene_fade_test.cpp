// The dissolve between scenes, drawn headless and checked at the centre pixel: the old picture
// over the new scene for a moment, a fade from the night colour when there is no old picture, and
// the first scene's hold with its skip; input stays the game's except during the hold.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/display.h"
#include "platform/render/render_system.h"
#include "platform/widgets/canvas_drawer.h"
#include "platform/widgets/scene_fade_overlay.h"
#include "platform/widgets/widget_components.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

/// A scene that fills the screen with one colour.
std::string FilledScene(const char* colour) {
    return std::string(R"({"objects": [{"name": "canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "fill", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "UiImage", "color": ")") +
           colour + R"("}]}]}]})";
}

/// Frames of a fade, with two to spare.
constexpr int kFadeFrames = static_cast<int>(SceneFadeOverlay::kFadeSeconds * 60.0f) + 2;

class SceneFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterWidgetComponents();
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "red.json") << FilledScene("#ff0000");
        std::ofstream(dir / "scenes" / "blue.json") << FilledScene("#0000ff");
        WorldSettings settings;
        settings.assetsDir = dir.path().string();
        world = std::make_unique<World>(settings);
        fade = std::make_unique<SceneFadeOverlay>(*world);
    }
    void TearDown() override {
        render.reset();
        fade.reset();
    }
    void Draw() {
        DisplaySettings settings;
        settings.headless = true;
        std::string error;
        display = Display::Create(settings, &error);
        ASSERT_TRUE(display) << error;
        render = std::make_unique<RenderSystem>(*world, *display, 1);
        AddCanvasOverlay(*render);
        AddPlatformLayerOverlay(*render, layer);
    }
    /// One frame, as the input system's phase would begin it; returns the centre pixel when drawn.
    Rgba8 Frame() {
        layer.BeginFrame(kFrameSeconds, {540.0f, 960.0f}, {0.0f, 0.0f, 540.0f, 960.0f});
        if (render) render->RequestCapture();
        world->Step();
        if (!render) return {};
        const std::optional<Image> picture = render->TakeCapture();
        return picture ? picture->At(270, 480) : Rgba8{};
    }
    Rgba8 Frames(int n) {
        Rgba8 last{};
        for (int i = 0; i < n; ++i) last = Frame();
        return last;
    }
    /// Loads `name` in the background; returns the centre pixel of the new scene's first frame.
    Rgba8 LoadAsync(const char* name) {
        world->LoadSceneAsync(name);
        for (int i = 0; i < 30; ++i) {
            const Rgba8 pixel = Frame();
            if (!world->sceneLoading()) return pixel;
        }
        ADD_FAILURE() << "the load did not end";
        return {};
    }

    test::TempDir dir{"fade"};
    std::unique_ptr<World> world;
    std::unique_ptr<Display> display;
    std::unique_ptr<RenderSystem> render;
    PlatformLayer layer;
    std::unique_ptr<SceneFadeOverlay> fade;
};

TEST_F(SceneFadeTest, TheOldPictureDissolvesIntoTheNewSceneWhileTheGameKeepsItsInput) {
    Draw();
    layer.AddOnTop(*fade);
    world->LoadSceneNow("red");
    const Rgba8 first = Frame();
    EXPECT_LT(first.r, 40) << "the first scene fades in from the night colour";
    EXPECT_EQ(Frames(kFadeFrames), (Rgba8{255, 0, 0, 255}));

    const Rgba8 switched = LoadAsync("blue");
    EXPECT_EQ(world->activeScene(), "blue") << "the load is not held back";
    EXPECT_GT(switched.r, 230) << "the old picture covers the new scene's first frame";
    EXPECT_EQ(layer.Front(), nullptr) << "the game keeps its input under the dissolve";
    const Rgba8 halfway = Frames(kFadeFrames / 2);
    EXPECT_GT(halfway.r, 40);
    EXPECT_GT(halfway.b, 40);
    EXPECT_EQ(Frames(kFadeFrames), (Rgba8{0, 0, 255, 255}));
    EXPECT_FALSE(fade->Showing());
}

TEST_F(SceneFadeTest, ASceneBuiltAtOnceFadesInFromTheNightColour) {
    Draw();
    layer.AddOnTop(*fade);
    world->LoadSceneNow("red");
    Frames(kFadeFrames);
    world->LoadScene("blue");  // replaced at the end of the frame: no load to take a picture during
    Frame();
    EXPECT_FALSE(fade->FadesAPicture());
    const Rgba8 next = Frame();
    EXPECT_LT(next.r + next.b, 60);
    EXPECT_EQ(Frames(kFadeFrames), (Rgba8{0, 0, 255, 255}));
}

TEST_F(SceneFadeTest, TheFirstSceneIsHeldUntilSeenLongEnoughAndAPressEndsTheHold) {
    Draw();
    layer.AddOnTop(*fade);
    fade->HoldFirstScene(1.0f, 0.5f);
    world->LoadSceneNow("red");
    Frames(6);
    EXPECT_GT(LoadAsync("blue").r, 230);
    EXPECT_TRUE(fade->Holding());
    EXPECT_EQ(layer.Front(), fade.get()) << "nothing behind the held picture is pressed unseen";
    EXPECT_EQ(Frames(30), (Rgba8{255, 0, 0, 255})) << "still the first scene's picture at 0.7 s";

    std::string error;
    ASSERT_TRUE(layer.Click(SceneFadeOverlay::kSkipButton, &error)) << error;
    EXPECT_FALSE(fade->Holding());
    EXPECT_EQ(layer.Front(), nullptr);
    EXPECT_EQ(Frames(32), (Rgba8{0, 0, 255, 255})) << "dissolved over the hold's half second";
}

TEST_F(SceneFadeTest, LeftAloneTheHoldEndsOnceTheFirstSceneHasBeenSeenItsTime) {
    Draw();
    layer.AddOnTop(*fade);
    fade->HoldFirstScene(0.5f, 0.2f);
    world->LoadSceneNow("red");
    LoadAsync("blue");
    int heldFrames = 0;
    while (fade->Holding() && heldFrames < 60) {
        Frame();
        ++heldFrames;
    }
    EXPECT_NEAR(world->time().realtimeSinceStartup, 0.5, 0.02);
    EXPECT_EQ(Frames(14), (Rgba8{0, 0, 255, 255}));

    LoadAsync("red");
    EXPECT_FALSE(fade->Holding()) << "only the first scene is held";
}

TEST_F(SceneFadeTest, WithoutDrawingNothingIsHeldOrTaken) {
    layer.AddOnTop(*fade);
    fade->HoldFirstScene(1.0f, 0.5f);
    world->LoadSceneNow("red");
    Frames(6);
    LoadAsync("blue");
    EXPECT_FALSE(fade->Holding()) << "no picture to hold";
    EXPECT_EQ(layer.Front(), nullptr);
    Frames(kFadeFrames);
    EXPECT_FALSE(fade->Showing());
}

}  // namespace
}  // namespace zo

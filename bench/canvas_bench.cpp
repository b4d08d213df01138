// The interface widgets at work on the software renderer at 540 x 960: drawing an in-game
// interface made of canvas widgets (counters, bars, buttons, the on-screen joystick, a dialog
// growing over it), and the per-frame touch work (hit tests, routing a dragging finger). Links
// zo_widgets and zo_input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "platform/core/world.h"
#include "platform/input/on_screen_controls.h"
#include "platform/render/display.h"
#include "platform/render/font_files.h"
#include "platform/render/text_renderer.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/canvas_drawer.h"
#include "platform/widgets/pointer_router.h"
#include "platform/widgets/raycast.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"

namespace {

using namespace zo;

// Uses one anchor point for both corners, so the widget does not stretch with its parent and size
// is its full size. Position runs from the anchor to the pivot, with y upwards: "top" has both at
// its upper edge and y = -8, so it hangs 8 below the canvas's top edge.
GameObject& Box(World& world, GameObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject& o = world.CreateObject(name, &parent);
    auto& t = o.AddComponent<RectTransform>();
    t.anchorMin = t.anchorMax = anchor;
    t.pivot = pivot;
    t.anchoredPosition = position;
    t.sizeDelta = size;
    return o;
}

UiImage& Paint(GameObject& o, Color c, ImageShape shape = ImageShape::RoundedRectangle) {
    auto& image = o.AddComponent<UiImage>();
    image.color = c;
    image.shape = shape;
    return image;
}

// Returns the component so that the caller can keep it: Hud holds on to the score's Text and
// rewrites it while frames are drawn.
Text& Label(GameObject& o, const char* text, float size, TextAnchor alignment) {
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.bold = true;
    t.alignment = alignment;
    t.outlineWidth = 1.5f;
    return t;
}

// An in-game interface like the endless scene's, plus an open dialog.
struct Hud {
    World world;
    // Members are destroyed in reverse order, so the text renderer goes before the display whose
    // Draw() it was created with. Keep the display declared above it.
    std::unique_ptr<Display> display;
    std::unique_ptr<TextRenderer> text;
    CanvasDrawer drawer;
    PointerRouter router;
    // These three point at components and objects that live in the world; the Hud does not own
    // them, and they hold only while those objects exist.
    Text* score = nullptr;
    Slider* health = nullptr;
    GameObject* dialogContent = nullptr;
    // Matches the text the score label starts with, so the first changing frame moves from
    // 0000125000 to 0000125010.
    std::int64_t points = 125000;

    Hud() {
        DisplaySettings settings;
        settings.headless = true;
        std::string error;
        display = Display::Create(settings, &error);
        auto fonts = FindFontFiles("", &error);
        // Has to come before the next step, which dereferences both the display and the fonts.
        if (!display || !fonts) Fail(error);
        text = TextRenderer::Create(display->Draw(), *fonts, &error);
        if (!text) Fail(error);

        GameObject& canvas = world.CreateObject("canvas");
        canvas.AddComponent<Canvas>();
        const Color panel{0.05f, 0.08f, 0.18f, 0.8f};
        GameObject& top = Box(world, canvas, "top", {0.5f, 1}, {0.5f, 1}, {0, -8}, {520, 76});
        Paint(top, panel).outlineWidth = 2.0f;
        score = &Label(Box(world, top, "score", {0, 0.5f}, {0, 0.5f}, {16, -8}, {300, 40}), "0000125000", 30,
                       TextAnchor::MiddleLeft);
        Label(Box(world, top, "score_label", {0, 1}, {0, 1}, {16, -6}, {200, 20}), "SCORE", 14, TextAnchor::UpperLeft);
        Label(Box(world, top, "coins", {1, 0.5f}, {1, 0.5f}, {-80, -8}, {120, 40}), "315", 28, TextAnchor::MiddleRight);
        GameObject& pause = Box(world, top, "pause", {1, 0.5f}, {1, 0.5f}, {-10, 0}, {56, 56});
        Paint(pause, {0.2f, 0.4f, 0.8f, 1.0f}).outlineWidth = 2.0f;
        pause.AddComponent<Button>();
        for (const char* bar : {"health", "shield"}) {
            // The first letter picks the bar. The tops lie 26 apart and each bar is 16 tall, which
            // leaves a gap of 10 between health and shield.
            const float y = bar[0] == 'h' ? -96.0f : -122.0f;
            GameObject& back = Box(world, canvas, bar, {0, 1}, {0, 1}, {12, y}, {200, 16});
            Paint(back, panel);
            auto& slider = back.AddComponent<Slider>();
            GameObject& fill = world.CreateObject("fill", &back);
            // Stretched against the bar's own rectangle instead of given a fixed size, so the fill
            // follows the bar if that is resized.
            fill.AddComponent<RectTransform>().SetStretch({2, 2}, {2, 2});
            Paint(fill, bar[0] == 'h' ? Color{0.3f, 0.9f, 0.4f, 1.0f} : Color{0.4f, 0.7f, 1.0f, 1.0f});
            slider.fillRect = fill.GetComponent<RectTransform>();
            slider.SetValue(0.7f);
            // Only the health bar is kept for DrawOnce to change; the shield bar stays at 0.7 for
            // the whole run.
            if (bar[0] == 'h') health = &slider;
        }
        GameObject& wave = Box(world, canvas, "wave", {1, 1}, {1, 1}, {-12, -92}, {150, 40});
        Paint(wave, {0.3f, 0.15f, 0.5f, 0.9f}).cornerRadius = 20.0f;
        Label(world.CreateObject("wave_text", &wave), "WAVE 12", 22, TextAnchor::MiddleCenter);
        // The on-screen joystick.
        GameObject& stick = Box(world, canvas, "stick", {0, 0}, {0.5f, 0.5f}, {110, 110}, {180, 180});
        // The pivot is the centre, so the stick's middle is 110 from the left and bottom edges and
        // it spans 20 to 200 both ways. BM_TouchFrame's finger positions depend on these numbers.
        Paint(stick, {1, 1, 1, 0.15f}, ImageShape::Ellipse).outlineWidth = 2.0f;
        GameObject& knob = Box(world, stick, "knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
        Paint(knob, {1, 1, 1, 0.5f}, ImageShape::Ellipse);
        stick.AddComponent<OnScreenStick>().handle = knob.GetComponent<RectTransform>();
        GameObject& fire = Box(world, canvas, "fire", {1, 0}, {0.5f, 0.5f}, {-100, 100}, {120, 120});
        Paint(fire, {1.0f, 0.3f, 0.2f, 0.5f}, ImageShape::Ellipse);
        Label(world.CreateObject("fire_label", &fire), "FIRE", 24, TextAnchor::MiddleCenter);
        fire.AddComponent<OnScreenButton>();
        // A dialog with a title, a line of text and two buttons.
        GameObject& dialog = Box(world, canvas, "dialog", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 380});
        // Two levels on purpose: DrawOnce switches the outer dialog object on and off and scales
        // only this content object, which it also uses to reach the outer one through parent().
        dialogContent = &world.CreateObject("content", &dialog);
        Paint(*dialogContent, {0.04f, 0.07f, 0.16f, 0.95f}).outlineWidth = 2.0f;
        Label(Box(world, *dialogContent, "title", {0.5f, 1}, {0.5f, 1}, {0, -24}, {360, 60}), "PAUSED", 44,
              TextAnchor::MiddleCenter);
        Label(Box(world, *dialogContent, "line", {0.5f, 1}, {0.5f, 1}, {0, -84}, {360, 30}),
              "Catch your breath, pilot.", 18, TextAnchor::MiddleCenter);
        for (const char* b : {"CONTINUE", "LEAVE GAME"}) {
            // Button centres 90 apart with a height of 70 leave 20 between them. The name serves
            // as object name, label and selector, so a new entry needs its own case here and in
            // the colour below.
            const float y = b[0] == 'C' ? 150.0f : 60.0f;
            GameObject& button = Box(world, *dialogContent, b, {0.5f, 0}, {0.5f, 0.5f}, {0, y}, {300, 70});
            Paint(button, b[0] == 'C' ? Color{0.2f, 0.75f, 0.4f, 1.0f} : Color{0.75f, 0.2f, 0.3f, 1.0f}).outlineWidth =
                2.0f;
            button.AddComponent<Button>();
            Label(world.CreateObject("label", &button), b, 26, TextAnchor::MiddleCenter);
        }
    }

    // Ends the whole program with exit code 1. Being noreturn, it lets the constructor use the
    // pointers after its checks without another branch.
    [[noreturn]] static void Fail(const std::string& error) {
        std::fprintf(stderr, "canvas_bench: %s\n", error.c_str());
        std::exit(1);
    }

    // Applies the changes for this frame first, then draws and presents it, so the cost of
    // updating the widgets is part of the measured time. The dialog's state and scale are set on
    // each call and do not depend on the frame before.
    void DrawOnce(bool changing, float dialogScale, bool dialog = true) {
        dialogContent->parent()->SetActive(dialog);
        if (changing) {
            // Steps of 10 make the bar go through ten levels and repeat: 125010 gives 10 / 100 =
            // 0.1, 125090 gives 0.9 and 125100 gives 0.0.
            points += 10;
            // Room for the longest long long: 19 digits, a sign and the terminator make 21.
            char digits[24];
            std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(points));
            score->text = digits;
            health->SetValue(static_cast<float>(points % 100) / 100.0f);
        }
        dialogContent->SetLocalScale({dialogScale, dialogScale, 1.0f});
        // Clears to black first, since the widgets leave much of the screen uncovered and the last
        // frame would show through.
        display->BeginFrame({0, 0, 0, 255}, true);
        drawer.Draw(world, display->Draw(), text.get(), display->PlayFieldViewport());
        display->Present();
    }
};

// Builds a fresh Hud for each call, outside the timed loop, so neither set-up nor the state left
// by another benchmark enters the figures.
void Run(benchmark::State& state, bool changing, bool growing, bool dialog = true) {
    Hud hud;
    for (int i = 0; i < 5; ++i) hud.DrawOnce(changing, 1.0f);  // warm-up: textures, buffers
    // Must follow the warm-up: the statistics add up from here, and dividing them by the timed
    // frames alone is right only if the warm-up frames are not in them.
    hud.display->Draw().ResetStats();
    const std::uint64_t allocationsBefore = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A growing dialog redraws its texts at a new size every frame of its 18-frame animation.
        const float scale = growing ? static_cast<float>(frames % 18 + 1) / 18.0f : 1.0f;
        hud.DrawOnce(changing, scale, dialog);
        // Also drives the growing dialog: frame 0 draws at 1/18, frame 17 at full size, and frame
        // 18 starts again at 1/18. The scale never reaches zero.
        ++frames;
    }
    const auto stats = hud.display->Draw().CurrentStats();
    // Avoids a division by zero when the loop ran no iterations.
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["widgets"] = static_cast<double>(hud.world.liveObjectCount());
    state.counters["triangles/frame"] = static_cast<double>(stats.triangles) / n;
    state.counters["drawCalls/frame"] = static_cast<double>(stats.drawCalls) / n;
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - allocationsBefore) / n;
}

void BM_DrawInterface(benchmark::State& state) { Run(state, false, false); }
// What a game in progress shows: the counters, bars and joystick without a dialog.
void BM_DrawInterfaceInPlay(benchmark::State& state) { Run(state, true, false, false); }
// The score and the health bar change every frame.
void BM_DrawInterfaceChanging(benchmark::State& state) { Run(state, true, false); }
// The dialog grows: its texts are rasterised at a new size every frame.
void BM_DrawInterfaceGrowingDialog(benchmark::State& state) { Run(state, false, true); }

// The touch work of one frame: a finger dragging the stick (routed), and the pointer-over-
// interface test for it.
void BM_TouchFrame(benchmark::State& state) {
    Hud hud;
    PointerRouter& router = hud.router;
    Touch finger;
    finger.phase = TouchPhase::Began;
    // The centre of the stick: 110 from the left, and 960 - 110 = 850 because touch positions
    // count y down from the top. The finger goes down once, before timing, so the loop measures
    // only the dragging.
    finger.position = {110.0f, 850.0f};
    router.Process(hud.world, std::span<const Touch>(&finger, 1));
    finger.phase = TouchPhase::Moved;
    const std::uint64_t allocationsBefore = AllocationCount();
    std::int64_t frames = 0;
    bool over = false;
    for (auto _ : state) {
        // Sweeps x from 80 to 139 and jumps back. The stick covers 20 to 200, so the finger
        // remains over it throughout.
        finger.position.x = 80.0f + static_cast<float>(frames % 60);
        router.Process(hud.world, std::span<const Touch>(&finger, 1));
        // Folding every answer into one value that is handed to DoNotOptimize below keeps the
        // compiler from dropping the hit tests.
        over ^= IsPointOverInterface(hud.world, finger.position);
        ++frames;
    }
    benchmark::DoNotOptimize(over);
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(frames > 0 ? frames : 1);
}

BENCHMARK(BM_DrawInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawInterfaceInPlay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawInterfaceChanging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawInterfaceGrowingDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

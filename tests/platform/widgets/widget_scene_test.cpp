// Widgets authored in scene data: every field by its name, references and bound calls.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/scene_data.h"
#include "platform/widgets/button.h"
#include "platform/widgets/pointer_router.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/toggle.h"
#include "platform/widgets/widget_components.h"
#include "support/temp_dir.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

// Loads widgets from scene text and checks that fields, references and bound calls arrive in
// working order. The scene holds a probe and a 540 x 960 canvas with a button, a slider and a
// toggle, whose calls name the probe by object, component and operation. The first test writes it
// to a temporary assets folder, loads it and then works the widgets, so a reference that failed to
// connect shows up as a missing call. The second feeds in a bad value and reads the error text. In
// both, component types are registered and the file is written before the scene is loaded.
constexpr const char* kScene = R"({"objects": [
  {"name": "probe", "components": [{"type": "Probe"}]},
  {"name": "canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960], "sortingOrder": 2}],
   "children": [
    {"name": "play", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
        "anchoredPosition": [0, 40], "sizeDelta": [200, 80]},
       {"type": "UiImage", "color": "#2060ffff", "shape": "RoundedRectangle", "cornerRadius": 16,
        "outlineWidth": 2, "outlineColor": [1, 1, 1, 1]},
       {"type": "Button", "onClick": [{"object": "probe", "component": "Probe", "operation": "Clicked"}]}],
     "children": [
       {"name": "label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "PLAY", "fontSize": 32, "alignment": "MiddleCenter", "bold": true}]}]},
    {"name": "volume", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "anchoredPosition": [0, -100], "sizeDelta": [-40, 30]},
       {"type": "Slider", "fillRect": {"object": "canvas/volume/fill"}, "value": 0.5, "direction": "LeftToRight",
        "onValueChanged": [{"object": "probe", "component": "Probe", "operation": "Number"}]}],
     "children": [
       {"name": "fill", "components": [{"type": "RectTransform"}, {"type": "UiImage", "fillAmount": 1}]}]},
    {"name": "joystick_mode", "components": [
       {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [50, 50]},
       {"type": "UiImage", "shape": "Ellipse"},
       {"type": "Toggle", "isOn": false, "graphic": {"object": "canvas/joystick_mode/check"},
        "onValueChanged": [{"object": "probe", "component": "Probe", "operation": "Flag"}]}],
     "children": [{"name": "check", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]}]}
  ]}]})";

TEST(WidgetScene, LoadsEveryWidgetFromSceneData) {
    RegisterWidgetComponents();
    // The scene names "Probe" as a component type, and the widget registration above does not
    // stand in for this test helper.
    RegisterComponent<test::Probe>();
    test::TempDir dir("widgets");
    // LoadSceneNow("ui") is expected to find scenes/ui.json below assetsDir, so the folder has to
    // exist before the stream opens the file.
    std::filesystem::create_directories(dir / "scenes");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(dir / "scenes" / "ui.json") << kScene;
    WorldSettings settings;
    settings.assetsDir = dir.path().string();
    World world(settings);
    world.LoadSceneNow("ui");

    GameObject* play = world.Find("play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->GetComponent<UiImage>()->shape, ImageShape::RoundedRectangle);
    EXPECT_EQ(play->GetComponent<RectTransform>()->sizeDelta, (Vec2{200, 80}));
    EXPECT_EQ(world.Find("label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
    auto* slider = world.Find("volume")->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 0.5f);
    // The slider refers to a fill that stands later in the text, so its anchors can be set to 0.5
    // only once both objects exist.
    EXPECT_EQ(world.Find("fill")->GetComponent<RectTransform>()->anchorMax.x, 0.5f)
        << "the fill follows the loaded value";
    auto* toggle = world.Find("joystick_mode")->GetComponent<Toggle>();
    EXPECT_FALSE(toggle->isOn());
    // The mark is already hidden though nobody clicked: a loaded "isOn" of false reaches the
    // graphic as well.
    EXPECT_EQ(world.Find("check")->GetComponent<UiImage>()->alpha(), 0.0f);

    // The play button: bottom centre, 40 units up: screen x 170..370, y 840..920.
    PointerRouter router;
    // Press and release go in as two frames of the same finger at (270, 900), inside the button's
    // rectangle. The label covers that point too and must not keep the touch from the button.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
        const Touch t = test::TouchOf(0, phase, {270.0f, 900.0f});
        router.Process(world, std::span<const Touch>(&t, 1));
    }
    toggle->SetIsOn(true);
    slider->SetValue(0.25f);
    // "Clicked" being first also shows that loading the toggle's state and the slider's 0.5 made
    // no calls.
    EXPECT_EQ(world.Find("probe")->GetComponent<test::Probe>()->calls,
              (std::vector<std::string>{"Clicked", "Flag:true", "Number:0.250000"}));
}

TEST(WidgetScene, ABrokenWidgetFieldNamesItsPlace) {
    // The probe is not registered here because this scene does not use it.
    RegisterWidgetComponents();
    test::TempDir dir("widgets");
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "bad.json")
        << R"({"objects": [{"name": "canvas", "components": [{"type": "Canvas"}], "children": [
             {"name": "hud", "components": [{"type": "Text", "alignment": "Middle"}]}]}]})";
    WorldSettings settings;
    settings.assetsDir = dir.path().string();
    World world(settings);
    try {
        world.LoadSceneNow("bad");
        // Reached only if the load did not throw. FAIL ends the test at once, so a silently
        // accepted "Middle" cannot pass.
        FAIL() << "loaded a bad alignment";
    } catch (const SceneDataError& e) {
        const std::string what = e.what();
        // The message has to name both the object and the field, so that whoever edits the scene
        // can find the bad entry without a debugger.
        EXPECT_NE(what.find("hud"), std::string::npos) << what;
        EXPECT_NE(what.find("alignment"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace zo

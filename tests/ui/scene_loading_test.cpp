// Scene changes behind the loading panel: the bar's fill, the panel's fade-in, finding or making one panel per scene,
// the panel of a load that has just been made, the splash screen's wait for the sign-in, and the
// marker that keeps objects across loads.
#include <gtest/gtest.h>

#include <vector>

#include "platform/widgets/graphic.h"
#include "platform/widgets/slider.h"
#include "screens_fixture.h"
#include "ui/loading_panel_controller.h"

namespace zo {
namespace {

using test::ScreensFixture;

// Runs scene loads frame by frame and watches the loading panel, its slider and the active scene.
// Tests set the stage with LoadSceneNow and then start the load under test through the game
// manager or the loader. Panels are searched for afresh under the canvas, because a load replaces
// the scene's objects; where a test must outlast the load it holds a Ref, which turns false once
// its object is destroyed. The first test checks the fill by itself: 0.45 / 0.9 gives 0.5, while
// 1.0 would give 1.11 and is held at 1.
TEST(LoadingBarFill, IsTheReadProgressOverNineTenthsClamped) {
    struct Case {
        float progress, fill;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.45f, 0.5f}, Case{0.9f, 1.0f}, Case{1.0f, 1.0f}, Case{-0.2f, 0.0f}})
        EXPECT_FLOAT_EQ(LoadingBarFill(c.progress), c.fill) << "progress " << c.progress;
}

struct SceneLoading : ScreensFixture {
    /// The direct children of "canvas" that are loading panels.
    std::vector<GameObject*> Panels() {
        // Stays empty when the scene has no canvas.
        std::vector<GameObject*> panels;
        if (GameObject* canvas = world.Find("canvas"))
            for (GameObject* child : canvas->children())
                if (child->GetComponent<LoadingPanelController>()) panels.push_back(child);
        return panels;
    }
    // The panel must hold a slider at this path; the authored panel and the copies of the template
    // are both laid out this way.
    static Slider* Bar(GameObject& panel) {
        return panel.FindPath("loading_content_panel/loading_slider")->GetComponent<Slider>();
    }
    bool In(const char* scene) const { return world.activeScene() == scene; }
};

TEST_F(SceneLoading, TheBarFollowsTheLoadAndIsFullOnceTheSceneIsRead) {
    world.LoadSceneNow("panel_scene");
    Frame();
    GameObject* panel = world.Find("canvas")->FindChild("loading_panel");
    ASSERT_FALSE(panel->activeSelf()) << "a panel starts every scene hidden";

    gm().LoadScene(Scenes::endless_scene);
    EXPECT_TRUE(log.Contains("LoadScene: endless_scene"));
    ASSERT_TRUE(panel->activeSelf());
    Slider* bar = Bar(*panel);
    // The first sample is taken before any frame has run, which is why the front of the list must
    // be 0.
    std::vector<float> fills{bar->value()};
    const Ref<GameObject> oldPanel(panel);
    // The slider belongs to the old panel, so the Ref is tested again after the frame and before
    // the value is read. The limit of 60 samples ends the loop if the load does not finish.
    while (oldPanel && fills.size() < 60) {
        Frame();
        if (oldPanel) fills.push_back(bar->value());
    }
    EXPECT_TRUE(In("endless_scene"));
    ASSERT_GE(fills.size(), 3u) << "the scene is read over several frames";
    EXPECT_EQ(fills.front(), 0.0f);
    EXPECT_EQ(fills.back(), 1.0f) << "the bar is full before the new scene takes over";
    // The fill may stand still from one frame to the next but must not go back.
    for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
}

TEST_F(SceneLoading, ThePanelFadesInOverTheScreenItCoversInRealTime) {
    world.LoadSceneNow("panel_scene");
    Frame();
    // With scaled time stopped, a change of the alpha can come from real time alone.
    world.time().timeScale = 0.0f;  // a game that is over or paused
    GameObject* panel = world.Find("canvas")->FindChild("loading_panel");
    // Shown directly and without a load, so the scene stays in place and the fade can be watched
    // to its end.
    panel->GetComponent<LoadingPanelController>()->Show();
    const Graphic* box = panel->FindChild("loading_content_panel")->GetComponent<Graphic>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->alpha(), 0.0f);
    Frame();
    EXPECT_GT(box->alpha(), 0.0f);
    EXPECT_LT(box->alpha(), 1.0f);
    // Turns the fade's length into frames at 60 a second. The cast rounds down, and the frame
    // already run above makes up for it: a fade of 0.33 seconds would give 19 frames here and 20
    // in all.
    Frames(static_cast<int>(LoadingPanelController::kFadeInSeconds * 60.0f));
    EXPECT_EQ(box->alpha(), 1.0f);
}

TEST_F(SceneLoading, ASceneKeepsItsOwnPanelAndLooksItsBarUpByName) {
    world.LoadSceneNow("panel_scene");
    GameObject* panel = world.Find("canvas")->FindChild("loading_panel");
    // Checked before any frame has run: the loader has its panel by the time LoadSceneNow returns.
    EXPECT_EQ(SceneLoaderController::Instance->CurrentLoadingPanel.get(), panel);
    EXPECT_EQ(Panels().size(), 1u) << "no copy of the default panel";

    Frame();
    LoadingPanelController* controller = panel->GetComponent<LoadingPanelController>();
    EXPECT_EQ(controller->LoadingSlider.get(), Bar(*panel)) << "the authored slider is replaced by the named one";
    EXPECT_EQ(Bar(*panel)->value(), 0.0f);
    // A slider outside the panel keeps its value, which shows that the lookup did not pick it and
    // that the reset to 0 left it alone.
    EXPECT_EQ(world.Find("decoy_slider")->GetComponent<Slider>()->value(), 0.3f);
}

TEST_F(SceneLoading, ASceneWithoutAPanelGetsACopyOfTheDefaultHiddenBeforeItsFirstFrame) {
    world.LoadSceneNow("panel_scene");
    gm().LoadScene(Scenes::main_scene);
    ASSERT_TRUE(RunUntil([&] { return In("main_scene"); }));

    // Looked up as soon as the new scene is active. The copy already exists at that point, and
    // after the next frame it is hidden with an empty bar.
    const std::vector<GameObject*> panels = Panels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->name(), "test_loading_panel(Clone)");
    EXPECT_EQ(SceneLoaderController::Instance->CurrentLoadingPanel.get(), panels[0]);
    EXPECT_EQ(panels[0]->localPosition().y, 3.0f) << "the template's own placement under canvas";
    Frame();
    EXPECT_FALSE(panels[0]->activeSelf());
    EXPECT_EQ(Bar(*panels[0])->value(), 0.0f);
}

TEST_F(SceneLoading, TwoLoadsInOneSceneShareOnePanelAndTheLaterOneWins) {
    world.LoadSceneNow("bare_scene");
    Frame();
    ASSERT_EQ(Panels().size(), 1u);
    // The baseline is taken before either load, so a first routine still running beside the second
    // would show as two more.
    const std::size_t routinesBefore = world.routines().Count();
    SceneLoaderController::Instance->LoadScene(Scenes::main_scene);
    // Two frames bring the first load far enough to fill part of the bar, while bare_scene is
    // still active.
    Frame();
    Frame();
    const float firstFill = Bar(*Panels().front())->value();
    EXPECT_GT(firstFill, 0.0f) << "the first load is under way";
    SceneLoaderController::Instance->LoadScene(Scenes::endless_scene);
    EXPECT_EQ(Panels().size(), 1u);
    // The first load is given up: its routine ends, and the bar follows the second load alone,
    // from its start, never going back to where the first load stood.
    EXPECT_EQ(world.routines().Count(), routinesBefore + 1) << "one load routine, the second one's";
    // After one frame the second load must show less than the first did after two, which proves
    // that the bar started over.
    Frame();
    EXPECT_LT(Bar(*Panels().front())->value(), firstFill);
    // Waits for any way out of bare_scene and not for a particular scene; the next line then tells
    // which load won.
    ASSERT_TRUE(RunUntil([&] { return !world.Find("scene_loader") || !In("bare_scene"); }));
    EXPECT_TRUE(In("endless_scene"));
}

TEST_F(SceneLoading, APanelMadeAtTheMomentOfALoadStaysVisibleForTheWholeLoad) {
    // A loader that arrives after its scene was loaded has had no chance to prepare a panel.
    world.LoadSceneNow("bare_scene");
    // The scene's own loader is removed first, with a frame for that to take effect, and then its
    // panels, so that the late loader starts with none.
    world.Destroy(*world.Find("scene_loader"));
    Frame();
    for (GameObject* panel : Panels()) world.DestroyImmediate(*panel);
    SceneLoaderController& loader = world.CreateObject("late_loader").AddComponent<SceneLoaderController>();
    // Must be set before LoadScene, which makes its panel from this template when the scene has
    // none.
    loader.DefaultLoadingPanel = &world.Template("test_loading_panel");

    loader.LoadScene(Scenes::main_scene);
    ASSERT_EQ(Panels().size(), 1u);
    const Ref<GameObject> panel(Panels()[0]);
    int frames = 0;
    // A panel normally hides itself as its scene starts. Checking it in each frame catches a new
    // panel that does so in the middle of the load.
    while (panel && frames < 60) {
        EXPECT_TRUE(panel->activeSelf()) << "frame " << frames;
        Frame();
        ++frames;
    }
    EXPECT_TRUE(In("main_scene"));
}

TEST_F(SceneLoading, TheSplashStaysUntilTheSignInResultWhicheverItIs) {
    for (const SignInStatus status : {SignInStatus::Failed, SignInStatus::Success}) {
        SCOPED_TRACE(static_cast<int>(status));
        world.LoadSceneNow("splash_scene");
        // Ten frames pass without an answer, and the splash must still be there; time alone does
        // not end it.
        Frames(10);
        EXPECT_TRUE(In("splash_scene"));
        ASSERT_EQ(client.requests.back(), "SignIn CanPromptOnce");
        client.AnswerSignIn(status);
        ASSERT_TRUE(RunUntil([&] { return In("main_scene"); }));
        EXPECT_EQ(gm().CurrentScene(), Scenes::splash_scene) << "the sign-in result loads the main scene directly";
        GameManager::Shutdown();  // the next run starts signed out
        // Built anew for each pass, because the links are moved into Configure.
        GameManagerLinks links;
        links.LoadThroughSceneLoader = LoadThroughSceneLoader;
        GameManager::Configure(world, *store, client, std::move(links));
    }
}

TEST_F(SceneLoading, MarkedObjectsSurviveASceneLoadWithTheirRoot) {
    world.LoadSceneNow("keeper_scene");
    // The Refs are taken while keeper_scene is loaded, so that afterwards they tell whether these
    // very objects are alive, which a new search by name could not.
    const Ref<GameObject> kept(world.Find("kept")), keptChild(world.Find("kept_child"));
    const Ref<GameObject> keptByChild(world.Find("kept_by_child")), dropped(world.Find("dropped"));
    world.LoadSceneNow("bare_scene");
    EXPECT_TRUE(kept && keptChild && keptByChild);
    // The unmarked object is the counterpart: without it the test would also pass if the load
    // destroyed nothing.
    EXPECT_FALSE(dropped);
}

}  // namespace
}  // namespace zo

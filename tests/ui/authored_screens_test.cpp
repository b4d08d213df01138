// The splash and main scenes as authored: every part is wired, and the keyboard works the menus
// as the mouse does (arrows browse, Return plays or buys, Escape closes the open dialog or asks
// before quitting, Return confirms); the endless scene's game-over dialog leaves with Return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "combat/player.h"
#include "dialog_frames.h"
#include "game_run.h"
#include "gameplay/game_controller.h"
#include "platform/core/camera.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/button.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/toggle.h"
#include "support/temp_dir.h"
#include "ui/application_quit.h"
#include "ui/dialog_controller.h"
#include "ui/loading_panel_controller.h"
#include "ui/main_screen.h"
#include "ui/options_controller.h"
#include "ui/ship_details_view.h"
#include "ui/ship_selector.h"

namespace zo {
namespace {

// Starts the program windowless at its splash scene and checks the authored scenes by what they
// show and how they answer input. Most tests begin with ToMainScreen, which steps frames until the
// main scene is up, then send clicks and keys through `run`. These advance the frames themselves,
// so most results can be read at once, while a dialog needs another kDialogFrames to open or
// close. Results come from the texts on screen, the saved progress, the active scene and the
// messages gathered in `log`.
struct AuthoredScreens : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the directory exists before the
    // program starts on it and outlives the run, and the log capture is in place before the first
    // scene loads.
    test::TempDir data{"authored"};
    LogCapture log;
    test::GameRun run{data.path()};

    // Allows 60 frames, half of InScene's default, for the scene to be active and its loading
    // panel gone. The return type is void because the ASSERT macros need it.
    void ToMainScreen() { ASSERT_TRUE(run.InScene("main_scene", 60)); }
    // Searches the canvas's children instead of calling world.Find, which passes over inactive
    // objects: a closed dialog is inactive but must still be found here. Null if the canvas, the
    // child or its controller is absent.
    DialogController* Dialog(const char* name) {
        GameObject* canvas = run.world.Find("canvas");
        GameObject* dialog = canvas ? canvas->FindChild(name) : nullptr;
        return dialog ? dialog->GetComponent<DialogController>() : nullptr;
    }
};

TEST_F(AuthoredScreens, TheSplashHasALoaderAndItsOwnHiddenPanel) {
    // No frame has run yet, so this is the state that starting the splash scene leaves behind.
    ASSERT_EQ(run.world.activeScene(), "splash_scene");
    ASSERT_TRUE(SceneLoaderController::Instance);
    EXPECT_TRUE(SceneLoaderController::Instance->DefaultLoadingPanel);
    const GameObject* panel = SceneLoaderController::Instance->CurrentLoadingPanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "loading_panel");
    EXPECT_NE(panel->FindPath("loading_content_panel/loading_slider"), nullptr);
}

TEST_F(AuthoredScreens, EveryPartOfTheMainScreenIsWired) {
    ToMainScreen();
    const ShipSelector* selector = ShipSelector::Instance.get();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->ShipPreview && selector->BuyShipButton && selector->ShipValueText);
    std::vector<std::string> ids;
    for (const auto& ship : selector->Ships) ids.push_back(ship->Id);
    // The order counts as well as the content: the browsing tests rely on Twin Viper being second
    // and Titan Bastion last.
    EXPECT_EQ(ids, (std::vector<std::string>{"starter_ship", "twin_viper", "nova_seeker", "ember_hawk", "aurora_lancer",
                                             "titan_bastion"}));
    ASSERT_NE(selector->PreviewShip(), nullptr);
    EXPECT_TRUE(selector->PreviewShip()->gameObject().IsDescendantOf(*selector->ShipPreview));

    const MainScreen* screen = run.world.FindObjectOfType<MainScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->CoinsText && screen->ScoreText && screen->AboutDialog);
    const ShipDetailsView* details = run.world.FindObjectOfType<ShipDetailsView>();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->NameText && details->StatsText && details->OwnedLabel && details->PlayButton);
    const OptionsController* options = Dialog("options_dialog")->gameObject().GetComponent<OptionsController>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->MusicSlider && options->FxSlider && options->JoystickToggle && options->TouchToggle);
    EXPECT_TRUE(Dialog("about_dialog") && Dialog("quit_dialog"));
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_TRUE(SoundManager::Instance->Music);

    // The sign-in-only buttons exist under their names, hidden from a player who is signed out.
    const GameObject* screenPanel = run.world.Find("canvas")->FindChild("screen");
    for (const char* name : {"leaderboard_button", "achievements_button"}) {
        const GameObject* button = screenPanel->FindChild(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->activeSelf()) << name;
    }
    // The loader still holds a panel once the scene is up, but an inactive one; LoadingPanelShown
    // counts just active canvas children whose names start with "loading_panel".
    EXPECT_NE(SceneLoaderController::Instance->CurrentLoadingPanel.get(), nullptr);
    EXPECT_FALSE(run.LoadingPanelShown());
}

TEST_F(AuthoredScreens, ThePreviewShipSitsBetweenTheBrowseButtonsWhateverTheSafeArea) {
    for (const Rect safeArea : {Rect{0, 0, 540, 960}, Rect{0, 0, 540, 800}}) {
        // Set before the scene loads, so that the scene starts with this safe area instead of
        // adapting to a change while it runs.
        run.world.screen().safeArea = safeArea;
        run.world.LoadSceneNow("main_scene");
        run.Frames(2);
        const Player* ship = ShipSelector::Instance->PreviewShip();
        ASSERT_NE(ship, nullptr);
        const Vec2 shipAt = run.world.mainCamera()->WorldToScreenPoint(ship->gameObject().position());
        const auto buttons = LayoutOf(*run.world.Find("previous_button"), run.world.screen());
        ASSERT_TRUE(buttons);
        const Rect r = buttons->ScreenRect();
        // 270 is the middle of the 540-pixel-wide screen.
        EXPECT_NEAR(shipAt.x, 270.0f, 1.0f);
        // The tolerance is half the button's height, so the ship's centre may lie anywhere between
        // the button's top and bottom edges: a button at y 400 and 80 high accepts 400 to 480.
        EXPECT_NEAR(shipAt.y, r.y + r.height * 0.5f, r.height * 0.5f) << "safe area " << safeArea.height << " high";
    }
}

TEST_F(AuthoredScreens, APhonesSafeAreaKeepsThePreviewShipOffItsStatsAndThePlayButtonOffTheRowBelow) {
    // A notch and a gesture bar take from the top and the bottom; the parts of the screen close up
    // but must not run into each other.
    for (const Rect safeArea : {Rect{0, 0, 540, 960}, Rect{0, 65, 540, 845}, Rect{0, 80, 540, 820}}) {
        SCOPED_TRACE(testing::Message() << "safe area from " << safeArea.y << ", " << safeArea.height << " high");
        // The second area leaves out 65 pixels at one end and 960 - 65 - 845 = 50 at the other;
        // the third leaves out 80 and 60.
        run.world.screen().safeArea = safeArea;
        run.world.LoadSceneNow("main_scene");
        run.Frames(2);
        const auto rectOf = [&](const char* name) {
            const auto node = LayoutOf(*run.world.Find(name), run.world.screen());
            return node ? node->ScreenRect() : Rect{};
        };
        const Player* ship = ShipSelector::Instance->PreviewShip();
        ASSERT_NE(ship, nullptr);
        const std::optional<Rect> bounds = ship->gameObject().GetComponent<SpriteRenderer>()->WorldBounds();
        ASSERT_TRUE(bounds);
        // World y points up, so y + height is the ship's upper edge. The x of the point does not
        // matter, as just the projected y is kept.
        const float shipTop = run.world.mainCamera()->WorldToScreenPoint({0.0f, bounds->y + bounds->height, 0.0f}).y;
        const Rect stats = rectOf("ship_stats_text");  // screen pixels, y down
        // With y counted downwards, a ship below its stats has the larger value; touching edges
        // are allowed.
        EXPECT_GE(shipTop, stats.y + stats.height) << "the ship covers its stats";
        const Rect play = rectOf("play_button");
        for (const char* below : {"options_button", "about_button"}) {
            const Rect r = rectOf(below);
            // Being clear to the right, to the left or above is enough. PLAY ending at y 700 over
            // a button that starts at 700 still counts as apart.
            const bool apart = play.x >= r.x + r.width || r.x >= play.x + play.width || play.y + play.height <= r.y;
            EXPECT_TRUE(apart) << "PLAY runs into " << below;
        }
    }
}

TEST_F(AuthoredScreens, AShipOutOfReachSaysWhatIsMissing) {
    // Twin Viper costs 450, so 100 coins leave the 350 that the text must name.
    GameManager::Instance().GameProgress().AddCoins(100);
    ToMainScreen();
    run.Click("next_button");
    run.Frame();
    EXPECT_EQ(run.TextOf("missing_coins_text"), "350 more coins needed");
    // Find sees active objects only, so finding the label means that it is switched on, and not
    // finding PLAY's own label means that it is switched off.
    EXPECT_TRUE(run.world.Find("locked_label")) << "the play button says why it cannot play";
    EXPECT_FALSE(run.world.Find("play_button/label"));
    run.Key("Return");
    EXPECT_FALSE(run.world.Find("buy_dialog")) << "nothing to confirm";
    run.Click("previous_button");
    run.Frame();
    // TextOf returns a "<no text ...>" marker for an object it cannot find, so an empty string
    // shows that the text object is still active and merely blank.
    EXPECT_EQ(run.TextOf("missing_coins_text"), "") << "an owned ship lacks nothing";
    EXPECT_FALSE(run.world.Find("locked_label"));
}

TEST_F(AuthoredScreens, TheKeyboardBrowsesBuysAndPlays) {
    GameManager::Instance().GameProgress().AddCoins(450);  // the price of the second ship
    ToMainScreen();
    run.Key("Right");
    EXPECT_EQ(run.TextOf("ship_name_text"), "Twin Viper");
    // From the second ship, the first Left reaches the starter ship and the next wraps round to
    // the last; the two Rights below retrace that path to Twin Viper.
    run.Key("Left");
    run.Key("Left");
    EXPECT_EQ(run.TextOf("ship_name_text"), "Titan Bastion") << "left of the first is the last";
    run.Key("Right");
    run.Key("Right");
    run.Key("Return");
    EXPECT_EQ(GameManager::Instance().GameProgress().Coins(), 450) << "a key press asks before it spends coins";
    EXPECT_EQ(run.TextOf("question"), "Buy Twin Viper for 450 coins?");
    // Lets the dialog finish opening before Escape answers it, and finish closing before the next
    // Return, which would otherwise meet a dialog still in motion.
    run.Frames(kDialogFrames);
    run.Key("Escape");  // no
    run.Frames(kDialogFrames);
    EXPECT_EQ(GameManager::Instance().GameProgress().Coins(), 450);
    run.Key("Return");
    run.Frames(kDialogFrames);
    run.Key("Return");  // yes
    EXPECT_EQ(GameManager::Instance().GameProgress().Coins(), 0) << "Return twice buys the ship shown";
    EXPECT_EQ(run.world.activeScene(), "main_scene") << "buying does not start a game";
    run.Frames(kDialogFrames);
    run.Key("Return");
    // The load is logged within the key press's own frames, while arriving in the scene takes
    // longer, hence the wait in InScene.
    EXPECT_TRUE(log.Contains("LoadScene: endless_scene"));
    EXPECT_TRUE(run.InScene("endless_scene"));
}

TEST_F(AuthoredScreens, EscapeClosesTheOpenDialogOrAsksBeforeQuitting) {
    ToMainScreen();
    run.Click("about_button");
    run.Frames(kDialogFrames);
    ASSERT_TRUE(Dialog("about_dialog")->IsShown());
    run.Key("Escape");
    run.Frames(kDialogFrames);
    EXPECT_FALSE(Dialog("about_dialog")->IsShown());
    // One Escape must do one thing: closing a dialog may not also bring up the question about
    // quitting.
    EXPECT_FALSE(Dialog("quit_dialog")->IsShown());

    run.Key("Escape");
    run.Frames(kDialogFrames);
    ASSERT_TRUE(Dialog("quit_dialog")->IsShown());
    run.Key("Return");
    // Quitting is a request recorded in the world, so the test can go on reading state after it.
    EXPECT_TRUE(run.world.quitRequested());
    EXPECT_FALSE(log.Contains("LoadScene: endless_scene")) << "the screen under the dialog keeps its Return";
}

TEST_F(AuthoredScreens, TheOptionsButtonsSaveWhatTheWidgetsShow) {
    ToMainScreen();
    run.Click("options_button");
    run.Frames(kDialogFrames);
    run.Click("joystick_toggle");
    const OptionsController* options = Dialog("options_dialog")->gameObject().GetComponent<OptionsController>();
    EXPECT_TRUE(options->JoystickToggle->isOn());
    // The two toggles exclude each other: switching the joystick on has switched touch off.
    EXPECT_FALSE(options->TouchToggle->isOn());
    options->MusicSlider->SetValue(0.3f);
    // The slider acts on the sound at once, before anything is saved and without a frame in
    // between.
    EXPECT_FLOAT_EQ(SoundManager::Instance->MusicVolume, 0.3f);
    run.Click("save_button");
    // Read afresh from the store, so that the values compared are those the save button wrote and
    // not the ones held by the widgets.
    const GameSettings stored = GameSettings::LoadFromDisk(run.store);
    EXPECT_EQ(stored.ControlMode(), ControlModeType::joystick);
    EXPECT_FLOAT_EQ(stored.MusicVolume(), 0.3f);
}

TEST_F(AuthoredScreens, ReturnLeavesAGameThatIsOver) {
    ToMainScreen();
    run.Click("play_button");
    ASSERT_TRUE(run.InScene("endless_scene"));
    // Queued before the game ends and with no frame in between, so the key is already down when
    // the dialog opens, and stays down for all its opening frames.
    run.input.Push(InputEvent::Key("Return", true));
    GameController::Instance->GameOver();
    run.Frames(kDialogFrames);
    run.input.Push(InputEvent::Key("Return", false));
    run.Frame();
    EXPECT_FALSE(log.Contains("QuitToMainScene")) << "a key held as the dialog opened must be let go first";
    // About 20 frames after the game ended, a third of a second at 60 frames a second. The 60
    // frames that follow carry the next press past the full second.
    run.Key("Return");
    EXPECT_FALSE(log.Contains("QuitToMainScene")) << "the card ignores keys for its first second";
    run.Frames(60);
    run.Key("Return");
    EXPECT_TRUE(log.Contains("QuitToMainScene"));
    EXPECT_TRUE(run.InScene("main_scene"));
}

}  // namespace
}  // namespace zo

// The desktop's conventions on the screens: Escape closes the open dialog or asks before quitting,
// the quit request reaches the program, and a game pauses when the window loses focus.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "dialog_frames.h"
#include "gameplay/game_controller.h"
#include "platform/audio/audio_source.h"
#include "screens_fixture.h"
#include "ui/application_quit.h"
#include "ui/dialog_controller.h"
#include "ui/escape_shortcut.h"
#include "ui/game_ui_controller.h"
#include "ui/loading_panel_controller.h"
#include "ui/options_controller.h"
#include "ui/pause_on_focus_loss.h"

namespace zo {
namespace {

using test::ScreensFixture;

// Builds a binding that calls a named operation of component T on the target. The name must be one
// that T registers, and T the type of a component the target carries when the binding runs.
template <class T>
OperationBinding Call(GameObject& target, std::string_view operation) {
    OperationBinding call;
    call.target = &target;
    call.component = &T::StaticType();
    call.operation = T::StaticType().FindOperation(operation);
    return call;
}

struct ScreenShortcuts : ScreensFixture {
    DialogController& MakeDialog(const char* name) {
        GameObject& dialog = world.CreateObject(name);
        world.CreateObject("content", &dialog);
        // Switched off before the controller is added, so the dialog starts closed and is opened
        // only by Show.
        dialog.SetActive(false);
        return dialog.AddComponent<DialogController>();
    }
    /// The main screen's Escape: with no dialog open it opens `quit`.
    EscapeShortcut& MakeEscape(DialogController& quit) {
        EscapeShortcut& escape = world.CreateObject("escape").AddComponent<EscapeShortcut>();
        escape.OnEscape = {Call<DialogController>(quit.gameObject(), "Show")};
        return escape;
    }
};

TEST_F(ScreenShortcuts, EscapeAsksBeforeQuittingAndClosesTheQuestionAgain) {
    DialogController& quit = MakeDialog("quit_dialog");
    MakeEscape(quit);
    Key("Escape");
    EXPECT_TRUE(quit.IsShown());
    // Lets the opening run to its end, so the second press meets a fully open dialog. That press
    // only starts the close, hence IsClosing first and IsShown false after another wait.
    Frames(kDialogFrames);
    Key("Escape");
    EXPECT_TRUE(quit.IsClosing());
    Frames(kDialogFrames);
    EXPECT_FALSE(quit.IsShown());
}

TEST_F(ScreenShortcuts, EscapeCancelsTheOptionsRatherThanHidingThem) {
    GameObject& sound = world.CreateObject("sound_manager");
    // Kept off until the music source is assigned, so the manager never wakes without one.
    sound.SetActive(false);
    AudioSource& music = world.CreateObject("music", &sound).AddComponent<AudioSource>();
    sound.AddComponent<SoundManager>().MusicSource = &music;
    sound.SetActive(true);
    DialogController& quit = MakeDialog("quit_dialog");
    DialogController& optionsDialog = MakeDialog("options_dialog");
    OptionsController& options = optionsDialog.gameObject().AddComponent<OptionsController>();
    // Gives Escape a cancel operation to call on this dialog. Simply hiding the dialog would skip
    // OptionsController's OnCancel and leave the changed volume in place.
    optionsDialog.gameObject().AddComponent<DialogCancel>().OnCancel = {
        Call<OptionsController>(optionsDialog.gameObject(), "OnCancel")};
    MakeEscape(quit);

    options.Show();
    Frames(kDialogFrames);
    // Moves the volume away from 0.5 so that cancelling has something to undo; without the undo
    // the check below would find 0.2.
    options.OnMusicVolumeChange(0.2f);
    Key("Escape");
    EXPECT_FLOAT_EQ(music.volume, 0.5f) << "the volume is put back";
    EXPECT_FALSE(quit.IsShown()) << "one press closes one thing";
    Frames(kDialogFrames);
    EXPECT_FALSE(optionsDialog.IsShown());
}

TEST_F(ScreenShortcuts, EscapeWaitsWhileTheLoadingPanelCoversTheScreen) {
    DialogController& quit = MakeDialog("quit_dialog");
    MakeEscape(quit);
    world.CreateObject("loading_panel").AddComponent<LoadingPanelController>();
    // This frame has to pass before Show, or the panel's own hiding would undo it and Escape would
    // find nothing in its way.
    Frame();  // the panel hides itself
    LoadingPanelController::Instance->Show();
    Key("Escape");
    EXPECT_FALSE(quit.IsShown());
}

TEST_F(ScreenShortcuts, TheQuitButtonAsksTheProgramToEnd) {
    ApplicationQuit& quit = world.CreateObject("quit").AddComponent<ApplicationQuit>();
    EXPECT_FALSE(world.quitRequested());
    // Quit only raises a flag on the world for the program to read, so the test carries on after
    // the call.
    quit.Quit();
    EXPECT_TRUE(world.quitRequested());
    EXPECT_TRUE(log.Contains("Quit requested"));
}

// A game with its two dialogs and the focus listener. The pointers refer to components owned by
// the world and stay valid as long as the test keeps its objects.
struct FocusLoss : ScreensFixture {
    GameController* game = nullptr;
    DialogController* pause = nullptr;
    DialogController* gameOver = nullptr;

    FocusLoss() {
        GameObject& canvas = world.CreateObject("canvas");
        // The canvas stays off until both dialogs are assigned, so the UI controller first becomes
        // active with its links complete. The game controller is created after that.
        canvas.SetActive(false);
        pause = &MakeDialog(canvas, "pause_dialog");
        gameOver = &MakeDialog(canvas, "game_over_dialog");
        GameUIController& ui = canvas.AddComponent<GameUIController>();
        ui.PauseDialog = pause;
        ui.GameOverDialog = gameOver;
        canvas.SetActive(true);
        GameObject& controller = world.CreateObject("game_controller");
        game = &controller.AddComponent<GameController>();
        controller.AddComponent<PauseOnFocusLoss>();
        // One frame lets the new components start before a test sends them anything.
        Frame();
    }
    DialogController& MakeDialog(GameObject& parent, const char* name) {
        GameObject& dialog = world.CreateObject(name, &parent);
        world.CreateObject("content", &dialog);
        dialog.SetActive(false);
        return dialog.AddComponent<DialogController>();
    }
};

TEST_F(FocusLoss, ARunningGamePausesAndStaysPausedWhenTheFocusReturns) {
    world.SendApplicationFocus(false);
    EXPECT_FALSE(game->Paused) << "heard in the next frame, not inside the call";
    Frame();
    EXPECT_TRUE(game->Paused);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(pause->IsShown());
    // Getting the focus back does not resume the game; after the dialog has had time to close, the
    // pause must still hold.
    world.SendApplicationFocus(true);
    Frames(kDialogFrames);
    EXPECT_TRUE(game->Paused);
    EXPECT_TRUE(pause->IsShown());
}

TEST_F(FocusLoss, AFocusLostAndBackBeforeTheNextFrameIsNotHeard) {
    // Both changes fall between two frames. Focus is looked at once per frame, and by then it is
    // back where it began, so there is no loss to act on.
    world.SendApplicationFocus(false);
    world.SendApplicationFocus(true);
    Frame();
    EXPECT_FALSE(game->Paused);
}

TEST_F(FocusLoss, AGameThatIsOverIsLeftAsItIs) {
    // The game ends before the focus goes, so the listener has to notice the finished game and
    // must not open the pause dialog over it.
    game->GameOver();
    world.SendApplicationFocus(false);
    Frame();
    EXPECT_FALSE(game->Paused);
    EXPECT_FALSE(pause->IsShown());
}

TEST_F(FocusLoss, LosingFocusWhileThePauseDialogClosesKeepsTheGamePaused) {
    game->Pause();
    Frames(kDialogFrames);
    game->Continue();
    // Three frames leave the dialog partway through its close, so the focus is lost before the
    // game has resumed.
    Frames(3);
    world.SendApplicationFocus(false);
    // Twice the usual wait gives the interrupted close time to run out. If it were still pending,
    // it would hide the dialog and set time running again within these frames.
    Frames(kDialogFrames * 2);
    EXPECT_TRUE(game->Paused);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(pause->IsShown());
}

}  // namespace
}  // namespace zo

#include "ui/pause_shortcut.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "ui/dialog_controller.h"
#include "ui/key_shortcut.h"

namespace zo {
namespace {

// Stands in for the game controller: counts the calls the keys make, and opens and closes the
// pause dialog as the real Pause and Continue do.
class FakeGame : public Component {
    ZO_COMPONENT(FakeGame, Component)
public:
    DialogController* dialog = nullptr;
    int pauses = 0, continues = 0;
    void Pause() {
        ++pauses;
        dialog->Show();
    }
    void Continue() {
        ++continues;
        dialog->Hide();
    }
    static void Operations(OperationTable<FakeGame>& t) {
        t.Add<&FakeGame::Pause>("Pause");
        t.Add<&FakeGame::Continue>("Continue");
    }
};

OperationBinding Call(GameObject& target, std::string_view operation) {
    OperationBinding b;
    b.target = Ref<GameObject>(&target);
    b.component = &FakeGame::StaticType();
    b.operation = FakeGame::StaticType().FindOperation(operation);
    return b;
}

struct ShortcutFixture : ::testing::Test {
    World world;
    InputSystem input{world};
    GameObject& gameObject = world.CreateObject("game_controller");
    FakeGame& game = gameObject.AddComponent<FakeGame>();
    DialogController& pause = MakeDialog("pause_dialog");
    DialogController& gameOver = MakeDialog("game_over_dialog");
    PauseShortcut& keys = world.CreateObject("keys").AddComponent<PauseShortcut>();

    ShortcutFixture() {
        game.dialog = &pause;
        keys.PauseDialog = Ref<DialogController>(&pause);
        keys.GameOverDialog = Ref<DialogController>(&gameOver);
        keys.OnPause = {Call(gameObject, "Pause")};
        keys.OnContinue = {Call(gameObject, "Continue")};
    }
    DialogController& MakeDialog(const char* name) {
        GameObject& dialog = world.CreateObject(name);
        world.CreateObject("content", &dialog);
        dialog.SetActive(false);
        return dialog.AddComponent<DialogController>();
    }
    void Press(const char* key) {
        input.Push(InputEvent::Key(key, true));
        world.Step();
        input.Push(InputEvent::Key(key, false));
        world.Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(ShortcutFixture, EscapeAndPPauseAndContinue) {
    Press("Escape");
    EXPECT_EQ(game.pauses, 1);
    EXPECT_TRUE(pause.IsShown());
    Frames(18);
    Press("P");
    EXPECT_EQ(game.continues, 1);
    Frames(18);
    EXPECT_FALSE(pause.IsShown());
    Press("Space");
    EXPECT_EQ(game.pauses + game.continues, 2) << "other keys do nothing";
}

TEST_F(ShortcutFixture, APressWhileClosingPausesAgain) {
    Press("P");
    Frames(18);
    Press("P");  // continue: the dialog starts closing
    ASSERT_TRUE(pause.IsClosing());
    Press("Escape");
    EXPECT_EQ(game.pauses, 2);
    Frames(40);
    EXPECT_TRUE(pause.IsShown()) << "the new pause wins over the close";
}

TEST_F(ShortcutFixture, NothingWhileTheGameIsOver) {
    gameOver.Show();
    Press("Escape");
    Press("P");
    EXPECT_EQ(game.pauses + game.continues, 0);
}

// The game-over card's confirm key: deaf for its first moment, and a key held through that moment
// must be let go before it counts.
TEST_F(ShortcutFixture, ADialogsShortcutIgnoresTheFireKeyUntilTheCardHasBeenSeen) {
    KeyShortcut& leave = world.CreateObject("game_over_keys").AddComponent<KeyShortcut>();
    leave.Keys = "Return";
    leave.Axis = "Jump";
    leave.Dialog = Ref<DialogController>(&gameOver);
    leave.ArmDelay = 1.0f;
    leave.OnPress = {Call(gameObject, "Continue")};
    game.dialog = &gameOver;
    input.Push(InputEvent::Key("Space", true));  // still firing as the ship dies
    Frames(1);
    gameOver.Show();
    Frames(30);
    Press("Space");  // the held key comes up, and a tap half a second in
    Press("Return");
    EXPECT_EQ(game.continues, 0) << "presses in the card's first second are ignored";
    input.Push(InputEvent::Key("Space", true));
    Frames(40);
    EXPECT_EQ(game.continues, 0) << "a key held through the deaf moment must be let go first";
    input.Push(InputEvent::Key("Space", false));
    Frames(1);
    Press("Space");
    EXPECT_EQ(game.continues, 1);
}

}  // namespace
}  // namespace zo

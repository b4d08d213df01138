// The keys dialog as a newcomer meets it: from the options, a new key for fire, kept across runs
// under its own store key while the settings record stays as it was.
#include <gtest/gtest.h>

#include "game_run.h"
#include "platform/widgets/button.h"
#include "progress/game_settings.h"
#include "progress/key_bindings_record.h"
#include "support/temp_dir.h"
#include "ui/controls_controller.h"
#include "ui/options_controller.h"

namespace zo {
namespace {

constexpr int kKeysDialogFrames = 20;

TEST(KeysDialog, ANewFireKeyIsKeptAndTheSettingsRecordStaysAsItWas) {
    test::TempDir dir("keys_dialog");
    {
        test::GameRun run(dir.path());
        ASSERT_TRUE(run.InScene("main_scene", 600));
        run.Click("options_button");
        run.Frames(kKeysDialogFrames);
        run.Click("keys_button");
        run.Frames(kKeysDialogFrames);
        run.Click("Fire_key_0");
        run.Key("Escape");  // keeps the old key, and the dialog stays open
        const ControlsController* keys = run.world.FindObjectOfType<ControlsController>();
        ASSERT_NE(keys, nullptr) << "Escape while a key was awaited closed the dialog";
        EXPECT_EQ(keys->EditedBindings().Key(InputAction::Fire, 0), "Space");

        run.Click("Fire_key_0");
        run.Key("J");
        EXPECT_EQ(keys->EditedBindings().Key(InputAction::Fire, 0), "J");
        EXPECT_EQ(run.input.keyBindings().Key(InputAction::Fire, 0), "Space") << "nothing applies before saving";
        run.Click("Pause_key_1");
        run.Key("Up");  // shared with move up: shown, and cannot be saved
        EXPECT_TRUE(keys->EditedBindings().HasConflicts());
        run.Key("Return");
        run.Frames(kKeysDialogFrames);
        EXPECT_EQ(run.world.FindObjectOfType<ControlsController>(), keys) << "saved with a shared key";
        EXPECT_EQ(run.store.GetString(KEY_BINDINGS_STORE_KEY), "");
        const GameObject* save = run.world.Find("keys_save_button");
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->GetComponent<Button>()->interactable);
        run.Click("Pause_key_1");
        run.Key("Backspace");
        EXPECT_FALSE(keys->EditedBindings().HasConflicts());

        run.Key("Return");  // saves the keys; the options beneath stay open and unsaved
        run.Frames(kKeysDialogFrames);
        EXPECT_EQ(run.world.FindObjectOfType<ControlsController>(), nullptr) << "the keys dialog closed";
        EXPECT_NE(run.world.FindObjectOfType<OptionsController>(), nullptr) << "the options closed too";
        EXPECT_EQ(run.input.keyBindings().Key(InputAction::Fire, 0), "J");
        EXPECT_EQ(run.store.GetString(KEY_BINDINGS_STORE_KEY),
                  R"({"MoveLeft":["Left","A"],"MoveRight":["Right","D"],"MoveUp":["Up","W"],)"
                  R"("MoveDown":["Down","S"],"Fire":["J",""],"Pause":["P",""]})");
        EXPECT_EQ(run.store.GetString(GameSettings::STORE_KEY), "") << "saving the keys wrote the settings record";
    }
    // The next start plays with J.
    test::GameRun again(dir.path());
    EXPECT_EQ(again.input.keyBindings().Key(InputAction::Fire, 0), "J");
    again.input.Push(InputEvent::Key("J", true));
    again.Frame();
    EXPECT_EQ(again.input.GetAxis("Jump"), 1.0f);
    again.input.Push(InputEvent::Key("J", false));
    again.input.Push(InputEvent::Key("Space", true));
    again.Frame();
    EXPECT_EQ(again.input.GetAxis("Jump"), 0.0f) << "the old fire key still fires";
}

}  // namespace
}  // namespace zo

// The endless scene's interface as authored: every reference resolves, the buttons and keys pause
// and continue the game, the game-over dialog repeats the final counters and the best score, and the scene's sound
// manager and explosions are wired.
#include <gtest/gtest.h>

#include "app/game_runtime.h"
#include "audio/audio_components.h"
#include "audio/particles_controller.h"
#include "audio/sound_manager.h"
#include "combat/combat_components.h"
#include "dialog_frames.h"
#include "gameplay/game_controller.h"
#include "gameplay/gameplay_components.h"
#include "hud_fixture.h"
#include "input/input_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/core_components.h"
#include "platform/input/input_components.h"
#include "platform/input/input_system.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/click_object.h"
#include "platform/widgets/widget_components.h"
#include "progress/best_score_record.h"
#include "support/runtime_options.h"
#include "ui/number_format.h"
#include "ui/safe_area.h"
#include "ui/ui_components.h"

namespace zo {
namespace {

// Starts the endless scene directly, without the splash or the menus, and checks its wiring, its
// pausing and its end of game. The fixture builds the runtime but does not start it: each test
// calls Load, and may first put into the store what the scene should find there. Click and Key
// step the world themselves, and Frames gives a dialog the time to finish its animation. The tests
// then read the world's time scale, the dialogs and the stored score.
struct EndlessSceneInterface : ::testing::Test {
    test::TempDir dir{"endless"};
    GameRuntime runtime{test::OfflineRuntimeOptions(dir.path(), 3)};
    World& world = runtime.world();
    InputSystem& input = runtime.input();

    void Load() {
        // One step follows the start, so that the tests look at a scene that has had its first
        // frame.
        runtime.Start("endless_scene");
        world.Step();
    }
    void Frames(int n) {
        // Steps the world alone, where GameRun's helpers run whole frames of the runtime.
        for (int i = 0; i < n; ++i) world.Step();
    }
    void Click(const char* name) {
        std::string error;
        EXPECT_TRUE(ClickObject(world, name, &error)) << error;
        world.Step();
    }
    void Key(const char* name) {
        input.Push(InputEvent::Key(name, true));
        world.Step();
        // The release gets a step of its own, so that a later press of the same key counts as a
        // new one.
        input.Push(InputEvent::Key(name, false));
        world.Step();
    }
};

TEST_F(EndlessSceneInterface, EveryPartIsWired) {
    Load();
    GameUIController* hud = GameUIController::Instance.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->ControlsPanel && hud->CoinsText && hud->ScoreText && hud->HealthSlider && hud->ShieldSlider &&
                hud->ShieldFill && hud->WaveText && hud->PauseDialog && hud->GameOverDialog);
    EXPECT_FALSE(hud->ControlsPanel->activeSelf()) << "touch is the default control mode";
    EXPECT_FALSE(hud->PauseDialog->IsShown());
    EXPECT_FALSE(hud->GameOverDialog->IsShown());
    for (DialogController* dialog : {hud->PauseDialog.get(), hud->GameOverDialog.get()})
        EXPECT_NE(dialog->gameObject().FindChild("content"), nullptr) << dialog->gameObject().name();
    std::vector<SafeArea*> safeAreas;
    world.FindObjectsOfType(safeAreas);
    EXPECT_FALSE(safeAreas.empty());

    SoundManager* sound = SoundManager::Instance.get();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->MusicSource && sound->FxSource && sound->Music && sound->CoinClip && sound->HealClip &&
                sound->UpgradeClip && sound->ExplosionClip);
    EXPECT_TRUE(sound->MusicSource->loop);
    ParticlesController* particles = ParticlesController::Instance.get();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->ExplosionParticles);
}

TEST_F(EndlessSceneInterface, PauseButtonAndKeysPauseAndContinue) {
    Load();
    DialogController* pause = GameUIController::Instance->PauseDialog.get();
    Click("pause_button");
    // The game stops in the step of the click itself, before the dialog has finished opening. The
    // dialog's animation runs on real time, so the frames below still move it.
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(pause->IsShown());
    Frames(kDialogFrames);
    Click("continue_button");
    Frames(kDialogFrames);
    EXPECT_FALSE(pause->IsShown());
    EXPECT_EQ(world.time().timeScale, 1.0f);

    Key("Escape");
    EXPECT_EQ(world.time().timeScale, 0.0f);
    Frames(kDialogFrames);
    // Opened with Escape and closed with P: the keys are interchangeable and work in both
    // directions.
    Key("P");
    Frames(kDialogFrames);
    EXPECT_FALSE(pause->IsShown());
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(EndlessSceneInterface, GameOverDialogShowsTheFinalScoreWaveAndBest) {
    // Saved before Load, so that the record is in the store when the scene starts.
    ASSERT_TRUE(SaveBestScore(runtime.store(), 5000));
    Load();
    GameController* game = GameController::Instance.get();
    ASSERT_NE(game, nullptr);
    game->AddScore(4321);
    game->GameOver();
    Frames(kDialogFrames);
    GameObject* dialog = world.Find("game_over_dialog");
    ASSERT_NE(dialog, nullptr);
    const Text* finalScore = dialog->FindPath("content/safe_area/panel/final_score_text")->GetComponent<Text>();
    // The score is padded with zeros to ten digits. At 4321 it stays below the stored 5000, so the
    // best line repeats the old record.
    EXPECT_EQ(finalScore->text, "0000004321");
    const Text* finalWave = dialog->FindPath("content/safe_area/panel/final_wave_text")->GetComponent<Text>();
    EXPECT_EQ(finalWave->text, GameUIController::Instance->WaveText->text);
    const Text* best = dialog->FindPath("content/safe_area/panel/best_score_text")->GetComponent<Text>();
    EXPECT_EQ(best->text, "BEST " + FormatN0(5000));
    Key("Escape");
    // The hidden dialog still exists; Find does not return it because it is inactive.
    EXPECT_FALSE(world.Find("pause_dialog")) << "the keys do not pause a game that is over";

    // Revived, the game goes on and beats the best at its next end.
    game->Revive();
    Frames(kDialogFrames);
    // Reviving keeps the score: 4321 + 1000 = 5321, which passes 5000.
    game->AddScore(1000);
    game->GameOver();
    Frames(kDialogFrames);
    // The pointer taken at the first end still serves, because the same dialog is shown again and
    // not a new one.
    EXPECT_EQ(best->text, "NEW BEST");
    // The store holds plain digits, without the padding of the final score or the formatting of
    // the best line.
    EXPECT_EQ(runtime.store().GetString(BEST_SCORE_STORE_KEY), "5321");
}

}  // namespace
}  // namespace zo

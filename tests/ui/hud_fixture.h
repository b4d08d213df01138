#pragma once
/// A world with the game manager over a fresh store, and the in-game display built in code the way
/// the endless scene authors it: counters, bars with the shield's fill, the controls panel and two
/// inactive dialogs with their "content".
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/world.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"
#include "progress/game_settings.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"
#include "ui/dialog_controller.h"
#include "ui/game_ui_controller.h"

namespace zo::test {

struct HudFixture : ::testing::Test {
    TempDir dir{"hud"};
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir.path());
    World world;
    OfflineGameServicesClient client{world.platformQueue()};

    GameObject* controls = nullptr;
    Text* coins = nullptr;
    Text* score = nullptr;
    Text* wave = nullptr;
    Slider* health = nullptr;
    Slider* shield = nullptr;
    UiImage* shieldFill = nullptr;
    DialogController* pause = nullptr;
    DialogController* gameOver = nullptr;

    HudFixture() { GameManager::Configure(world, *store, client, {}); }
    ~HudFixture() override { GameManager::Shutdown(); }

    /// Stores the settings the manager will read when the display asks for them first.
    void StoreControlMode(ControlModeType mode) {
        GameSettings settings;
        settings.SetControlMode(mode);
        ASSERT_TRUE(settings.SaveToDisk(*store));
    }

    /// Builds the display; the controller is created (Awake) last, with its references set.
    GameUIController& MakeHud() {
        GameObject& canvas = world.CreateObject("canvas");
        canvas.SetActive(false);
        controls = &world.CreateObject("controls_panel", &canvas);
        coins = &world.CreateObject("coins_text", &canvas).AddComponent<Text>();
        coins->text = "0";
        score = &world.CreateObject("score_text", &canvas).AddComponent<Text>();
        wave = &world.CreateObject("wave_text", &canvas).AddComponent<Text>();
        health = &MakeBar(canvas, "health_slider", 1.0f);
        shield = &MakeBar(canvas, "shield_slider", 1.0f);
        shieldFill = &world.CreateObject("fill", &shield->gameObject()).AddComponent<UiImage>();
        pause = &MakeDialog(canvas, "pause_dialog");
        gameOver = &MakeDialog(canvas, "game_over_dialog");
        GameUIController& hud = canvas.AddComponent<GameUIController>();
        hud.ControlsPanel = Ref<GameObject>(controls);
        hud.CoinsText = Ref<Text>(coins);
        hud.ScoreText = Ref<Text>(score);
        hud.WaveText = Ref<Text>(wave);
        hud.HealthSlider = Ref<Slider>(health);
        hud.ShieldSlider = Ref<Slider>(shield);
        hud.ShieldFill = Ref<UiImage>(shieldFill);
        hud.PauseDialog = Ref<DialogController>(pause);
        hud.GameOverDialog = Ref<DialogController>(gameOver);
        canvas.SetActive(true);
        return hud;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }

private:
    Slider& MakeBar(GameObject& parent, const char* name, float value) {
        GameObject& bar = world.CreateObject(name, &parent);
        bar.AddComponent<RectTransform>();
        Slider& slider = bar.AddComponent<Slider>();
        slider.interactable = false;
        slider.SetValueWithoutNotify(value);
        return slider;
    }
    DialogController& MakeDialog(GameObject& parent, const char* name) {
        GameObject& dialog = world.CreateObject(name, &parent);
        world.CreateObject("content", &dialog);
        dialog.SetActive(false);
        return dialog.AddComponent<DialogController>();
    }
};

}  // namespace zo::test

/*
 * Drives an endless game: it puts the player's ship on the field at the start, then looks at the
 * field each frame and asks for another wave when no enemy remains. The wave number lives in the
 * game controller and the placing is the spawner's work. The controller also calls SpawnPlayer to
 * bring the ship back on a revive.
 */
#include "gameplay/endless_screen.h"

#include "audio/sound_manager.h"
#include "combat/auto_fire.h"
#include "combat/enemy.h"
#include "combat/player.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/game_controller.h"
#include "platform/core/world.h"
#include "progress/control_mode_type.h"
#include "services/game_manager.h"
#include "ui/game_ui_controller.h"

namespace zo {

void EndlessScreen::Awake() { Instance = this; }

void EndlessScreen::Start() {
    SpawnPlayer();
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayMusic();
}

void EndlessScreen::Update() {
    const GameController* controller = GameController::Instance.get();
    if (!controller || controller->IsGameOver) return;
    const EndlessEnemySpawner* spawner = EndlessEnemySpawner::Instance.get();
    // Tested before the enemy search because the field is also empty during the spawner's opening
    // delay; without this test each of those frames would count up another wave.
    if (!spawner || spawner->IsSpawning()) return;
    if (world().AnyOfType<Enemy>()) return;
    SpawnEnemies_();
}

void EndlessScreen::SpawnEnemies_() {
    EndlessEnemySpawner* spawner = EndlessEnemySpawner::Instance.get();
    GameController* controller = GameController::Instance.get();
    if (!spawner || !controller || spawner->IsSpawning()) return;
    // Counted up first, so the spawner gets the new number: from 4, Waves becomes 5 and one row of
    // five ships is placed.
    controller->AddWave();
    spawner->SpawnEnemies(controller->Waves);
}

void EndlessScreen::SpawnPlayer() {
    World& w = world();
    if (w.AnyOfType<Player>()) return;
    GameManager& manager = GameManager::Instance();
    const std::shared_ptr<const ShipInfo>& info = manager.SelectedShipInfo();
    const GameObject* tmpl = info ? info->Template.get() : nullptr;
    if (!tmpl) return;
    GameObject& copy = w.Instantiate(*tmpl);
    Player* player = copy.GetComponent<Player>();
    if (!player) return;
    if (manager.GameSettings().ControlMode() == ControlModeType::joystick) {
        if (AutoFire* autoFire = copy.GetComponent<AutoFire>()) autoFire->SetEnabled(false);
        player->Speed = 5.0f;
    }
    if (GameUIController* ui = GameUIController::Instance.get())
        ui->SetShieldSliderColor(player->Color.WithAlpha(1.0f));
}

}  // namespace zo

/*
 * Adds the gameplay component types to the component registry in one call, a line for each type; a
 * new gameplay component meant for scene data needs its own line here.
 */
#include "gameplay/gameplay_components.h"

#include "gameplay/add_power_up.h"
#include "gameplay/coin.h"
#include "gameplay/drift_to_player.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/endless_screen.h"
#include "gameplay/game_controller.h"
#include "platform/core/component_registry.h"

namespace zo {

void RegisterGameplayComponents() {
    RegisterComponent<GameController>();
    RegisterComponent<EndlessScreen>();
    RegisterComponent<EndlessEnemySpawner>();
    RegisterComponent<Coin>();
    RegisterComponent<AddPowerUp>();
    RegisterComponent<DriftToPlayer>();
}

}  // namespace zo

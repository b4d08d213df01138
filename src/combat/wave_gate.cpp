/*
 * Destroys its object on waking when the game's current wave is outside the gate's range.
 */
#include "combat/wave_gate.h"

#include "gameplay/game_controller.h"
#include "platform/core/world.h"

namespace zo {

void WaveGate::Reflect(FieldVisitor& v) {
    v.Field("FromWave", FromWave);
    v.Field("UntilWave", UntilWave);
}

void WaveGate::Awake() {
    const GameController* controller = GameController::Instance.get();
    // A wave number below 1 also keeps the object.
    if (!controller || controller->Waves < 1) return;
    if (!Keeps(controller->Waves)) world().Destroy(gameObject());
}

}  // namespace zo

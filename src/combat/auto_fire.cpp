/*
 * Fires the guns of a ship without input. Awake collects the ship and its guns and fixes the
 * earliest firing time; from then on Update calls Fire on each gun in every frame where the ship
 * is not dead and no gun is firing.
 */
#include "combat/auto_fire.h"

#include "combat/gun.h"
#include "combat/gun_list.h"
#include "combat/ship.h"
#include "gameplay/game_controller.h"
#include "platform/core/world.h"

namespace zo {

void AutoFire::Reflect(FieldVisitor& v) {
    v.Field("FirstShotDelay", FirstShotDelay);
    v.Field("Randomize", Randomize);
}

bool AutoFire::IsDead() const {
    const Ship* ship = _ship.get();
    return ship && ship->IsDead();
}

bool AutoFire::IsFiring() const {
    for (const Ref<Gun>& ref : _guns)
        if (const Gun* gun = ref.get(); gun && gun->IsFiring) return true;
    return false;
}

bool AutoFire::IsGameOver() const {
    const GameController* controller = GameController::Instance.get();
    return controller && controller->IsGameOver;
}

void AutoFire::Awake() {
    _ship = gameObject().GetComponent<Ship>();
    CollectGuns(gameObject(), _guns, _gunSearch);
    // With FirstShotDelay at 1.5 the drawn delay lies between 0 and 3 seconds, 1.5 on average.
    const float delay = Randomize ? world().random().Range(0.0f, 2.0f * FirstShotDelay) : FirstShotDelay;
    _startFireTime = world().time().time + static_cast<double>(delay);
}

void AutoFire::Update() {
    if (IsDead() || IsFiring()) return;
    // The start time is not moved again, so it holds back only the first volley.
    if (_startFireTime > world().time().time) return;
    for (const Ref<Gun>& ref : _guns)
        if (Gun* gun = ref.get()) gun->Fire();
}

}  // namespace zo

/*
 * Hands the types below to the component registry in one call, one template instantiation per
 * type. Derived types get their own line even when their base is listed, as Enemy does beside
 * Ship.
 */
#include "combat/combat_components.h"

#include "combat/auto_aim_brust_gun.h"
#include "combat/auto_fire.h"
#include "combat/auto_target.h"
#include "combat/brust_gun.h"
#include "combat/bullet.h"
#include "combat/destroy_on_invisible.h"
#include "combat/enemy.h"
#include "combat/fall_down.h"
#include "combat/fire_ramp.h"
#include "combat/formation_flight.h"
#include "combat/gun.h"
#include "combat/missile.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "combat/ship.h"
#include "combat/spawn_shelter.h"
#include "combat/wave_gate.h"
#include "platform/core/component_registry.h"

namespace zo {

void RegisterCombatComponents() {
    RegisterComponent<Ship>();
    RegisterComponent<Player>();
    RegisterComponent<Enemy>();
    RegisterComponent<Gun>();
    RegisterComponent<BrustGun>();
    RegisterComponent<AutoAimBrustGun>();
    RegisterComponent<AutoFire>();
    RegisterComponent<AutoTarget>();
    RegisterComponent<Bullet>();
    RegisterComponent<Shield>();
    RegisterComponent<Missile>();
    // GravityMissile has no header named after it above; its declaration comes in through one of
    // the included combat headers, so dropping an include can break this line.
    RegisterComponent<GravityMissile>();
    RegisterComponent<FallDown>();
    RegisterComponent<DestroyOnInvisible>();
    RegisterComponent<FormationFlight>();
    RegisterComponent<FireRamp>();
    RegisterComponent<WaveGate>();
    RegisterComponent<SpawnShelter>();
}

}  // namespace zo

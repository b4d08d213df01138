#include "gameplay/add_power_up.h"

#include "combat/player.h"
#include "gameplay/tag_names.h"
#include "platform/core/world.h"

namespace zo {

void AddPowerUp::Reflect(FieldVisitor& v) { AssetFieldOf(v, "Powerup", Powerup); }

void AddPowerUp::OnTriggerEnter2D(GameObject& other) {
    if (_taked || other.tag() != TagNames::Player) return;
    Player* player = other.GetComponent<Player>();
    if (!player) return;
    // Set first: a second contact before the end-of-frame destruction must not apply it again.
    _taked = true;
    if (Powerup) Powerup->AddPowerup(*player);
    world().Destroy(gameObject());
}

}  // namespace zo

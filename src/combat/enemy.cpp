/*
 * Turns contacts into damage or death and pays the reward. A player ship's touch calls Explode
 * directly, while a bullet goes through TakeDamage, which calls Explode once health runs out.
 */
#include "combat/enemy.h"

#include "combat/bullet.h"
#include "combat/player.h"
#include "gameplay/game_controller.h"
#include "gameplay/tag_names.h"
#include "platform/core/world.h"

namespace zo {

void Enemy::Reflect(FieldVisitor& v) {
    Ship::Reflect(v);
    v.Field("Score", Score);
    v.Field("Coins", Coins);
    v.Field("DropItemProbability", DropItemProbability);
}

void Enemy::Explode() {
    DropItems_();
    Ship::Explode();
}

void Enemy::DropItems_() {
    if (_itemsDroped) return;
    // Set before paying, because Explode can run twice for one ramming: the player's contact
    // handler calls it too.
    _itemsDroped = true;
    GameController* controller = GameController::Instance.get();
    if (!controller) return;
    controller->AddScore(Score);
    controller->AddEnemyKilled(1);
    const Vec2 position = gameObject().position().xy();
    // Probability >= draw: a probability of 1 always drops a power-up, 0 almost never.
    if (DropItemProbability >= world().random().Value())
        controller->DropItem(position);
    else
        controller->DropCoin(Coins, position);
}

void Enemy::OnTriggerEnter2D(GameObject& other) {
    if (!TagBeginsWith(other.tag(), TagNames::Player)) return;
    // Bullets fired by the player carry a tag with the same beginning, so the component tells ship
    // and bullet apart.
    if (other.GetComponent<Player>()) {
        Explode();
    } else if (Bullet* bullet = other.GetComponent<Bullet>(); bullet && !bullet->IsSpent()) {
        TakeDamage(bullet->Damage);
        bullet->Explode();
    }
}

}  // namespace zo

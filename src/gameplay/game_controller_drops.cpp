// The drops of GameController: coins and power-up pickups left by destroyed enemies.
#include <array>
#include <string_view>

#include "combat/player.h"
#include "gameplay/coin.h"
#include "gameplay/game_controller.h"
#include "platform/core/world.h"

namespace zo {

namespace {
// A copy bears its template's name followed by "(Clone)"; the drop rule finds what is on the
// field by these names.
constexpr std::string_view kHealPickupName = "health_restore_powerup(Clone)";
constexpr std::string_view kShieldPickupName = "shield_powerup(Clone)";
constexpr std::string_view kUpgradePickupName = "gun_upgrade_powerup(Clone)";
constexpr std::string_view kWornShieldName = "shield(Clone)";
}  // namespace

void GameController::DropCoin(std::int32_t amount, Vec2 position) {
    const GameObject* tmpl = Coin.get();
    if (!tmpl) return;
    GameObject& copy = world().Instantiate(*tmpl, Vec3{position.x, position.y, 0.0f}, 0.0f);
    if (zo::Coin* coin = copy.GetComponent<zo::Coin>()) coin->Amount = amount;
}

void GameController::DropItem(Vec2 position) {
    World& w = world();
    const Player* player = w.FindObjectOfType<Player>();
    if (!player) return;

    std::array<const GameObject*, 3> eligible{};
    std::size_t count = 0;
    if (const GameObject* heal = HealItem.get(); heal && player->HealthPercent() < 1.0f && !w.Find(kHealPickupName))
        eligible[count++] = heal;
    if (const GameObject* shield = ShieldItem.get(); shield && !w.Find(kWornShieldName) && !w.Find(kShieldPickupName))
        eligible[count++] = shield;
    if (const GameObject* upgrade = UpgradeGunsItem.get();
        upgrade && player->CanUpgradeGuns() && !w.Find(kUpgradePickupName))
        eligible[count++] = upgrade;

    if (count == 0) {
        DropCoin(1, position);
        return;
    }
    const auto index = static_cast<std::size_t>(w.random().Range(0, static_cast<std::int32_t>(count)));
    w.Instantiate(*eligible[index], Vec3{position.x, position.y, 0.0f}, 0.0f);
}

}  // namespace zo

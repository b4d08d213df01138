// Drops: the choice between power-ups and the coin fallback, coins and pickups being taken.
#include <set>
#include <vector>

#include "combat/battle_fixture.h"
#include "combat/combat_components.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "gameplay/add_power_up.h"
#include "gameplay/coin.h"
#include "gameplay/game_controller.h"
#include "gameplay/powerup_info.h"
#include "platform/core/animation.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "ui/number_format.h"

namespace zo::test {
namespace {

// Builds a coin, a shield and three power-up templates, hands the pickups to a live
// GameController, and checks what DropItem and DropCoin create and what happens when a ship or
// something else touches it. The drop-rule and coin tests mostly drop at x = 100, far from a ship
// at the origin, so nothing takes the drop before DroppedHere finds it. The pickup tests do the
// opposite and place copies within reach of a ship. No ship exists until a test calls LivePlayer;
// the constructor makes only its template.
class Drops : public Battle {
protected:
    Drops() {
        Hud();
        controller = &world.CreateObject("game_controller").AddComponent<GameController>();
        GameObject& coin = Pickup("coin");
        coin.AddComponent<Coin>();
        coin.AddComponent<Animation>();
        controller->Coin = Ref<GameObject>(&coin);

        // The shield template has to exist before the shield power-up is made: PowerUp reads this
        // field and stores it in the entry, so a later assignment would leave the entry pointing
        // at nothing.
        shield = &world.CreateTemplate("shield");
        shield->SetLayer(Layer("PlayerShield"));
        shield->AddComponent<SpriteRenderer>();
        shield->AddComponent<Shield>();
        controller->HealItem = Ref<GameObject>(&PowerUp("health_restore_powerup", PowerupType::health));
        controller->ShieldItem = Ref<GameObject>(&PowerUp("shield_powerup", PowerupType::shield));
        controller->UpgradeGunsItem = Ref<GameObject>(&PowerUp("gun_upgrade_powerup", PowerupType::gun_upgrade));

        Player& tmpl = ShipTemplate<Player>("player", "Player", "Player");
        AddGun<Gun>(tmpl.gameObject(), BulletTemplate("bullet", "PlayerBullet"));
        playerTemplate = &tmpl;
    }
    // Makes the part shared by the coin and the power-ups: layer, sprite and a circle collider to
    // be touched by. The caller adds the component that gives the pickup its effect.
    GameObject& Pickup(std::string name) {
        GameObject& tmpl = world.CreateTemplate(std::move(name));
        tmpl.SetLayer(Layer("Pickup"));
        tmpl.AddComponent<SpriteRenderer>().sprite = dot;
        tmpl.AddComponent<CircleCollider2D>().radius = 0.3f;
        return tmpl;
    }
    // Each template gets a PowerupInfo of its own. Only the shield entry carries a template, since
    // it is the one that attaches an object to the ship.
    GameObject& PowerUp(std::string name, PowerupType type) {
        auto info = std::make_shared<PowerupInfo>();
        info->Type = type;
        if (type == PowerupType::shield) info->Template = Ref<GameObject>(shield);
        GameObject& tmpl = Pickup(std::move(name));
        tmpl.AddComponent<AddPowerUp>().Powerup = info;
        return tmpl;
    }
    // Every call adds another ship, which is how the tests with two ships get their second one.
    Player& LivePlayer(Vec2 at = {}) {
        return *world.Instantiate(playerTemplate->gameObject(), Vec3{at.x, at.y, 0.0f}, 0.0f).GetComponent<Player>();
    }
    /// Names of the objects at x = 100 (where the drops under test are made).
    std::vector<GameObject*> DroppedHere() const {
        std::vector<GameObject*> found;
        // The exact float comparison holds because 100 is representable and the drops are made at
        // just that x. Only root objects are searched.
        for (GameObject* root : world.roots())
            if (root->position().x == 100.0f) found.push_back(root);
        return found;
    }
    /// What `draws` item drops create, each one cleared before the next.
    std::set<std::string> DropKinds(int draws) {
        // A set folds repeats together, so the result tells which kinds can drop and not how
        // often.
        std::set<std::string> kinds;
        for (int i = 0; i < draws; ++i) {
            controller->DropItem({100.0f, 0.0f});
            for (GameObject* o : DroppedHere()) {
                std::string kind = o->name();
                // The amount becomes part of the coin's kind, so a fallback coin of the wrong
                // worth fails the comparison too.
                if (const Coin* coin = o->GetComponent<Coin>()) kind += " worth " + std::to_string(coin->Amount);
                kinds.insert(kind);
                world.Destroy(*o);
            }
            // The frame after the destruction keeps this drop from counting as a pickup still on
            // the field, which would hold back its kind in the next draw.
            Frames(1);
        }
        return kinds;
    }

    GameController* controller = nullptr;
    GameObject* shield = nullptr;
    Player* playerTemplate = nullptr;
};

// Each case puts a fresh ship into one state and compares the set of 40 draws for equality, so a
// kind that is missing fails as well as one that should not appear. Were three kinds equally
// likely, the chance of missing one in 40 draws would be about 3 × (2/3)^40, less than one in a
// million.
TEST_F(Drops, TheDropRuleOffersWhatTheShipCanUseAndOneOfEachKindAtMost) {
    struct Case {
        const char* name;
        bool hurt, wearsShield, gunsAtMax;
        std::vector<const char*> onField;
        std::set<std::string> drops;
    };
    const std::string heal = "health_restore_powerup(Clone)", shieldUp = "shield_powerup(Clone)",
                      upgrade = "gun_upgrade_powerup(Clone)", coin = "coin(Clone) worth 1";
    // In "no shield worn" the ship is unhurt, which rules out the heal, and its gun is at the top
    // level, which rules out the upgrade, so the shield alone is left. With a shield pickup
    // already lying there, the same ship gets the coin.
    const Case cases[] = {
        {"nothing to offer", false, true, true, {}, {coin}},
        {"everything", true, false, false, {}, {heal, shieldUp, upgrade}},
        {"a heal pickup lies on the field", true, false, false, {"health_restore_powerup"}, {shieldUp, upgrade}},
        {"no shield worn", false, false, true, {}, {shieldUp}},
        {"a gun can rise", false, true, false, {}, {upgrade}},
        {"a shield pickup lies on the field", false, false, true, {"shield_powerup"}, {coin}},
        {"an upgrade pickup lies on the field", false, true, false, {"gun_upgrade_powerup"}, {coin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player& player = LivePlayer();
        std::vector<GameObject*> extras;
        Frames(1);
        if (c.hurt) player.Health = 60.0f;
        if (c.wearsShield) player.AttachObject(*shield);
        player.gameObject().GetComponentInChildren<Gun>()->Level = c.gunsAtMax ? 5.0f : 1.0f;
        for (const char* name : c.onField) {
            const GameObject* tmpl = nullptr;
            // The name must match one of the three templates; any other leaves the pointer null
            // for the Instantiate call below.
            for (const Ref<GameObject>* r :
                 {&controller->HealItem, &controller->ShieldItem, &controller->UpgradeGunsItem})
                if ((*r)->name() == name) tmpl = r->get();
            // At x = -50 the pickup is out of the ship's reach and is not counted by DroppedHere.
            extras.push_back(&world.Instantiate(*tmpl, Vec3{-50.0f, 0.0f, 0.0f}, 0.0f));
        }
        EXPECT_EQ(DropKinds(40), c.drops);
        world.Destroy(player.gameObject());
        for (GameObject* o : extras) world.Destroy(*o);
        // The old ship and the extra pickups must be gone before the next case, or they would
        // influence its drops.
        Frames(1);
    }
}

TEST_F(Drops, WithoutAPlayerShipAnItemDropCreatesNothingNotEvenACoin) {
    controller->DropItem({100.0f, 0.0f});
    EXPECT_TRUE(DroppedHere().empty());
}

TEST_F(Drops, ACoinDropIsWorthTheAmountGiven) {
    controller->DropCoin(12, {100.0f, 2.0f});
    const std::vector<GameObject*> dropped = DroppedHere();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->position(), (Vec3{100.0f, 2.0f, 0.0f}));
    EXPECT_EQ(dropped[0]->GetComponent<Coin>()->Amount, 12);
}

// More than five different values among ten coins rules out one speed shared by all, while leaving
// room for a chance repeat.
TEST_F(Drops, TheCoinsAnimationsRunAtRandomSpeedsFromZeroToOne) {
    std::set<float> speeds;
    for (int i = 0; i < 10; ++i) controller->DropCoin(1, {100.0f, static_cast<float>(i)});
    Frames(1);
    for (GameObject* coin : DroppedHere()) {
        const float speed = coin->GetComponent<Animation>()->Speed;
        EXPECT_GE(speed, 0.0f);
        EXPECT_LE(speed, 1.0f);
        speeds.insert(speed);
    }
    EXPECT_GT(speeds.size(), 5u);
}

TEST_F(Drops, TheShipTakesACoinOnceAndItsBulletsNever) {
    controller->DropCoin(5, {0.0f, 0.0f});
    // A bullet of the player's side on the ship's layer: only its tag keeps it from the coin.
    LiveBullet(BulletTemplate("odd_bullet", "Player"), "PlayerBullet", {0.1f, 0.0f});
    Frames(2);
    EXPECT_EQ(controller->Coins, 0);
    // The coin must still be there, or the second half would prove nothing about the ships.
    ASSERT_NE(world.Find("coin(Clone)"), nullptr);

    // Two ships touch it in the same step: it pays once.
    LivePlayer({0.0f, 0.2f});
    // Both ships are 0.2 from the coin, on opposite sides. Paying each of them would give 10
    // instead of 5.
    LivePlayer({0.0f, -0.2f});
    Frames(2);
    EXPECT_EQ(controller->Coins, 5);
    EXPECT_EQ(world.Find("coin(Clone)"), nullptr);
    EXPECT_EQ(Hud().coins->text, FormatN0(5));
}

TEST_F(Drops, PickupsApplyTheirPowerUpOnce) {
    Player& player = LivePlayer();
    Frames(1);
    player.Health = 40.0f;
    // Clearing here leaves only the messages of the three pickups to be counted.
    log.Clear();
    for (const char* name : {"health_restore_powerup", "shield_powerup", "gun_upgrade_powerup"}) {
        const GameObject* tmpl = nullptr;
        for (const Ref<GameObject>* r : {&controller->HealItem, &controller->ShieldItem, &controller->UpgradeGunsItem})
            if ((*r)->name() == name) tmpl = r->get();
        world.Instantiate(*tmpl, Vec3{0.1f, 0.0f, 0.0f}, 0.0f);
    }
    Frames(2);
    EXPECT_EQ(player.Health, 100.0f);
    EXPECT_NE(player.gameObject().FindChild("shield(Clone)"), nullptr);
    EXPECT_EQ(player.gameObject().GetComponentInChildren<Gun>()->Level, 2.0f);
    // The log shows a double use that the values might hide: a second heal could still leave the
    // health at 100.
    const std::vector<std::string> messages = log.Messages();
    for (const char* line :
         {"AddPowerup: Type = health", "AddPowerup: Type = shield", "AddPowerup: Type = gun_upgrade"})
        EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1) << line;
    for (const char* name : {"health_restore_powerup(Clone)", "shield_powerup(Clone)", "gun_upgrade_powerup(Clone)"})
        EXPECT_EQ(world.Find(name), nullptr) << name;
}

// Either ship may win the pickup, so the sum is checked: one gun rises from 1 to 2 and the other
// stays at 1, giving 3. If both took it the sum would be 4.
TEST_F(Drops, APickupTouchedByTwoShipsInOneStepIsTakenOnce) {
    Player& left = LivePlayer({-0.2f, 0.0f});
    Player& right = LivePlayer({0.2f, 0.0f});
    Frames(1);
    world.Instantiate(*controller->UpgradeGunsItem, Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
    Frames(2);
    const float levels = left.gameObject().GetComponentInChildren<Gun>()->Level +
                         right.gameObject().GetComponentInChildren<Gun>()->Level;
    EXPECT_EQ(levels, 3.0f);
}

// The object has the player's tag, layer and a collider but no Player component, so tag and layer
// alone must not be enough to take a pickup.
TEST_F(Drops, APickupStaysWhenWhatTouchesItIsNoShip) {
    GameObject& thing = world.CreateObject("thing");
    thing.SetTag("Player");
    thing.SetLayer(Layer("Player"));
    thing.AddComponent<CircleCollider2D>();
    world.Instantiate(*controller->HealItem, Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
    Frames(2);
    EXPECT_NE(world.Find("health_restore_powerup(Clone)"), nullptr);
}

TEST_F(Drops, APowerUpEntryIsReadFromItsFile) {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterCombatComponents();
    std::string error;
    // The cast is valid because the asset was requested by PowerupInfo's own asset type.
    const auto info = std::static_pointer_cast<const PowerupInfo>(
        world.assets().Get(world, PowerupInfo::StaticAssetType(), "shield_powerup", error));
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->Type, PowerupType::shield);
    EXPECT_EQ(info->Sprite, dot);
    ASSERT_TRUE(info->Template);
    EXPECT_EQ(info->Template->name(), "shield");

    Player& player = LivePlayer();
    // The alpha of 0 is deliberate: the worn shield must take red, green and blue from the ship
    // yet show an alpha of 1.
    player.Color = {1.0f, 0.5f, 0.0f, 0.0f};
    Frames(1);
    log.Clear();
    info->AddPowerup(player);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"AddPowerup: Type = shield"}));
    Frames(1);
    const Shield* worn = player.gameObject().GetComponentInChildren<Shield>();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->Health, 120.0f);
    EXPECT_EQ(worn->gameObject().GetComponent<SpriteRenderer>()->color, (Color{1.0f, 0.5f, 0.0f, 1.0f}));
}

}  // namespace
}  // namespace zo::test

// The contact rules of ships and bullets, driven by real trigger contacts.
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "combat/enemy.h"
#include "combat/player.h"
#include "combat/ship.h"
#include "gameplay/game_controller.h"

namespace zo::test {
namespace {

// Each test case puts one live ship and one other object in overlap, steps the real physics, and
// compares what is left with a row of expected results. The two enums choose what is built: the
// receiver's ship class, and a bullet, a ramming ship or a bare tagged collider to meet it. The
// receiver is stepped once on its own before the other object appears, so damage is counted from a
// started ship. Survival is read through Ref handles, because either object may be destroyed by
// the contact.
enum class Receiver { Player, Enemy, PlainShip };
enum class Other { Bullet, EnemyShip, PlayerShip, TaggedNothing };

struct ContactCase {
    const char* name;
    Receiver receiver;
    Other other;
    // For a plain ship tagged "Enemy", the tag "xEnemyBullet" must do no harm: holding the ship's
    // tag anywhere in the bullet's tag is enough to let it pass.
    const char* otherTag;    // the other object's tag
    const char* otherLayer;  // the layer it sits on (so that it meets the receiver)
    // Not compared when receiverGone is true, so the 100 in EnemyRammedByPlayer checks nothing.
    float receiverHealth;    // expected after the contact
    bool receiverGone;
    bool otherGone;
    // Kept apart from otherGone because a plain ship makes the bullet vanish without a trail,
    // while Player and Enemy receivers expect both.
    bool trailLeftBehind;  // the bullet exploded (its trail fades where it ended)
    // It counts whichever side the enemy is on: PlayerRammedByEnemy expects 1 because the rammer
    // dies.
    std::int64_t score;    // reward paid by a destroyed enemy
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ContactCase; failures then show the case name instead of raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ContactRules : public Battle, public ::testing::WithParamInterface<ContactCase> {
protected:
    ContactRules() {
        GameObject& controller = world.CreateObject("game_controller");
        controller.AddComponent<GameController>();
    }
    /// A bullet's trail detached by its explosion lies at the scene root.
    bool TrailLeftBehind() const {
        // A trail still attached is a child of its bullet, so only a detached one can match here.
        for (const GameObject* root : world.roots())
            if (root->name() == "particles") return true;
        return false;
    }
};

TEST_P(ContactRules, Apply) {
    const ContactCase& c = GetParam();
    Ship* receiver = nullptr;
    switch (c.receiver) {
        case Receiver::Player:
            receiver = &ShipTemplate<Player>("player", "Player", "Player");
            break;
        case Receiver::Enemy:
            receiver = &ShipTemplate<Enemy>("enemy", "Enemy", "Enemy");
            break;
        case Receiver::PlainShip:
            // Shares the enemy's tag and layer, so only the base Ship class sets its results
            // apart.
            receiver = &ShipTemplate<Ship>("ship", "Enemy", "Enemy");
            break;
    }
    GameObject& ship = world.Instantiate(receiver->gameObject(), Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
    const Ref<GameObject> shipRef(ship);
    Frames(1);  // started: full health

    Ref<GameObject> otherRef;
    switch (c.other) {
        case Other::Bullet: {
            GameObject& tmpl = BulletTemplate("bullet", c.otherLayer);
            // The centres are about 0.14 apart and the radii add up to 0.45, so the motionless
            // bullet overlaps the ship from the start.
            otherRef = LiveBullet(tmpl, c.otherTag, {0.1f, 0.1f}, 10.0f).gameObject();
            break;
        }
        case Other::EnemyShip: {
            Enemy& tmpl = ShipTemplate<Enemy>("rammer", c.otherTag, c.otherLayer);
            otherRef = world.Instantiate(tmpl.gameObject(), Vec3{0.2f, 0.0f, 0.0f}, 0.0f);
            break;
        }
        case Other::PlayerShip: {
            Player& tmpl = ShipTemplate<Player>("rammer", c.otherTag, c.otherLayer);
            otherRef = world.Instantiate(tmpl.gameObject(), Vec3{0.2f, 0.0f, 0.0f}, 0.0f);
            break;
        }
        case Other::TaggedNothing: {
            GameObject& thing = world.CreateObject("thing");
            thing.SetTag(c.otherTag);
            thing.SetLayer(Layer(c.otherLayer));
            // No ship or bullet component is added, so a matching tag and layer alone must cause
            // no damage.
            thing.AddComponent<CircleCollider2D>();
            otherRef = thing;
            break;
        }
    }
    Frames(2);

    EXPECT_EQ(!shipRef, c.receiverGone);
    // The plain reference `ship` dangles once the object is destroyed, so health is read only
    // while the handle still holds.
    if (shipRef) {
        EXPECT_EQ(ship.GetComponent<Ship>()->Health, c.receiverHealth);
    }
    EXPECT_EQ(!otherRef, c.otherGone);
    EXPECT_EQ(TrailLeftBehind(), c.trailLeftBehind);
    EXPECT_EQ(GameController::Instance->Score, c.score);
}

// Layers only decide which pairs meet; a bullet of the ship's own side is put on the layer of the
// other side's bullets so that its tag alone decides.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactRules,
    ::testing::Values(ContactCase{"PlayerHitByEnemyBullet", Receiver::Player, Other::Bullet, "EnemyBullet",
                                  "EnemyBullet", 90, false, true, true, 0},
                      ContactCase{"PlayerPassesOwnBullet", Receiver::Player, Other::Bullet, "PlayerBullet",
                                  "EnemyBullet", 100, false, false, false, 0},
                      ContactCase{"PlayerRammedByEnemy", Receiver::Player, Other::EnemyShip, "Enemy", "Enemy", 50,
                                  false, true, false, 1},
                      ContactCase{"PlayerIgnoresEnemyTaggedThing", Receiver::Player, Other::TaggedNothing, "Enemy",
                                  "Enemy", 100, false, false, false, 0},
                      ContactCase{"EnemyHitByPlayerBullet", Receiver::Enemy, Other::Bullet, "PlayerBullet",
                                  "PlayerBullet", 90, false, true, true, 0},
                      ContactCase{"EnemyPassesOwnBullet", Receiver::Enemy, Other::Bullet, "EnemyBullet", "PlayerBullet",
                                  100, false, false, false, 0},
                      ContactCase{"EnemyRammedByPlayer", Receiver::Enemy, Other::PlayerShip, "Player", "Player", 100,
                                  true, false, false, 1},
                      ContactCase{"EnemyIgnoresPlayerTaggedThing", Receiver::Enemy, Other::TaggedNothing, "Player",
                                  "Player", 100, false, false, false, 0},
                      ContactCase{"ShipHitByOtherSidesBullet", Receiver::PlainShip, Other::Bullet, "PlayerBullet",
                                  "PlayerBullet", 90, false, true, false, 0},
                      ContactCase{"ShipPassesBulletHoldingItsTag", Receiver::PlainShip, Other::Bullet, "xEnemyBullet",
                                  "PlayerBullet", 100, false, false, false, 0}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zo::test

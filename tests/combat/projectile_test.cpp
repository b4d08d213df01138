// Bullets, the shield, missiles and the small movers.
#include <vector>

#include "battle_fixture.h"
#include "combat/destroy_on_invisible.h"
#include "combat/enemy.h"
#include "combat/fall_down.h"
#include "combat/missile.h"
#include "combat/player.h"
#include "combat/shield.h"

namespace zo::test {
namespace {

// Drives bullets, the shield, missiles and small movers through a simulated world and reads back
// what became of them. The constructor prepares templates; a test instantiates copies, advances
// the world with Frames or Seconds, then checks position, health, the HUD bar or whether the
// object still exists. Removal takes effect while the world steps, so tests hold a Ref and look at
// it after stepping, since a plain reference would dangle.
class Projectiles : public Battle {
protected:
    Projectiles() {
        enemyBullet = &BulletTemplate("enemy_bullet", "EnemyBullet");
        shieldTemplate = &world.CreateTemplate("shield");
        shieldTemplate->SetLayer(Layer("PlayerShield"));
        shieldTemplate->AddComponent<SpriteRenderer>();
        // At full size the area reaches 0.8 × 1.5 = 1.2 units from the ship's centre, so the hits
        // placed at distance 0.7 land inside it.
        shieldTemplate->AddComponent<CircleCollider2D>().radius = 0.8f;
        shieldTemplate->AddComponent<Shield>();
        shieldTemplate->SetLocalScale({1.5f, 1.5f, 1.0f});
        playerTemplate = &ShipTemplate<Player>("player", "Player", "Player", 0.3f);
    }
    /// The player's ship at the origin wearing a started shield, grown to full size unless
    /// `popInDone` is false (its trigger area grows with it).
    Shield& ShieldedPlayer(bool popInDone = true) {
        GameObject& ship = world.Instantiate(playerTemplate->gameObject(), Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
        // AttachObject makes the copy, so the shield has to be looked up among the ship's children
        // afterwards. The returned reference is good only while that shield lives; tests that
        // destroy it take a Ref first.
        ship.GetComponent<Player>()->AttachObject(*shieldTemplate);
        Frames(1);
        if (popInDone) Seconds(1.0);
        return *ship.GetComponentInChildren<Shield>();
    }
    GameObject* RootNamed(std::string_view name) const {
        for (GameObject* root : world.roots())
            if (root->name() == name) return root;
        return nullptr;
    }

    GameObject* enemyBullet = nullptr;
    GameObject* shieldTemplate = nullptr;
    Player* playerTemplate = nullptr;
};

TEST_F(Projectiles, ABulletFliesAlongItsUpAxisInGameTime) {
    GameObject& copy = world.Instantiate(*enemyBullet, Vec3{100.0f, 0.0f, 0.0f}, -90.0f);  // facing right
    // The second argument is the speed: 10.25 units per second for one second carries the bullet
    // from x = 100 to 110.25.
    copy.GetComponent<Bullet>()->Initialize(10.0f, 10.25f, Color::White(), "EnemyBullet");
    Seconds(1.0);
    EXPECT_NEAR(copy.position().x, 110.25f, 1e-3f);
    EXPECT_NEAR(copy.position().y, 0.0f, 1e-4f);
    // If the bullet moved by unscaled time, the next second would take it on to 120.5.
    world.time().timeScale = 0.0f;
    Seconds(1.0);
    EXPECT_NEAR(copy.position().x, 110.25f, 1e-3f) << "stands still at time scale 0";
}

TEST_F(Projectiles, ABulletLeavingTheViewExplodesAndItsTrailFadesForASecond) {
    GameObject& copy = world.Instantiate(*enemyBullet, Vec3{0.0f, 4.5f, 0.0f}, 0.0f);
    // Taken before the flight, because the bullet is gone when the loop ends and only a Ref can
    // report that.
    const Ref<GameObject> bullet(copy);
    copy.GetComponent<Bullet>()->Initialize(10.0f, 6.0f, Color::White(), "EnemyBullet");
    const Ref<GameObject> trail(copy.FindChild("particles"));
    int frames = 0;
    // Stopping on the very frame the bullet disappears makes the trail's remaining life countable
    // from here. The limit of 60 frames keeps a bullet that is never removed from hanging the
    // test.
    while (bullet && frames < 60) {
        world.Step();
        ++frames;
    }
    ASSERT_FALSE(bullet) << "gone once out of the view";
    ASSERT_TRUE(trail);
    // The trail has to leave its parent before the bullet is destroyed, or it would go with it and
    // could not fade.
    EXPECT_EQ(trail->parent(), nullptr) << "left where the bullet ended";
    EXPECT_FALSE(trail->GetComponent<ParticleSystem>()->isPlaying());
    // At 60 frames a second, 58 frames fall just short of the trail's second and the 3 after them
    // pass it, which leaves a little slack on both sides.
    Frames(58);
    EXPECT_TRUE(trail);
    Frames(3);
    EXPECT_FALSE(trail) << "one second later";
}

TEST_F(Projectiles, ABulletWithoutATrailExplodesWithoutOne) {
    GameObject& bare = BulletTemplate("bare", "EnemyBullet", /*trail=*/false);
    Bullet& bullet = LiveBullet(bare, "EnemyBullet", {0.0f, 0.0f});
    bullet.Explode();
    Frames(1);
    // Counting the roots catches a surviving bullet as well as a trail object left behind by
    // mistake.
    EXPECT_EQ(world.roots().size(), 1u) << "only the camera is left";
}

TEST_F(Projectiles, TenEnemyBulletsUseUpAShieldAndNoneReachesTheShip) {
    const Slider& bar = *Hud().shield;
    Shield& shield = ShieldedPlayer();
    EXPECT_EQ(bar.value(), 1.0f) << "a full bar when it starts";
    const Ref<GameObject> shieldRef(shield.gameObject());
    const Player& player = *shield.gameObject().parent()->GetComponent<Player>();
    EXPECT_EQ(shield.gameObject().localPosition(), (Vec3{0.0f, 0.0f, 0.0f}));
    // Each bullet takes 10 of the shield's 100: after the third, health is 70 and the bar settles
    // at 0.7.
    for (int i = 1; i <= 10; ++i) {
        // Inside the shield's area but outside the ship's, as a bullet is when it first meets it.
        LiveBullet(*enemyBullet, "EnemyBullet", {0.0f, 0.7f});
        Frames(1);
        // The tenth hit removes the shield, so its health can be read only after the first nine.
        // The assertion ends the test before a shield that vanished early is dereferenced.
        if (i < 10) {
            ASSERT_TRUE(shieldRef) << i;
            EXPECT_EQ(shield.Health, 100.0f - 10.0f * static_cast<float>(i));
        }
        Frames(15);  // the bar's animation
        EXPECT_NEAR(bar.value(), 1.0f - 0.1f * static_cast<float>(i), 1e-5f) << i;
    }
    EXPECT_FALSE(shieldRef) << "destroyed by the tenth";
    EXPECT_EQ(player.Health, 100.0f) << "the shield does not pass the damage on";
}

TEST_F(Projectiles, ABulletMeetingShieldAndShipAtOnceHitsTheShield) {
    Shield& shield = ShieldedPlayer();
    const Player& player = *shield.gameObject().parent()->GetComponent<Player>();
    // Inside the ship's own area too, as a bullet fired from within the shield's radius is.
    const Ref<GameObject> bullet(LiveBullet(*enemyBullet, "EnemyBullet", {0.0f, 0.1f}).gameObject());
    // One step has the bullet overlapping both areas. The shield alone must lose 10, and the
    // bullet must be used up so that it cannot strike the hull on a later frame.
    Frames(1);
    EXPECT_EQ(shield.Health, 90.0f);
    EXPECT_EQ(player.Health, 100.0f);
    EXPECT_FALSE(bullet);
    shield.Health = 0.0f;  // a shield that is gone protects nothing
    world.Destroy(shield.gameObject());
    Frames(1);
    // The same spot without the shield now costs the ship 10, which proves that the first bullet
    // really was within the ship's reach.
    LiveBullet(*enemyBullet, "EnemyBullet", {0.0f, 0.1f});
    Frames(1);
    EXPECT_EQ(player.Health, 90.0f);
}

TEST_F(Projectiles, AHitLargerThanTheRestDrivesTheShieldBelowZero) {
    Shield& shield = ShieldedPlayer();
    const Ref<GameObject> shieldRef(shield.gameObject());
    shield.Health = 5.0f;
    // The last argument is the damage: 5 - 30 = -25. Unlike a ship's health, the shield's is not
    // held at zero.
    LiveBullet(*enemyBullet, "EnemyBullet", {0.0f, 0.7f}, 30.0f);
    Frames(1);
    EXPECT_EQ(shield.Health, -25.0f);
    // The drained shield is still readable on the frame of the hit and is gone one frame later.
    Frames(1);
    EXPECT_FALSE(shieldRef);
}

TEST_F(Projectiles, TheShieldLetsItsOwnSidesBulletsAndShipsPass) {
    Shield& shield = ShieldedPlayer();
    // An own-side bullet on the enemy bullets' layer (so that it meets the shield), and an enemy
    // ship on a layer the shield meets: neither is a hit for the shield.
    const Ref<GameObject> own(LiveBullet(*enemyBullet, "PlayerBullet", {0.0f, 0.7f}).gameObject());
    GameObject& rammer = world.CreateObject("rammer");
    rammer.SetTag("Enemy");
    rammer.SetLayer(Layer("EnemyBullet"));
    // With its radius of 0.1 the rammer spans x from 0.6 to 0.8, well inside the shield, so
    // unchanged health means that the contact was ignored and not that it was missed.
    rammer.SetPosition({0.7f, 0.0f, 0.0f});
    rammer.AddComponent<CircleCollider2D>().radius = 0.1f;
    Frames(2);
    EXPECT_EQ(shield.Health, 100.0f);
    EXPECT_TRUE(own);
}

TEST_F(Projectiles, TheShieldShowsItsColourOpaqueAndPopsIn) {
    struct Case {
        float alpha, shown;
    };
    // An alpha below 1 is raised to 1 and a larger one is kept: 0.5 shows as 1.0, while 1.5 stays
    // 1.5.
    for (const Case c : {Case{0.5f, 1.0f}, Case{1.0f, 1.0f}, Case{1.5f, 1.5f}}) {
        GameObject& copy = world.Instantiate(*shieldTemplate, Vec3{50.0f, 0.0f, 0.0f}, 0.0f);
        copy.GetComponent<Shield>()->Initialize({0.1f, 0.2f, 0.3f, c.alpha});
        EXPECT_EQ(copy.GetComponent<SpriteRenderer>()->color, (Color{0.1f, 0.2f, 0.3f, c.shown})) << c.alpha;
    }
    Shield& shield = ShieldedPlayer(/*popInDone=*/false);
    // One frame after attaching, the scale is still under a third of its final 1.5.
    EXPECT_LT(shield.gameObject().localScale().x, 0.5f) << "grows from nothing";
    Seconds(1.0);
    // Compared exactly, so the growth has to finish on the template's scale and not merely near
    // it.
    EXPECT_EQ(shield.gameObject().localScale(), (Vec3{1.5f, 1.5f, 1.0f})) << "back to its authored size";
}

TEST_F(Projectiles, FallDownGoesStraightDownWhateverItsRotation) {
    GameObject& coin = world.CreateObject("coin");
    coin.SetRotation(70.0f);
    coin.AddComponent<FallDown>();
    Seconds(1.0);
    // Falling along its own tilted axis would have carried the coin about 2.8 units sideways.
    EXPECT_NEAR(coin.position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(coin.position().y, -3.0f, 1e-3f);
}

TEST_F(Projectiles, AMissileFliesLikeABulletAndExplodesOnlyWhenAsked) {
    GameObject& missile = world.CreateObject("missile");
    missile.SetRotation(90.0f);  // facing left
    missile.AddComponent<GravityMissile>();
    const Ref<GameObject> ref(missile);
    Seconds(1.0);
    EXPECT_NEAR(missile.position().x, -5.0f, 1e-3f);
    // The component was added as GravityMissile and is fetched here through its base type Missile.
    missile.GetComponent<Missile>()->Explode();
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Projectiles, DestroyOnInvisibleRemovesWhatLeavesTheView) {
    GameObject& pickup = world.CreateObject("pickup");
    pickup.SetPosition({0.0f, -4.8f, 0.0f});
    pickup.AddComponent<SpriteRenderer>().sprite = dot;
    pickup.AddComponent<FallDown>();
    pickup.AddComponent<DestroyOnInvisible>();
    const Ref<GameObject> ref(pickup);
    // Two frames at 3 units per second lower the pickup by 0.1, to y = -4.9, where it still counts
    // as visible. The half second after that takes it to about -6.4.
    Frames(2);
    EXPECT_TRUE(ref);
    Seconds(0.5);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace zo::test

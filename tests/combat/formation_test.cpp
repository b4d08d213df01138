// How enemies fly and fight as the waves climb, and what shelters and rewards the player's ship:
// formation flight, wave gates, the fire ramp, the spawn shelter, drifting coins and firepower.
#include <algorithm>

#include "battle_fixture.h"
#include "combat/auto_fire.h"
#include "combat/brust_gun.h"
#include "combat/enemy.h"
#include "combat/fire_ramp.h"
#include "combat/firepower.h"
#include "combat/formation_flight.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "combat/spawn_shelter.h"
#include "combat/wave_gate.h"
#include "gameplay/drift_to_player.h"
#include "gameplay/game_controller.h"

namespace zo::test {
namespace {

// Steps a small battle world frame by frame and checks how enemies dive, how a spawn shelter holds
// them off, how waves change guns and their fire, how coins are drawn in and how firepower adds
// up. The fixture builds one player and one enemy template. A test first sets up the templates and
// then makes live copies, because the copies carry what the templates held at that moment. Results
// are read from the copies, except for firepower, which is worked out on the template itself.
class Formation : public Battle {
protected:
    Formation() {
        playerTemplate = &ShipTemplate<Player>("player", "Player", "Player", 0.2f);
        enemyTemplate = &ShipTemplate<Enemy>("enemy", "Enemy", "Enemy", 0.3f);
        // This points at the template's component, not at that of a flying ship. Tests set it
        // before EnemyAt and then fetch the copy's own FormationFlight to watch the dive.
        flight = &enemyTemplate->gameObject().AddComponent<FormationFlight>();
        flight->AttackInterval = 2.0f;
        flight->MinAttackInterval = 1.0f;
        // Taken once, so the camera must not move during a test. Places are given from its edges:
        // view.y is the bottom and view.y + view.height the top.
        view = camera->WorldViewRect();
    }
    GameObject& PlayerAt(Vec2 at) {
        return world.Instantiate(playerTemplate->gameObject(), Vec3{at.x, at.y, 0.0f}, 0.0f);
    }
    GameObject& EnemyAt(Vec2 at) {
        return world.Instantiate(enemyTemplate->gameObject(), Vec3{at.x, at.y, 0.0f}, 0.0f);
    }
    /// A game at `wave`, so that gates and ramps have a wave to go by.
    GameController& GameAt(std::int32_t wave) {
        GameController& controller = world.CreateObject("game").AddComponent<GameController>();
        controller.Waves = wave;
        return controller;
    }

    Player* playerTemplate = nullptr;
    Enemy* enemyTemplate = nullptr;
    FormationFlight* flight = nullptr;
    Rect view;
};

TEST_F(Formation, ADiverPlungesAtAShipParkedOffItsColumnPullsUpAboveItAndComesBackToItsPlace) {
    flight->DiveFromWave = 1;
    const Vec2 parked{view.x + view.width * 0.85f, view.y + 1.5f};
    PlayerAt(parked);
    GameObject& enemy = EnemyAt({0.0f, view.y + view.height - 2.5f});
    // Noted before the first step, while the enemy still stands where it was put, so that the
    // return can be measured against it.
    const Vec2 place = enemy.position().xy();
    const auto& ship = *enemy.GetComponent<FormationFlight>();
    Vec2 lowest = place;
    bool left = false, back = false;
    // At 60 frames a second this allows 20 s; the loop ends early once the dive is over.
    for (int frame = 0; frame < 20 * 60 && !back; ++frame) {
        world.Step();
        const Vec2 at = enemy.position().xy();
        if (at.y < lowest.y) lowest = at;
        // The latch has to come before the test for the return. Without it, the frames before the
        // first dive, when the ship is not attacking either, would count as being back.
        left = left || ship.IsAttacking();
        back = left && !ship.IsAttacking();
    }
    ASSERT_TRUE(back) << "one dive, there and back, within 20 s";
    EXPECT_NEAR(lowest.x, parked.x, 0.4f) << "over the parked ship, in its line of fire";
    EXPECT_GT(lowest.y, parked.y + 0.5f) << "pulls up before it rams";
    EXPECT_LT(lowest.y, parked.y + 1.6f);
    // The ship sways again once it is in formation, so it may be off its starting point by up to
    // the sway width; 0.05 is slack.
    EXPECT_LT(Vec2::Distance(enemy.position().xy(), place), flight->SwayWidth + 0.05f) << "back in its place";
}

TEST_F(Formation, ADiveThroughTheFieldHoldsFireOutsideTheViewAndComesBackFromTheTop) {
    flight->DiveFromWave = 1;
    flight->DiveThrough = true;
    enemyTemplate->gameObject().AddComponent<AutoFire>();
    // A ship that cannot be rammed: the dive goes right through where it stands.
    PlayerAt({0.0f, view.y + 1.5f}).GetComponent<CircleCollider2D>()->SetEnabled(false);
    GameObject& enemy = EnemyAt({1.0f, view.y + view.height - 2.5f});
    const Ref<GameObject> alive(enemy);
    const auto& ship = *enemy.GetComponent<FormationFlight>();
    const AutoFire& fire = *enemy.GetComponent<AutoFire>();
    bool below = false, above = false, firedOutside = false, back = false;
    for (int frame = 0; frame < 20 * 60 && !back; ++frame) {
        world.Step();
        // Checked straight after the step, before the enemy's position is read: a destroyed enemy
        // would leave the plain reference dangling.
        ASSERT_TRUE(alive);
        const float y = enemy.position().y;
        below = below || y < view.y;
        // Being above counts only after the ship has been below, and being back only after it has
        // been above, so the three flags prove the order of the path and not just its places.
        above = above || (below && y > view.y + view.height);
        if (!view.Contains(enemy.position().xy()) && fire.enabled()) firedOutside = true;
        back = above && !ship.IsAttacking();
    }
    EXPECT_TRUE(below && above && back) << "out at the bottom, in at the top, back in its place";
    EXPECT_FALSE(firedOutside) << "a bullet made outside the view would fly on for ever";
    EXPECT_TRUE(fire.enabled()) << "fires again in its place";
}

TEST_F(Formation, NoShipDivesAtAShipInItsSpawnShelterAndTheShelterCatchesBullets) {
    flight->DiveFromWave = 1;
    // With attacks this close together, dives would fall due well inside the 2 s of shelter if
    // nothing held them back.
    flight->AttackInterval = 0.5f;
    flight->MinAttackInterval = 0.2f;
    GameObject& bubble = world.CreateTemplate("spawn_shield");
    bubble.SetLayer(Layer("PlayerShield"));
    bubble.AddComponent<SpriteRenderer>();
    bubble.AddComponent<CircleCollider2D>().radius = 0.6f;
    // Far more than the bullets can take away, so the bubble can only go because its time is up.
    bubble.AddComponent<Shield>().MaxHealth = 1e6f;
    SpawnShelter& shelter = playerTemplate->gameObject().AddComponent<SpawnShelter>();
    shelter.Shelter = Ref<GameObject>(&bubble);
    shelter.Seconds = 2.0f;
    Hud();
    GameAt(1);

    GameObject& player = PlayerAt({0.0f, view.y + 1.5f});
    GameObject& enemy = EnemyAt({0.0f, view.y + view.height - 2.5f});
    const auto& ship = *enemy.GetComponent<FormationFlight>();
    GameObject& bullets = BulletTemplate("enemy_bullet", "EnemyBullet");
    bool dived = false;
    // 110 frames are about 1.83 s, just short of the 2 s shelter; the 0.3 s stepped afterwards
    // carry the clock past its end.
    for (int frame = 0; frame < 110; ++frame) {
        // Bullets appear on the ship at frames 5, 15 and so on to 105, eleven in all. At 10 damage
        // each they would use up the whole hull of 100 if the bubble let them through.
        if (frame % 10 == 5) LiveBullet(bullets, "EnemyBullet", player.position().xy());
        world.Step();
        dived = dived || ship.IsAttacking();
    }
    EXPECT_FALSE(dived) << "sheltered for 2 s";
    EXPECT_EQ(player.GetComponent<Player>()->Health, 100.0f) << "the bubble took every bullet";
    Seconds(0.3);
    EXPECT_FALSE(player.GetComponentInChildren<Shield>()) << "the bubble goes after 2 s";
    EXPECT_NEAR(Hud().shield->value(), 0.0f, 1e-3f) << "and the shield bar with it";
    LiveBullet(bullets, "EnemyBullet", player.position().xy());
    Frames(2);
    EXPECT_EQ(player.GetComponent<Player>()->Health, 90.0f);
    for (int frame = 0; frame < 120 && !ship.IsAttacking(); ++frame) world.Step();
    EXPECT_TRUE(ship.IsAttacking()) << "dives again once the shelter is gone";
}

TEST_F(Formation, GatesKeepEachStageOfAKindsGunsInItsWavesAndTheRampMakesFireDenser) {
    GameObject& bullet = BulletTemplate("bullet", "EnemyBullet");
    GameObject& ship = enemyTemplate->gameObject();
    Gun& early = AddGun<Gun>(ship, bullet, "early");
    // Both bounds are inclusive: wave 4 still has the early gun and wave 5 is the first with the
    // later one, which is why the cases sit on both sides of that border.
    early.gameObject().AddComponent<WaveGate>().UntilWave = 4;
    early.BaseFireRate = 3.0f;
    // No change by level, so a rate other than 3 s comes from the ramp alone.
    early.FireRateByLevel = 0.0f;
    BrustGun& later = AddGun<BrustGun>(ship, bullet, "later");
    later.gameObject().AddComponent<WaveGate>().FromWave = 5;
    later.BaseFireRate = 3.0f;
    later.FireRateByLevel = 0.0f;
    later.BrustSize = 2;
    FireRamp& ramp = ship.AddComponent<FireRamp>();
    // The interval shrinks by 2% of its base for each wave after the first: wave 4 gives 3.0 * (1
    // - 3 * 0.02) = 2.82. Wave 60 would go below zero, so the floor of 0.5 holds it at 1.5.
    ramp.RateCutByWave = 0.02f;
    ramp.MinRateFactor = 0.5f;
    // One more bullet for every ten full waves after the first: wave 11 makes 2 into 3, and wave
    // 60 would add five but is capped at two, which gives 4.
    ramp.BurstGrowthWaves = 10;
    ramp.MaxExtraBullets = 2;

    struct Case {
        std::int32_t wave;
        bool early, later;
        float rate;
        // Compared only in the cases that keep the later gun.
        std::int32_t burst;
    };
    for (const Case& c : {Case{1, true, false, 3.0f, 2}, Case{4, true, false, 2.82f, 2}, Case{5, false, true, 2.76f, 2},
                          Case{11, false, true, 2.4f, 3}, Case{60, false, true, 1.5f, 4}}) {
        SCOPED_TRACE(c.wave);
        GameController& game = GameAt(c.wave);
        GameObject& copy = world.Instantiate(ship, Vec3{0.0f, 0.0f, 0.0f}, 0.0f);
        Frames(1);
        const GameObject* kept[] = {copy.FindChild("early"), copy.FindChild("later")};
        // A gun that its gate removed may be gone already or still be waiting for its destruction;
        // both count as not kept.
        EXPECT_EQ(kept[0] && !kept[0]->isDestroyPending(), c.early);
        EXPECT_EQ(kept[1] && !kept[1]->isDestroyPending(), c.later);
        if (c.later) {
            const auto& gun = *kept[1]->GetComponent<BrustGun>();
            EXPECT_NEAR(gun.Rate(), c.rate, 1e-4f);
            EXPECT_EQ(gun.BrustSize, c.burst);
        } else {
            EXPECT_NEAR(kept[0]->GetComponent<Gun>()->Rate(), c.rate, 1e-4f);
        }
        world.Destroy(copy);
        // The game goes along with the ship, and a frame is stepped to carry it out, so that the
        // next case finds a single controller with its own wave.
        world.Destroy(game.gameObject());
        Frames(1);
    }
}

TEST_F(Formation, ACoinDriftsToAShipThatPassesCloseAndLeavesAFarOneAlone) {
    GameObject& coin = world.CreateTemplate("coin");
    coin.AddComponent<DriftToPlayer>().Radius = 1.5f;
    PlayerAt({0.0f, 0.0f});
    // 1.3 units from the ship, inside the radius of 1.5; the other coin is about 2.7 away.
    GameObject& near = world.Instantiate(coin, Vec3{1.2f, 0.5f, 0.0f}, 0.0f);
    GameObject& far = world.Instantiate(coin, Vec3{-2.5f, 1.0f, 0.0f}, 0.0f);
    Seconds(0.6);
    EXPECT_LT(near.position().xy().Length(), 0.05f) << "drawn onto the ship";
    // An exact comparison, since a coin out of reach must not move at all.
    EXPECT_EQ(far.position().xy(), (Vec2{-2.5f, 1.0f})) << "out of reach";
}

TEST_F(Formation, FirepowerIsTheDamageOfEveryGunsBulletsPerSecond) {
    GameObject& bullet = BulletTemplate("bullet", "PlayerBullet");
    GameObject& ship = playerTemplate->gameObject();
    Gun& single = AddGun<Gun>(ship, bullet, "single");
    single.BaseFireRate = 0.3f;
    single.FireRateByLevel = -0.05f;  // 0.25 s at level 1: 4 bullets a second
    BrustGun& burst = AddGun<BrustGun>(ship, bullet, "burst");
    burst.BaseFireRate = 0.8f;
    burst.FireRateByLevel = -0.1f;  // 3 bullets in 0.3 s, then 0.7 s: 3 a second
    burst.BrustSize = 3;
    burst.ShotInverval = 0.1f;
    EXPECT_NEAR(BulletsPerSecond(single), 4.0f, 1e-4f);
    EXPECT_NEAR(BulletsPerSecond(burst), 3.0f, 1e-4f);
    // 4 and 3 bullets a second make 7, times 10 damage a bullet.
    EXPECT_NEAR(Firepower(ship), 70.0f, 1e-3f);
    burst.BrustSize = 0;
    EXPECT_NEAR(Firepower(ship), 40.0f, 1e-3f) << "an empty burst adds nothing";
}

}  // namespace
}  // namespace zo::test

// Guns: levels, single shots, bursts, automatic fire and the frozen clock.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle_fixture.h"
#include "combat/auto_aim_brust_gun.h"
#include "combat/auto_fire.h"
#include "combat/auto_target.h"
#include "combat/brust_gun.h"
#include "combat/enemy.h"

namespace zo::test {
namespace {

class Guns : public Battle {
protected:
    Guns() {
        bullet = &BulletTemplate("bullet", "EnemyBullet");
        bullet->SetLocalScale({0.5f, 2.0f, 1.0f});
        shipTemplate = &ShipTemplate<Enemy>("ship", "Enemy", "Enemy").gameObject();
    }
    /// A live copy of the ship template, away from the camera so that its bullets never leave
    /// the view (and so stay countable).
    GameObject& LiveShip(Vec2 at = {100.0f, 0.0f}) {
        return world.Instantiate(*shipTemplate, Vec3{at.x, at.y, 0.0f}, 0.0f);
    }
    std::size_t LiveBullets() {
        std::vector<Bullet*> all;
        world.FindObjectsOfType(all);
        return all.size();
    }
    /// Frames (from now) at which the number of live bullets goes up, over `frames` frames, with
    /// `fire` called before every frame.
    template <class F>
    std::vector<int> ShotFrames(int frames, F&& fire) {
        std::vector<int> shots;
        std::size_t seen = LiveBullets();
        for (int f = 0; f < frames; ++f) {
            fire();
            for (std::size_t n = LiveBullets(); seen < n; ++seen) shots.push_back(f);
            world.Step();
        }
        return shots;
    }

    /// Steps `frames` frames and returns the game clock of every frame in which bullets appeared
    /// (once per new bullet).
    std::vector<double> AutoShotTimes(int frames) {
        std::vector<double> times;
        std::size_t seen = LiveBullets();
        for (int f = 0; f < frames; ++f) {
            world.Step();
            for (std::size_t n = LiveBullets(); seen < n; ++seen) times.push_back(Clock());
        }
        return times;
    }

    GameObject* bullet = nullptr;
    GameObject* shipTemplate = nullptr;
};

TEST_F(Guns, LevelsSetTheIntervalAndTheBulletSpeed) {
    struct Row {
        float level, rate, force;
    };
    const Row rows[] = {
        {1, 0.95f, 10.25f}, {2, 0.90f, 10.5f}, {3, 0.85f, 10.75f}, {4, 0.80f, 11.0f}, {5, 0.75f, 11.25f}};
    Gun gun;
    for (const Row& row : rows) {
        gun.Level = row.level;
        EXPECT_NEAR(gun.Rate(), row.rate, 1e-6f) << row.level;
        EXPECT_NEAR(gun.Force(), row.force, 1e-6f) << row.level;
        EXPECT_EQ(gun.ReachedMaxLevel(), row.level >= 5.0f);
    }
}

TEST_F(Guns, UpgradeRisesOneLevelUpToTheMaximumAndLogsEachStep) {
    AddGun<Gun>(*shipTemplate, *bullet, "nose").Level = 4.0f;
    Gun& gun = *LiveShip().GetComponentInChildren<Gun>();
    log.Clear();
    gun.Upgrade();
    gun.Upgrade();
    EXPECT_EQ(gun.Level, 5.0f);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"nose (Gun) level up to 5", "nose (Gun) Max level reached"}));
    EXPECT_EQ(log.lines[1].level, LogLevel::Info);
}

TEST_F(Guns, ASingleShotGunFiresOnceAndThenWaitsItsRate) {
    Gun& authored = AddGun<Gun>(*shipTemplate, *bullet);
    authored.Level = 5.0f;
    authored.BulletScale = {2.0f, 0.5f};
    authored.BulletColor = {1.0f, 0.2f, 0.1f, 1.0f};
    GameObject& ship = LiveShip();
    Gun& gun = *ship.GetComponentInChildren<Gun>();
    gun.gameObject().SetLocalPosition({0.0f, 0.5f, 0.0f});
    gun.gameObject().transform().localRotation = 30.0f;
    Seconds(1.0);  // past the first fire time, drawn below half an interval
    ASSERT_TRUE(gun.CanFire());

    // Fired twice in one frame: the second call finds the next fire time in the future.
    const std::vector<int> shots = ShotFrames(100, [&] {
        gun.Fire();
        gun.Fire();
    });
    EXPECT_EQ(shots, (std::vector<int>{0, 45, 90})) << "every 0.75 s at level 5";

    std::vector<Bullet*> bullets;
    world.FindObjectsOfType(bullets);
    ASSERT_FALSE(bullets.empty());
    const Bullet& first = *bullets.front();
    const GameObject& b = first.gameObject();
    EXPECT_EQ(b.tag(), "EnemyBullet") << "the ship's tag followed by Bullet";
    EXPECT_EQ(first.Damage, 10.0f);
    EXPECT_EQ(first.Speed, 11.25f);
    EXPECT_EQ(b.localScale(), (Vec3{1.0f, 1.0f, 0.0f})) << "template scale (0.5, 2) times (2, 0.5)";
    EXPECT_EQ(b.GetComponent<SpriteRenderer>()->color, authored.BulletColor);
    EXPECT_EQ(b.FindChild("particles")->GetComponent<ParticleSystem>()->startColor(), authored.BulletColor);
    EXPECT_FALSE(gun.IsFiring);
}

TEST_F(Guns, TheFirstFireTimeIsDrawnFromZeroToHalfAnInterval) {
    AddGun<Gun>(*shipTemplate, *bullet);
    std::vector<Gun*> guns;
    for (int i = 0; i < 120; ++i) guns.push_back(LiveShip().GetComponentInChildren<Gun>());
    Frames(1);
    const double start = Clock();
    std::vector<int> firstReady(guns.size(), -1);
    for (int f = 0; f < 40; ++f) {
        for (std::size_t i = 0; i < guns.size(); ++i)
            if (firstReady[i] < 0 && guns[i]->CanFire()) firstReady[i] = f;
        world.Step();
    }
    // Upper bound: the clock at the start step plus 0.95 / 2 s, some 29 frames.
    for (int f : firstReady) {
        EXPECT_GE(f, 0);
        EXPECT_LE(f, static_cast<int>((start + 0.475) * 60.0) + 1);
    }
    EXPECT_NE(*std::min_element(firstReady.begin(), firstReady.end()),
              *std::max_element(firstReady.begin(), firstReady.end()))
        << "drawn at random";
    EXPECT_LE(*std::min_element(firstReady.begin(), firstReady.end()), 1) << "from zero: some are ready at once";
    EXPECT_GE(*std::max_element(firstReady.begin(), firstReady.end()), 25) << "up to half an interval";
}

TEST_F(Guns, ABurstOfThreeLeavesATenthOfASecondApartAndCoolsDownAfterItsLastWait) {
    AddGun<BrustGun>(*shipTemplate, *bullet);
    BrustGun& gun = *LiveShip().GetComponentInChildren<BrustGun>();
    Seconds(1.0);
    // Asked every frame: only a ready gun starts a burst.
    const std::vector<int> shots = ShotFrames(120, [&] { gun.Fire(); });
    // Bursts at 0, 0.1, 0.2 s; firing until 0.3 s; the next burst 0.3 + 0.95 s later.
    EXPECT_EQ(shots, (std::vector<int>{0, 6, 12, 75, 81, 87}));
}

TEST_F(Guns, IsFiringLastsTheWholeBurstIncludingTheWaitAfterTheLastBullet) {
    AddGun<BrustGun>(*shipTemplate, *bullet);
    BrustGun& gun = *LiveShip().GetComponentInChildren<BrustGun>();
    Seconds(1.0);
    gun.Fire();
    EXPECT_TRUE(gun.IsFiring);
    EXPECT_FALSE(gun.CanFire());
    Frames(17);
    EXPECT_TRUE(gun.IsFiring);
    Frames(1);
    EXPECT_FALSE(gun.IsFiring) << "off 0.3 s after the first bullet";
    EXPECT_EQ(LiveBullets(), 3u);
}

TEST_F(Guns, ABurstOfZeroFiresNothingAndIsReadyAgainAfterItsRate) {
    AddGun<BrustGun>(*shipTemplate, *bullet).BrustSize = 0;
    BrustGun& gun = *LiveShip().GetComponentInChildren<BrustGun>();
    Seconds(1.0);
    gun.Fire();
    EXPECT_FALSE(gun.IsFiring);
    EXPECT_FALSE(gun.CanFire());
    Frames(56);
    EXPECT_FALSE(gun.CanFire());
    Frames(2);
    EXPECT_TRUE(gun.CanFire()) << "0.95 s later";
    EXPECT_EQ(LiveBullets(), 0u);
}

TEST_F(Guns, ABurstEndsWithItsShip) {
    AddGun<BrustGun>(*shipTemplate, *bullet);
    GameObject& ship = LiveShip();
    Seconds(1.0);
    ship.GetComponentInChildren<BrustGun>()->Fire();
    world.Destroy(ship);
    Frames(30);
    EXPECT_EQ(LiveBullets(), 1u) << "the rest of the burst is not fired";
}

TEST_F(Guns, AutoFireWaitsItsFirstShotDelayFromCreation) {
    AddGun<Gun>(*shipTemplate, *bullet);
    AutoFire& authored = shipTemplate->AddComponent<AutoFire>();
    authored.FirstShotDelay = 2.0f;
    authored.Randomize = false;
    Frames(10);
    const double created = Clock();
    LiveShip();
    const std::vector<double> shots = AutoShotTimes(150);
    ASSERT_FALSE(shots.empty());
    EXPECT_NEAR(shots.front() - created, 2.0, 1.0 / 60.0) << "first volley 2 s after creation";
}

TEST_F(Guns, AutoFireWithRandomizeDrawsTheDelayFromZeroToTwiceTheAuthoredOne) {
    AddGun<Gun>(*shipTemplate, *bullet);
    shipTemplate->AddComponent<AutoFire>().FirstShotDelay = 2.0f;
    constexpr int kShips = 120;
    const double created = Clock();
    for (int i = 0; i < kShips; ++i) LiveShip({100.0f + 10.0f * static_cast<float>(i), 0.0f});
    // Bullets keep the x of the ship that fired them.
    std::vector<double> firstShot(kShips, -1.0);
    std::vector<Bullet*> bullets;
    for (int f = 0; f < 260; ++f) {
        world.Step();
        world.FindObjectsOfType(bullets);
        for (const Bullet* b : bullets) {
            const auto i = static_cast<std::size_t>(std::lround((b->gameObject().position().x - 100.0f) / 10.0f));
            if (firstShot[i] < 0) firstShot[i] = Clock() - created;
        }
    }
    for (double t : firstShot) {
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 4.0 + 1.0 / 60.0);
    }
    // Spread over the whole range: some fire at once (the lower bound is 0, not a fraction of the
    // delay), some only near twice the delay.
    EXPECT_LT(*std::min_element(firstShot.begin(), firstShot.end()), 0.25);
    EXPECT_GT(*std::max_element(firstShot.begin(), firstShot.end()), 3.75);
}

TEST_F(Guns, AutoFireOnADeadShipFiresNothing) {
    AddGun<Gun>(*shipTemplate, *bullet);
    shipTemplate->AddComponent<AutoFire>().Randomize = false;
    GameObject& ship = LiveShip();
    Frames(1);
    ship.GetComponent<Enemy>()->Health = 0.0f;
    Seconds(3.0);
    EXPECT_EQ(LiveBullets(), 0u);
}

TEST_F(Guns, AutoFireAsksNoGunWhileAnotherIsInABurst) {
    AddGun<BrustGun>(*shipTemplate, *bullet, "burst").BrustSize = 5;
    AddGun<Gun>(*shipTemplate, *bullet, "single").BaseFireRate = 0.1f;  // ready every 0.05 s
    AutoFire& autoFire = shipTemplate->AddComponent<AutoFire>();
    autoFire.FirstShotDelay = 1.0f;
    autoFire.Randomize = false;
    LiveShip();
    const std::vector<double> shots = AutoShotTimes(100);
    // The first volley: both guns at once, then only the burst (0.1 s apart) until it has ended
    // 0.5 s later; from then on the single gun fires on its own every 0.05 s.
    ASSERT_GE(shots.size(), 8u);
    EXPECT_EQ(shots[0], shots[1]);
    for (std::size_t i = 2; i < 6; ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.1, 1e-6);
    EXPECT_GE(shots[6] - shots[0], 0.5 - 1e-6) << "no single shot during the burst";
    EXPECT_NEAR(shots[7] - shots[6], 0.05, 1e-6);
}

TEST_F(Guns, AtTimeScaleZeroAReadyGunFiresOnceAndItsBulletStandsStill) {
    AddGun<Gun>(*shipTemplate, *bullet);
    AddGun<BrustGun>(*shipTemplate, *bullet, "burst");
    shipTemplate->AddComponent<AutoFire>().Randomize = false;
    AutoFire& autoFire = *LiveShip().GetComponent<AutoFire>();
    autoFire.SetEnabled(false);
    Seconds(1.0);  // both guns ready, nothing fired yet
    ASSERT_EQ(LiveBullets(), 0u);
    world.time().timeScale = 0.0f;
    autoFire.SetEnabled(true);
    // The next step fires once: one bullet each (the burst gun its first only).
    std::vector<Bullet*> bullets;
    Frames(1);
    world.FindObjectsOfType(bullets);
    const std::size_t frozen = bullets.size();
    std::vector<Vec3> where;
    for (Bullet* b : bullets) where.push_back(b->gameObject().position());
    Frames(120);
    world.FindObjectsOfType(bullets);
    EXPECT_EQ(bullets.size(), frozen) << "the stopped clock keeps the guns from firing again";
    for (std::size_t i = 0; i < bullets.size(); ++i) EXPECT_EQ(bullets[i]->gameObject().position(), where[i]);
    EXPECT_EQ(frozen, 2u);
}

// The self-aiming gun and AutoTarget aim alike; each case runs with both.
class SelfAiming : public Guns, public ::testing::WithParamInterface<bool> {
protected:
    /// An aimer at `at`, turned to `rotation`, seeking the player's side: a self-aiming gun (with
    /// its bullets) or an AutoTarget, whichever the case is about.
    GameObject& Aimer(Vec2 at, float rotation) {
        GameObject& aimer = world.CreateObject("aimer");
        aimer.SetPosition({at.x, at.y, 0.0f});
        aimer.SetRotation(rotation);
        if (GetParam()) {
            AutoAimBrustGun& gun = aimer.AddComponent<AutoAimBrustGun>();
            gun.Bullet = Ref<GameObject>(bullet);
        } else {
            aimer.AddComponent<AutoTarget>();
        }
        return aimer;
    }
    GameObject& Player(Vec2 at) {
        GameObject& player = world.CreateObject("player");
        player.SetTag("Player");
        player.SetPosition({at.x, at.y, 0.0f});
        return player;
    }
    static Vec2 Direction(const GameObject& from, const GameObject& to) {
        const Vec3 d = to.position() - from.position();
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        return {d.x / length, d.y / length};
    }
};

TEST_P(SelfAiming, TurnsItsUpAxisTowardATargetBelowAndToTheSide) {
    for (const Vec2 target : {Vec2{-3.0f, -4.0f}, Vec2{3.0f, -4.0f}, Vec2{0.0f, -5.0f}, Vec2{5.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << target.x << "," << target.y);
        GameObject& aimer = Aimer({100.0f, 0.0f}, 0.0f);
        GameObject& player = Player({100.0f + target.x, target.y});
        Frames(2);  // found in the first frame, aimed at in the second
        const Vec2 up = aimer.up();
        const Vec2 toward = Direction(aimer, player);
        EXPECT_NEAR(up.x, toward.x, 1e-4f);
        EXPECT_NEAR(up.y, toward.y, 1e-4f);
        world.Destroy(aimer);
        world.Destroy(player);
        Frames(1);
    }
    GameObject& aimer = Aimer({100.0f, 0.0f}, 0.0f);
    Player({100.0f, -5.0f});
    Frames(2);
    EXPECT_NEAR(std::abs(std::remainder(aimer.rotation(), 360.0f)), 180.0f, 1e-3f) << "straight down is 180 degrees";
}

TEST_P(SelfAiming, KeepsItsTargetAndGoesBackToItsOwnRotationWhenTheTargetIsGone) {
    GameObject& aimer = Aimer({100.0f, 0.0f}, 30.0f);
    Frames(3);
    EXPECT_NEAR(aimer.rotation(), 30.0f, 1e-4f) << "no target: the rotation it started with";
    GameObject& first = Player({100.0f, -5.0f});
    const Ref<GameObject> firstRef(first);
    Frames(2);
    const Vec2 atFirst = aimer.up();
    EXPECT_NEAR(atFirst.y, -1.0f, 1e-4f);
    // Another target appears nearer: the first stays the target while it exists.
    GameObject& nearer = Player({101.0f, 0.0f});
    Frames(2);
    EXPECT_NEAR(aimer.up().y, -1.0f, 1e-4f) << "a target once found stays the target";
    world.Destroy(first);
    Frames(1);  // gone at the end of this frame
    Frames(1);
    EXPECT_NEAR(aimer.rotation(), 30.0f, 1e-4f) << "back to its own rotation the frame after";
    Frames(1);
    const Vec2 toward = Direction(aimer, nearer);
    EXPECT_NEAR(aimer.up().x, toward.x, 1e-4f) << "then aims at the one that is left";
    EXPECT_NEAR(aimer.up().y, toward.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(GunAndAutoTarget, SelfAiming, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AutoAimBrustGun" : "AutoTarget"; });

}  // namespace
}  // namespace zo::test

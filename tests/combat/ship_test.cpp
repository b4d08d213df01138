// Ships: damage and death, rewards, healing, gun upgrades, movement and the view, attachments.
#include <vector>

#include "audio/particles_controller.h"
#include "battle_fixture.h"
#include "combat/enemy.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "gameplay/coin.h"
#include "gameplay/game_controller.h"
#include "platform/core/haptics.h"

namespace zo::test {
namespace {

// Exercises player and enemy ships in a world that also holds a game controller and an effects
// controller, so that a death can be followed through to score, kill count, coins and explosions.
// Tests adjust a template, make a copy with Live, step once so that the copy starts, then call
// ship methods directly or let objects collide. Consequences are read from the controller, the
// HUD, the haptics counter, the log, or by counting copies among the world's roots. Changes to a
// template must come before Live, as the copy is what gets tested.
class Ships : public Battle {
protected:
    Ships() {
        GameObject& explosion = world.CreateTemplate("explosion");
        explosion.AddComponent<ParticleSystem>();
        GameObject& effects = world.CreateObject("particles_controller");
        effects.AddComponent<ParticlesController>().ExplosionParticles = Ref<GameObject>(&explosion);
        GameObject& coin = world.CreateTemplate("coin");
        coin.AddComponent<Coin>();
        // Only the coin is assigned to the controller. The power-up slots stay unset, and the
        // fallback to a coin worth 1 relies on that.
        controller = &world.CreateObject("game_controller").AddComponent<GameController>();
        controller->Coin = Ref<GameObject>(&coin);
        bullet = &BulletTemplate("bullet", "EnemyBullet");
        enemyTemplate = &ShipTemplate<Enemy>("enemy", "Enemy", "Enemy");
        playerTemplate = &ShipTemplate<Player>("player", "Player", "Player");
    }
    template <class T>
    T& Live(T& tmpl, Vec2 at = {}) {
        // Returns the component of the new copy, not of the template. The template keyword is
        // needed because the type of the expression before it depends on T.
        return *world.Instantiate(tmpl.gameObject(), Vec3{at.x, at.y, 0.0f}, 0.0f).template GetComponent<T>();
    }
    /// Explosions shown so far (copies of the explosion template alive).
    int Explosions() const {
        int n = 0;
        for (const GameObject* root : world.roots())
            if (root->name() == "explosion(Clone)") ++n;
        return n;
    }
    // Counts the coin copies among the roots. When amount is given it receives the value of the
    // last coin found, and it is left untouched if there is none.
    int Coins(std::int32_t* amount = nullptr) const {
        int n = 0;
        for (const GameObject* root : world.roots())
            if (root->name() == "coin(Clone)") {
                ++n;
                if (amount) *amount = root->GetComponent<Coin>()->Amount;
            }
        return n;
    }

    GameController* controller = nullptr;
    GameObject* bullet = nullptr;
    Enemy* enemyTemplate = nullptr;
    Player* playerTemplate = nullptr;
};

TEST_F(Ships, DamageStopsAtZeroAndKillsOnce) {
    Enemy& enemy = Live(*enemyTemplate);
    // The first frame starts the ship and fills its health from MaxHealth; damage dealt earlier
    // would be overwritten.
    Frames(1);
    EXPECT_EQ(enemy.Health, 100.0f);
    enemy.TakeDamage(30.0f);
    EXPECT_EQ(enemy.Health, 70.0f);
    EXPECT_FALSE(enemy.IsDead());
    EXPECT_EQ(Explosions(), 0);

    // 70 - 150 would be -80; health is held at 0.
    enemy.TakeDamage(150.0f);
    EXPECT_EQ(enemy.Health, 0.0f) << "not -80";
    EXPECT_TRUE(enemy.IsDead());
    // The dead enemy exists until the step is over, so it can still be hit. The single explosion,
    // point, kill and coin below show that the second hit pays nothing.
    enemy.TakeDamage(10.0f);  // a second hit in the same step
    Frames(1);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_EQ(controller->Score, 1);
    EXPECT_EQ(controller->EnemiesKilled, 1);
    EXPECT_EQ(Coins(), 1);
}

TEST_F(Ships, AHitLightsTheShipUpForAMoment) {
    Enemy& enemy = Live(*enemyTemplate);
    SpriteRenderer& sprite = enemy.gameObject().AddComponent<SpriteRenderer>();
    Frames(1);
    enemy.TakeDamage(10.0f);
    EXPECT_GT(sprite.light, 0.5f);
    // Three frames are 0.05 s, inside the 0.12 s of the flash; with the ten that follow, about
    // 0.22 s have passed and the light must be out.
    Frames(3);
    EXPECT_GT(sprite.light, 0.0f);
    Frames(10);  // 0.12 s of game time and a frame
    EXPECT_EQ(sprite.light, 0.0f);
}

TEST_F(Ships, ABulletIsConsumedByItsFirstHit) {
    // Two enemies overlap where a player bullet appears: only one of them takes its damage.
    Enemy& left = Live(*enemyTemplate, {-0.2f, 0.0f});
    Enemy& right = Live(*enemyTemplate, {0.2f, 0.0f});
    Frames(1);
    LiveBullet(BulletTemplate("player_bullet", "PlayerBullet"), "PlayerBullet", {0.0f, 0.0f});
    Frames(1);
    // Which enemy is struck is left open, so the sum is checked: 200 - 10 = 190. A bullet that hit
    // both would leave 180.
    EXPECT_EQ(left.Health + right.Health, 190.0f);
}

TEST_F(Ships, HealthIsFilledFromMaxHealthBeforeTheFirstFrame) {
    enemyTemplate->Health = 5.0f;
    enemyTemplate->MaxHealth = 250.0f;
    Enemy& enemy = Live(*enemyTemplate);
    enemy.MaxHealth *= 2.0f;  // as the spawner scales a new ship
    // Nothing has been filled yet: the copy carries the template's 5 against a doubled maximum of
    // 500. The fill waits for the first frame, so a maximum scaled right after instantiation still
    // yields a full ship.
    EXPECT_EQ(enemy.HealthPercent(), 5.0f / 500.0f);
    Frames(1);
    EXPECT_EQ(enemy.Health, 500.0f);
    EXPECT_EQ(enemy.HealthPercent(), 1.0f);
}

TEST_F(Ships, AnEnemyExplodedTwiceInOneStepPaysOnce) {
    enemyTemplate->Score = 7;
    enemyTemplate->Coins = 5;
    // Zero rules out a power-up attempt, which makes the dropped coin and its value predictable.
    enemyTemplate->DropItemProbability = 0.0f;
    Enemy& enemy = Live(*enemyTemplate, {1.5f, 2.0f});
    Frames(1);
    enemy.Explode();
    enemy.Explode();
    Frames(1);
    EXPECT_EQ(controller->Score, 7);
    EXPECT_EQ(controller->EnemiesKilled, 1);
    std::int32_t amount = 0;
    // The value 5 arrives as one coin with an Amount of 5, not as five coins.
    EXPECT_EQ(Coins(&amount), 1);
    EXPECT_EQ(amount, 5) << "its own coin value";
}

TEST_F(Ships, ProbabilityOneAlwaysAttemptsAPowerUpWhichFallsBackToOneCoin) {
    enemyTemplate->Coins = 5;
    enemyTemplate->DropItemProbability = 1.0f;
    Live(*playerTemplate);  // a player, at full health, with no guns and no pickup templates
    std::vector<Enemy*> enemies;
    // The enemies stand at x = 10 to 19, clear of the player at the origin, so that none of them
    // dies by ramming before it is exploded.
    for (int i = 0; i < 10; ++i) enemies.push_back(&Live(*enemyTemplate, {10.0f + static_cast<float>(i), 0.0f}));
    Frames(1);
    for (Enemy* e : enemies) e->Explode();
    Frames(1);
    std::int32_t amount = 0;
    EXPECT_EQ(Coins(&amount), 10);
    EXPECT_EQ(amount, 1) << "no eligible power-up: a coin worth 1, whatever the enemy's value";
}

TEST_F(Ships, EveryHitOnThePlayerVibratesAndShowsTheHealth) {
    const Slider& bar = *Hud().health;
    Player& player = Live(*playerTemplate);
    Frames(1);
    // The counter is compared with its earlier reading, so vibrations from before the hit do not
    // matter.
    const std::int64_t before = world.haptics().VibrationCount();
    player.TakeDamage(30.0f);
    EXPECT_EQ(world.haptics().VibrationCount(), before + 1);
    // The bar moves to its new value over several frames; reading it at once could catch it on the
    // way to 0.7.
    Frames(15);
    EXPECT_NEAR(bar.value(), 0.7f, 1e-5f);
}

TEST_F(Ships, ThePlayersDeathEndsTheGameBeforeItsShipGoes) {
    Hud();
    Player& player = Live(*playerTemplate);
    const Ref<GameObject> ship(player.gameObject());
    Frames(1);
    const std::int64_t before = world.haptics().VibrationCount();
    player.TakeDamage(120.0f);
    EXPECT_EQ(player.Health, 0.0f);
    // No frame has run since the hit, so the game must end inside TakeDamage itself, while the
    // ship still exists.
    EXPECT_TRUE(controller->IsGameOver);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(Hud().gameOver->IsShown());
    // A second hit in the same step: it vibrates again, but does not explode again.
    player.TakeDamage(10.0f);
    EXPECT_EQ(world.haptics().VibrationCount(), before + 2);
    // Time scale is 0 by now, yet the step still has to remove the ship.
    Frames(1);
    EXPECT_FALSE(ship);
    EXPECT_EQ(Explosions(), 1);
}

TEST_F(Ships, AnImmunePlayerRammedByAnEnemyLosesNothingWhileTheEnemyPays) {
    playerTemplate->Inmune = true;
    Player& player = Live(*playerTemplate);
    Frames(1);
    const std::int64_t before = world.haptics().VibrationCount();
    // Placed 0.2 from the player's centre, so the two overlap from the start and the collision
    // needs no movement.
    Enemy& enemy = Live(*enemyTemplate, {0.2f, 0.0f});
    const Ref<GameObject> rammer(enemy.gameObject());
    Frames(2);
    EXPECT_FALSE(rammer);
    EXPECT_EQ(controller->Score, 1);
    EXPECT_EQ(controller->EnemiesKilled, 1);
    EXPECT_EQ(player.Health, 100.0f);
    EXPECT_EQ(world.haptics().VibrationCount(), before) << "no vibration";
    EXPECT_FALSE(controller->IsGameOver);
}

TEST_F(Ships, RestoreHealthFillsUpAHurtShipAndLeavesAFullOne) {
    Slider& bar = *Hud().health;
    Player& player = Live(*playerTemplate);
    Frames(1);
    // Puts a stale value on the bar, so that reaching 1 proves RestoreHealth refreshes it even
    // though health was already full.
    bar.SetValueWithoutNotify(0.25f);
    player.RestoreHealth();
    EXPECT_EQ(player.Health, 100.0f);
    Frames(15);
    EXPECT_NEAR(bar.value(), 1.0f, 1e-5f) << "the bar is updated at full health too";
    player.TakeDamage(45.0f);
    player.RestoreHealth();
    EXPECT_EQ(player.Health, 100.0f);
}

TEST_F(Ships, GunUpgradesStopAtTheMaximumLevel) {
    struct Case {
        std::vector<float> levels;  // of the ship's guns (maximum 5)
        bool canUpgrade;
    };
    // One gun below level 5 is enough for an upgrade, as with 5 and 4; a ship without guns has
    // nothing to upgrade.
    const Case cases[] = {{{}, false}, {{5, 5}, false}, {{5, 4}, true}, {{1}, true}};
    for (const Case& c : cases) {
        Enemy& tmpl = ShipTemplate<Enemy>("armed", "Enemy", "Enemy");
        for (float level : c.levels) AddGun<Gun>(tmpl.gameObject(), *bullet).Level = level;
        const Enemy& ship = Live(tmpl, {50.0f, 0.0f});
        EXPECT_EQ(ship.CanUpgradeGuns(), c.canUpgrade) << c.levels.size() << " guns";
    }
}

TEST_F(Ships, ThePlayerUpgradesOnlyGunsBelowTheMaximumAndSilently) {
    AddGun<Gun>(playerTemplate->gameObject(), *bullet, "left").Level = 5.0f;
    AddGun<Gun>(playerTemplate->gameObject(), *bullet, "right").Level = 3.0f;
    Player& player = Live(*playerTemplate);
    // Emptied right before the call, because the whole message list is compared and earlier
    // entries would break the match.
    log.Clear();
    player.UpgradeGuns();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"right (Gun) level up to 4"})) << "the maximum one is skipped";

    Enemy& tmpl = *enemyTemplate;
    AddGun<Gun>(tmpl.gameObject(), *bullet, "nose").Level = 5.0f;
    Enemy& enemy = Live(tmpl, {50.0f, 0.0f});
    log.Clear();
    // The player's version skips a gun at the maximum, while the enemy's asks it too and so logs
    // the refusal.
    enemy.UpgradeGuns();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"nose (Gun) Max level reached"}))
        << "a plain ship asks every gun";
}

TEST_F(Ships, MovingSetsTheVelocityExceptOnADeadShip) {
    enemyTemplate->Speed = 2.5f;
    Enemy& enemy = Live(*enemyTemplate, {50.0f, 0.0f});
    Rigidbody2D& body = *enemy.gameObject().GetComponent<Rigidbody2D>();
    Frames(1);
    enemy.Move({1.0f, -2.0f, 7.0f});
    // The direction is multiplied by Speed without being normalised, and z is dropped: (1, -2, 7)
    // × 2.5 gives (2.5, -5).
    EXPECT_EQ(body.velocity, (Vec2{2.5f, -5.0f}));
    Frames(60);
    EXPECT_NEAR(enemy.gameObject().position().x, 52.5f, 1e-3f) << "it keeps moving at that velocity";

    // Setting the field directly bypasses TakeDamage, so the ship counts as dead without exploding
    // and its body can still be inspected.
    enemy.Health = 0.0f;
    enemy.Move({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(body.velocity, (Vec2{2.5f, -5.0f})) << "a dead ship's velocity stays";
    enemy.Stop();
    EXPECT_EQ(body.velocity, (Vec2{0.0f, 0.0f})) << "Stop works whatever the health";
}

TEST_F(Ships, ThePlayerIsHeldInsideTheViewWithItsVelocityUnchanged) {
    Player& player = Live(*playerTemplate);
    Frames(1);
    // The rectangle's x and y are its left and bottom edges, so the right edge is x + width.
    const Rect view = camera->WorldViewRect();
    player.Move({100.0f, 0.0f, 0.0f});
    // Unchecked, 10 frames at 100 units per second would carry the ship about 16.7 units. The
    // position is corrected while the velocity stays as set.
    Frames(10);
    EXPECT_NEAR(player.gameObject().position().x, view.x + view.width, 1e-4f) << "on the right edge";
    EXPECT_EQ(player.gameObject().GetComponent<Rigidbody2D>()->velocity, (Vec2{100.0f, 0.0f}));
    player.Move({0.0f, -100.0f, 0.0f});
    Frames(10);
    EXPECT_NEAR(player.gameObject().position().y, view.y, 1e-4f) << "on the bottom edge";
}

TEST_F(Ships, AttachingAShieldReplacesTheOneTheShipWears) {
    GameObject& shieldTemplate = world.CreateTemplate("shield");
    shieldTemplate.AddComponent<SpriteRenderer>();
    shieldTemplate.AddComponent<Shield>();
    playerTemplate->Color = {0.2f, 0.4f, 0.6f, 0.3f};
    Player& player = Live(*playerTemplate, {1.0f, 1.0f});
    Frames(1);

    player.AttachObject(shieldTemplate);
    GameObject* first = player.gameObject().FindChild("shield(Clone)");
    ASSERT_NE(first, nullptr);
    const Ref<GameObject> firstRef(first);
    // Read before any frame has run, so attaching must set the colour at once; the ship's alpha of
    // 0.3 becomes 1.
    EXPECT_EQ(first->GetComponent<SpriteRenderer>()->color, (Color{0.2f, 0.4f, 0.6f, 1.0f}))
        << "the ship's colour, opaque";
    Frames(2);
    // Marks the old shield as worn, so that a health of 100 later can only belong to a new one.
    first->GetComponent<Shield>()->Health = 20.0f;

    player.AttachObject(shieldTemplate);
    Frames(2);
    EXPECT_FALSE(firstRef);
    // A single child means the old shield was removed and not just covered by the new one.
    ASSERT_EQ(player.gameObject().children().size(), 1u);
    const Shield& fresh = *player.gameObject().children().front()->GetComponent<Shield>();
    EXPECT_EQ(fresh.Health, 100.0f) << "a fresh shield at full strength";
    EXPECT_EQ(fresh.gameObject().position(), player.gameObject().position()) << "at the ship's centre";
}

}  // namespace
}  // namespace zo::test

// One game's state: counters shown, pause and continue, game over, revive, and leaving the game.
#include "gameplay/game_controller.h"

#include <limits>
#include <vector>

#include "combat/auto_fire.h"
#include "combat/battle_fixture.h"
#include "combat/enemy.h"
#include "combat/player.h"
#include "gameplay/endless_screen.h"
#include "progress/best_score_record.h"
#include "progress/ship_info.h"
#include "ui/number_format.h"

namespace zo::test {
namespace {

// Sets up one playable game on top of the battle fixture: a HUD, a controller, and a ship template
// that the manager holds as the selected ship. Tests call the controller, advance the world with
// Frames(), and read the results from the HUD, the time scale and the manager. Counters go to the
// HUD as they change and into the player's progress when the game is left, while the best score is
// recorded at each game over. Settings that affect the ship have to be made before StartScreen(),
// because that is where the ship is created.
class OneGame : public Battle {
protected:
    OneGame() {
        Hud();
        controller = &world.CreateObject("game_controller").AddComponent<GameController>();
        Player& ship = ShipTemplate<Player>("starter", "Player", "Player");
        ship.gameObject().SetPosition({0.0f, -3.0f, 0.0f});
        // The low alpha matters: the shield bar is expected to take red, green and blue from here
        // but stay opaque.
        ship.Color = {0.3f, 0.6f, 0.9f, 0.25f};
        // Differs from the joystick speed of 5, so a test can tell which of the two the ship
        // received.
        ship.Speed = 2.0f;
        AddGun<Gun>(ship.gameObject(), BulletTemplate("bullet", "PlayerBullet"));
        ship.gameObject().AddComponent<AutoFire>();
        auto info = std::make_shared<ShipInfo>();
        info->Id = "starter_ship";
        info->Name = "Starter Ship";
        info->Template = Ref<GameObject>(&ship.gameObject());
        Manager().SetSelectedShip(info);
        playerTemplate = &ship;
    }
    // Creating the component is not enough; the frame that follows lets the screen start and spawn
    // the ship.
    void StartScreen() {
        screen = &world.CreateObject("endless_screen").AddComponent<EndlessScreen>();
        Frames(1);
    }
    // The template carries a Player too, but the search passes it by: the spawning test counts
    // exactly one.
    Player* LivePlayer() const { return world.FindObjectOfType<Player>(); }
    std::size_t LiveBullets() const {
        std::vector<Bullet*> all;
        world.FindObjectsOfType(all);
        return all.size();
    }
    // The totals 2, 40, 7 and 3 all differ, so counters that get mixed up cannot go unnoticed.
    void PlaySomeGame() {
        controller->AddWave();
        controller->AddWave();
        controller->AddScore(40);
        controller->AddCoins(7);
        controller->AddEnemyKilled(3);
    }

    GameController* controller = nullptr;
    EndlessScreen* screen = nullptr;
    Player* playerTemplate = nullptr;
};

TEST_F(OneGame, CountersGoUpAndAreShownAtOnce) {
    Frames(1);
    EXPECT_EQ(Hud().score->text, "authored") << "nothing is pushed at the start";
    controller->AddScore(1234);
    controller->AddCoins(1234567);
    controller->AddWave();
    controller->AddEnemyKilled(2);
    // The score is padded with zeros to ten digits, while the coins are grouped and the wave is
    // shown plain.
    EXPECT_EQ(Hud().score->text, "0000001234");
    EXPECT_EQ(Hud().coins->text, FormatN0(1234567));
    EXPECT_EQ(Hud().wave->text, "1");
    EXPECT_EQ(controller->EnemiesKilled, 2);
}

TEST_F(OneGame, ScoresAndKillsAbove32BitsAreHeldExactlyAndCoinsStopAtTheirBound) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    controller->AddScore(kMax);
    controller->AddScore(kMax);
    controller->AddEnemyKilled(kMax);
    controller->AddEnemyKilled(kMax);
    controller->AddCoins(kMax);
    // One more than 2,147,483,647 would wrap to a negative number in 32 bits; the total has to
    // stay at the maximum.
    controller->AddCoins(1);
    EXPECT_EQ(controller->Score, 2 * static_cast<std::int64_t>(kMax));
    // Twice 2,147,483,647. It fills all ten digits, so no padding is left.
    EXPECT_EQ(Hud().score->text, "4294967294");
    EXPECT_EQ(controller->EnemiesKilled, 2 * static_cast<std::int64_t>(kMax));
    EXPECT_EQ(controller->Coins, kMax) << "a 32-bit total that never wraps";
}

TEST_F(OneGame, ContinueLetsTimeRunOnlyOnceThePauseDialogHasClosed) {
    Frames(1);
    controller->Pause();
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(controller->Paused);
    EXPECT_TRUE(Hud().pause->IsShown());
    // The dialog has to finish opening while the time scale is 0, so its animation runs on real
    // time.
    Frames(30);
    controller->Continue();
    // At 60 frames a second 0.3 s is 18 frames: after 17 the dialog is still closing, and two more
    // take it past the end.
    Frames(17);  // the dialog closes in 0.3 s of real time
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(controller->Paused);
    Frames(2);
    EXPECT_FALSE(Hud().pause->IsShown());
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_FALSE(controller->Paused);
}

TEST_F(OneGame, ASecondGameOverChangesNothing) {
    Frames(1);
    controller->GameOver();
    EXPECT_TRUE(controller->IsGameOver);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    Frames(30);  // the dialog has opened
    GameObject* content = Hud().gameOver->gameObject().FindChild("content");
    // The scale of the open dialog serves as a marker, since showing the dialog again would
    // restart its opening.
    const Vec3 open = content->localScale();
    controller->GameOver();
    EXPECT_EQ(content->localScale(), open) << "the dialog is not shown again";
}

TEST_F(OneGame, TheBestScoreIsRaisedAtEachEndAndJudgedAgainstTheBestTheGameBeganWith) {
    Manager().RecordScore(30);  // an earlier game's best
    // A second controller, created after the 30 is recorded, so that it begins with that score as
    // the best.
    GameController& game = world.CreateObject("next_game").AddComponent<GameController>();
    Frames(1);
    ASSERT_EQ(game.BestBeforeGame(), 30);
    game.AddScore(20);
    game.GameOver();
    EXPECT_FALSE(game.IsNewBest());
    EXPECT_EQ(Manager().BestScore(), 30);

    // Counting goes on from 20, so the next 20 points make 40 and pass the old best of 30.
    game.Revive();  // the revived game goes on counting from 20
    game.AddScore(20);
    game.GameOver();
    EXPECT_TRUE(game.IsNewBest());
    EXPECT_EQ(Manager().BestScore(), 40);
    EXPECT_EQ(Store().GetString(BEST_SCORE_STORE_KEY), "40") << "stored at the end, before the player leaves";
    // The record itself is now 40. Judged against that, a score of 40 would no longer count as a
    // new best, which is why the starting value is kept apart.
    EXPECT_EQ(game.BestBeforeGame(), 30) << "still judged against the best it began with";
    EXPECT_FALSE(Manager().RecordScore(40)) << "an equal score is no new best";
}

TEST_F(OneGame, TheScreenCreatesThePlayersShipOnceAndTintsTheShieldBar) {
    StartScreen();
    Player* player = LivePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameObject().position(), (Vec3{0.0f, -3.0f, 0.0f})) << "at the template's own place";
    EXPECT_TRUE(player->gameObject().GetComponent<AutoFire>()->enabled()) << "touch mode keeps the automatic fire";
    EXPECT_EQ(player->Speed, 2.0f);
    EXPECT_EQ(Hud().shieldFill->color, (Color{0.3f, 0.6f, 0.9f, 1.0f}));
    // The screen has already spawned the ship, so a second call must leave the living one alone.
    screen->SpawnPlayer();
    std::vector<Player*> players;
    world.FindObjectsOfType(players);
    EXPECT_EQ(players.size(), 1u);
}

TEST_F(OneGame, InJoystickModeTheShipHasNoAutomaticFireAndSpeedFive) {
    // Set before the screen starts, because the mode is applied when the ship is created.
    Manager().GameSettings().SetControlMode(ControlModeType::joystick);
    StartScreen();
    Player* player = LivePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->gameObject().GetComponent<AutoFire>()->enabled());
    EXPECT_EQ(player->Speed, 5.0f);
}

TEST_F(OneGame, ReviveClearsTheBulletsAndBringsANewShipWithTheCountersKept) {
    StartScreen();
    PlaySomeGame();
    Enemy& enemyTemplate = ShipTemplate<Enemy>("enemy", "Enemy", "Enemy");
    const Ref<GameObject> enemy(world.Instantiate(enemyTemplate.gameObject(), Vec3{2.0f, 3.0f, 0.0f}, 0.0f));
    GameObject& enemyBullet = BulletTemplate("enemy_bullet", "EnemyBullet");
    for (float x : {-2.0f, -1.0f}) LiveBullet(enemyBullet, "EnemyBullet", {x, 2.0f});
    Frames(30);  // the player's automatic fire adds its own bullets
    ASSERT_GT(LiveBullets(), 2u);

    // The reference turns false once its object is destroyed, which is how the test sees that the
    // old ship has gone.
    const Ref<GameObject> oldShip(LivePlayer()->gameObject());
    // Far more than the full health of 100, so one hit is enough. The frames that follow give the
    // death time to lead to the game over.
    LivePlayer()->TakeDamage(1000.0f);
    Frames(20);
    ASSERT_FALSE(oldShip);
    ASSERT_TRUE(controller->IsGameOver);

    controller->Revive();
    EXPECT_FALSE(controller->IsGameOver);
    EXPECT_EQ(world.time().timeScale, 1.0f);
    // The new ship and the cleared field are checked one frame after Revive(), not straight after
    // the call.
    Frames(1);
    EXPECT_EQ(LiveBullets(), 0u) << "the player's and the enemies' alike";
    Player* revived = LivePlayer();
    ASSERT_NE(revived, nullptr);
    EXPECT_EQ(revived->Health, 100.0f);
    // Health is full at once, but the bar is given 15 more frames and a small tolerance.
    Frames(15);
    EXPECT_NEAR(Hud().health->value(), 1.0f, 1e-5f);
    EXPECT_EQ(controller->Waves, 2);
    EXPECT_EQ(controller->Score, 40);
    EXPECT_EQ(controller->Coins, 7);
    EXPECT_EQ(controller->EnemiesKilled, 3);
    EXPECT_TRUE(enemy) << "the enemies on the field stay";
}

TEST_F(OneGame, LeavingAfterAGameOverFoldsTheCountersInOnceAndGoesToTheMainScene) {
    Frames(1);
    PlaySomeGame();
    controller->GameOver();
    // A copy, not a reference: ExitGame() changes the live object, and the sums below need the old
    // values.
    const GameProgress before = Manager().GameProgress();
    controller->ExitGame();
    // If this call counted too, the score would rise by 80 instead of 40.
    controller->ExitGame();  // a second tap while the main scene loads
    // The game over had stopped time, and it has to run again for the main scene.
    EXPECT_EQ(world.time().timeScale, 1.0f);
    const GameProgress& after = Manager().GameProgress();
    EXPECT_EQ(after.Score(), before.Score() + 40);
    EXPECT_EQ(after.Coins(), before.Coins() + 7);
    EXPECT_EQ(after.TotalCoins(), before.TotalCoins() + 7);
    EXPECT_EQ(after.TotalWaves(), before.TotalWaves() + 2);
    EXPECT_EQ(after.EnemiesKilled(), before.EnemiesKilled() + 3);
    EXPECT_TRUE(Store().HasKey(GameProgress::STORE_KEY)) << "saved on the way out";
    // The scene change takes effect with the next frame, not inside ExitGame().
    Frames(1);
    EXPECT_EQ(world.activeScene(), "main_scene");
}

TEST_F(OneGame, LeavingFromThePauseFoldsTheCountersInTheSameWay) {
    Frames(1);
    PlaySomeGame();
    controller->Pause();
    controller->ExitGame();
    EXPECT_EQ(world.time().timeScale, 1.0f);
    const GameProgress& after = Manager().GameProgress();
    // No earlier progress exists in this test, so the totals equal this one game's counters.
    EXPECT_EQ(after.Score(), 40);
    EXPECT_EQ(after.TotalCoins(), 7);
    EXPECT_EQ(after.TotalWaves(), 2);
    EXPECT_EQ(after.EnemiesKilled(), 3);
}

}  // namespace
}  // namespace zo::test

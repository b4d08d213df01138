// Waves: the formation table, the row layout, the spawn timings, the health scaling, the grow-in
// and the wave check of the endless screen.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "combat/auto_fire.h"
#include "combat/battle_fixture.h"
#include "combat/enemy.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/endless_screen.h"
#include "gameplay/game_controller.h"
#include "platform/core/animation.h"

namespace zo::test {
namespace {

// Gives an EndlessEnemySpawner three enemy templates and checks the waves it makes. A test calls
// SpawnEnemies, steps the world until IsSpawning turns false, reads the live enemies and clears
// the field before the next wave. Nothing starts a wave by itself here; the EndlessGame fixture
// below adds the screen that does.
class Waves : public Battle {
protected:
    Waves() {
        for (const char* name : {"enemy_a", "enemy_b", "enemy_c"}) {
            Enemy& enemy = ShipTemplate<Enemy>(name, "Enemy", "Enemy");
            // A scale other than 1 shows that a ship grows to its template's size and not simply
            // to full scale.
            enemy.gameObject().SetLocalScale({0.8f, 0.8f, 1.0f});
            enemy.gameObject().AddComponent<AutoFire>();
            enemy.gameObject().AddComponent<Animation>();
            templates.push_back(&enemy.gameObject());
        }
        GameObject& holder = world.CreateObject("spawner");
        // The spawner stands off the origin so that positions measured from the world's centre
        // would not pass for offsets from the spawner.
        holder.SetPosition({0.5f, 3.0f, 0.0f});
        spawner = &holder.AddComponent<EndlessEnemySpawner>();
        // The order counts: early waves may draw only from the first two entries.
        for (GameObject* t : templates) spawner->Enemies.emplace_back(t);
    }
    std::vector<Enemy*> LiveEnemies() const {
        std::vector<Enemy*> all;
        world.FindObjectsOfType(all);
        return all;
    }
    /// Runs until the spawner has finished (at most `limit` frames).
    void UntilSpawned(int limit = 2000) {
        // The limit turns a spawner that never ends into a failure instead of an endless loop. The
        // largest wave here, 28 ships, needs 180 + 28 × 15 = 600 frames. The assertion below ends
        // only this helper, so the calling test goes on after a failure.
        for (int i = 0; i < limit && spawner->IsSpawning(); ++i) world.Step();
        ASSERT_FALSE(spawner->IsSpawning());
    }
    void ClearField() {
        // LiveEnemies returns a list of its own, so destroying ships does not disturb the loop.
        for (Enemy* e : LiveEnemies()) world.Destroy(e->gameObject());
        Frames(1);
    }

    std::vector<GameObject*> templates;
    EndlessEnemySpawner* spawner = nullptr;
};

TEST_F(Waves, FormationsByWave) {
    struct Case {
        std::int32_t wave;
        std::vector<std::vector<float>> rows;  // x offsets of each row, top row first
    };
    // Rows are centred on the spawner with ships one unit apart, so an even count falls on halves.
    // Whole and half numbers are exact in float, which is why the offsets can be compared with ==.
    const std::vector<float> three{-1, 0, 1}, four{-1.5f, -0.5f, 0.5f, 1.5f}, five{-2, -1, 0, 1, 2},
        seven{-3, -2, -1, 0, 1, 2, 3};
    // The ships are split evenly over the rows and the remainder is dropped: wave 7 makes two rows
    // of 7 / 2 = 3, and 16 nominal ships in three rows make 5 each.
    const Case cases[] = {
        {1, {{0}}},
        {5, {five}},
        {7, {three, three}},
        {9, {four, four}},
        {20, {five, five, five}},        // 16 ships nominal: 15 spawned
        {40, {five, five, five, five}},  // 22 nominal: 20 spawned
        {55, {seven, seven, seven, seven}},
    };
    const Vec3 origin = spawner->gameObject().position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        spawner->SpawnEnemies(c.wave);
        UntilSpawned();
        // Sorting by descending y puts the top row first, in the order of the table.
        std::map<float, std::vector<float>, std::greater<>> rows;  // by y, top first
        for (const Enemy* e : LiveEnemies()) {
            const Vec3 p = e->gameObject().position();
            rows[p.y - origin.y].push_back(p.x - origin.x);
            // Each wave adds 5 % to the base health of 100: wave 20 gives 20 × 0.05 + 1 = 2, so
            // 200.
            const float level = static_cast<float>(c.wave) * 0.05f + 1.0f;
            EXPECT_EQ(e->MaxHealth, 100.0f * level);
            EXPECT_EQ(e->Health, e->MaxHealth) << "full at spawn";
        }
        std::vector<std::vector<float>> seen;
        float expectedY = 0.0f;
        for (auto& [y, xs] : rows) {
            EXPECT_EQ(y, expectedY) << "each row one unit below the previous";
            expectedY -= 1.0f;
            std::sort(xs.begin(), xs.end());
            seen.push_back(xs);
        }
        EXPECT_EQ(seen, c.rows);
        ClearField();
    }
}

// Testing the first and last wave of each band catches a limit that is off by one wherever the
// neighbouring band has another formation.
TEST_F(Waves, EveryBandOfTheWaveTableAtBothEnds) {
    struct Band {
        std::int32_t first, last;  // waves
        std::int32_t rows, perRow;
    };
    const Band bands[] = {
        {10, 14, 2, 6}, {15, 19, 2, 7}, {20, 24, 3, 5}, {25, 29, 3, 6}, {30, 34, 3, 6},
        {35, 39, 3, 7}, {40, 44, 4, 5}, {45, 49, 4, 6}, {50, 54, 4, 6}, {55, 200, 4, 7},
    };
    spawner->SpawnDelayTime = 0.0f;  // the formation alone counts here
    spawner->SpawnEnemyDelayTime = 0.0f;
    // Rows and ships per row of the formation a wave spawns.
    const auto formation = [&](std::int32_t wave) {
        spawner->SpawnEnemies(wave);
        UntilSpawned();
        std::map<float, int> rows;
        // Ships of one row share the same y exactly, so it can serve as the key. The counts come
        // out bottom row first, which makes no difference because the rows expected here are
        // equally long.
        for (const Enemy* e : LiveEnemies()) ++rows[e->gameObject().position().y];
        ClearField();
        std::vector<int> counts;
        for (const auto& [y, n] : rows) counts.push_back(n);
        return counts;
    };
    for (std::int32_t wave = 1; wave <= 9; ++wave) {
        SCOPED_TRACE(wave);
        // Up to wave 5 there is one row with as many ships as the wave number; from 6 to 9 there
        // are two rows of half that, rounded down, so wave 9 gives 4 and 4.
        const std::vector<int> expected = wave <= 5 ? std::vector<int>{wave} : std::vector<int>(2, wave / 2);
        EXPECT_EQ(formation(wave), expected);
    }
    for (const Band& band : bands) {
        for (const std::int32_t wave : {band.first, band.last}) {
            SCOPED_TRACE(wave);
            EXPECT_EQ(formation(wave), std::vector<int>(static_cast<std::size_t>(band.rows), band.perRow));
        }
    }
}

TEST_F(Waves, ShipsArePlacedRowByRowAQuarterSecondApartAfterThreeSeconds) {
    spawner->SpawnEnemies(7);
    EXPECT_TRUE(spawner->IsSpawning()) << "already on when the call returns";
    std::vector<std::pair<int, Vec3>> placed;  // frame and position of each new ship
    int frame = 0;
    while (spawner->IsSpawning() && frame < 1000) {
        world.Step();
        ++frame;
        // A ship counts as new when its position has not been seen before. This relies on placed
        // ships standing still during the test; one that moved would be recorded again.
        for (const Enemy* e : LiveEnemies())
            if (std::none_of(placed.begin(), placed.end(),
                             [&](const auto& p) { return p.second == e->gameObject().position(); }))
                placed.emplace_back(frame, e->gameObject().position());
    }
    ASSERT_EQ(placed.size(), 6u);
    // At 60 frames a second, three seconds are 180 frames and a quarter second is 15. The six
    // ships therefore appear in frames 180, 195 and so on up to 255, and spawning ends in frame
    // 270.
    for (std::size_t k = 0; k < placed.size(); ++k) EXPECT_EQ(placed[k].first, 180 + 15 * static_cast<int>(k)) << k;
    EXPECT_EQ(frame, 180 + 15 * 6) << "spawning ends a quarter second after the last ship";
    // Top row first, left to right.
    const float y0 = placed[0].second.y;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(placed[k].second.y, y0);
    for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(placed[k].second.y, y0 - 1.0f);
    EXPECT_LT(placed[0].second.x, placed[1].second.x);
    EXPECT_LT(placed[3].second.x, placed[4].second.x);
}

TEST_F(Waves, ANewShipGrowsInBeforeItFiresOrMoves) {
    spawner->SpawnEnemies(1);
    // Stops on the very frame in which the ship is placed, so its scale is still close to zero.
    Seconds(3.0);
    const std::vector<Enemy*> ships = LiveEnemies();
    ASSERT_EQ(ships.size(), 1u);
    GameObject& ship = ships[0]->gameObject();
    EXPECT_EQ(ship.parent(), &spawner->gameObject());
    EXPECT_LT(ship.localScale().x, 0.01f) << "from nothing";
    EXPECT_FALSE(ship.GetComponent<AutoFire>()->enabled());
    EXPECT_FALSE(ship.GetComponent<Animation>()->enabled());
    // The two checks bracket the growth: it is unfinished after 50 frames and complete after 56,
    // when firing and animation are switched on.
    Frames(50);
    EXPECT_FALSE(ship.GetComponent<AutoFire>()->enabled()) << "still growing";
    Frames(6);
    EXPECT_EQ(ship.localScale(), (Vec3{0.8f, 0.8f, 1.0f}));
    EXPECT_TRUE(ship.GetComponent<AutoFire>()->enabled());
    EXPECT_TRUE(ship.GetComponent<Animation>()->enabled());
}

TEST_F(Waves, AShipKeepsItsTemplatesRotationUnderATurnedSpawner) {
    for (GameObject* t : templates) t->transform().localRotation = 180.0f;  // facing down
    spawner->gameObject().SetRotation(10.0f);
    // Two ships are needed: a single one sits on the spawner itself and would hide a tilted row.
    // Turned by 10 degrees, offsets of half a unit would move the ships up or down by about 0.09.
    spawner->SpawnEnemies(2);
    UntilSpawned();
    const Vec3 origin = spawner->gameObject().position();
    for (const Enemy* e : LiveEnemies()) {
        const GameObject& ship = e->gameObject();
        EXPECT_EQ(ship.transform().localRotation, 180.0f) << "relative to the spawner, as authored";
        EXPECT_EQ(ship.position().y, origin.y) << "the place itself is in world coordinates";
    }
}

// If the growth's completion still ran for the destroyed ship, it would switch on the automatic
// fire of whatever now uses that object.
TEST_F(Waves, AShipDestroyedWhileGrowingInIsNotTouchedByItsCompletion) {
    spawner->SpawnEnemies(1);
    Seconds(3.0);
    ASSERT_EQ(LiveEnemies().size(), 1u);
    world.Destroy(LiveEnemies()[0]->gameObject());
    Frames(1);
    // A copy made now reuses the destroyed ship's pooled object.
    GameObject& reused = world.Instantiate(*templates[0], Vec3{40.0f, 0.0f, 0.0f}, 0.0f);
    reused.GetComponent<AutoFire>()->SetEnabled(false);
    // Long enough to pass the moment when the first ship would have finished growing.
    Seconds(1.5);
    EXPECT_FALSE(reused.GetComponent<AutoFire>()->enabled());
}

TEST_F(Waves, EarlyWavesDrawOnlyTheFirstTwoTemplates) {
    spawner->SpawnDelayTime = 0.0f;
    spawner->SpawnEnemyDelayTime = 0.0f;
    auto templatesOfWave = [&](std::int32_t wave) {
        spawner->SpawnEnemies(wave);
        UntilSpawned();
        std::set<std::string> names;
        for (const Enemy* e : LiveEnemies()) names.insert(e->gameObject().name());
        ClearField();
        return names;
    };
    std::set<std::string> early, late;
    // Waves 1 to 10 spawn 55 ships in all and waves 11 to 14 another 48, so a template that may be
    // drawn is very unlikely to be absent by chance.
    for (std::int32_t wave = 1; wave <= 10; ++wave) early.merge(templatesOfWave(wave));
    for (std::int32_t wave = 11; wave <= 14; ++wave) late.merge(templatesOfWave(wave));
    EXPECT_EQ(early, (std::set<std::string>{"enemy_a(Clone)", "enemy_b(Clone)"}));
    EXPECT_EQ(late, (std::set<std::string>{"enemy_a(Clone)", "enemy_b(Clone)", "enemy_c(Clone)"}));
}

// The second call comes while the first wave is still in its opening delay. Three ships show that
// it neither replaced that wave nor was queued behind it.
TEST_F(Waves, ASecondCallWhileSpawningHasNoEffect) {
    spawner->SpawnEnemies(3);
    Seconds(1.0);
    spawner->SpawnEnemies(5);
    UntilSpawned();
    EXPECT_EQ(LiveEnemies().size(), 3u);
}

// Adds the HUD, a controller and the endless screen to the spawner fixture, so that waves start by
// themselves from the first frame on.
class EndlessGame : public Waves {
protected:
    EndlessGame() {
        Hud();
        controller = &world.CreateObject("game_controller").AddComponent<GameController>();
        screen = &world.CreateObject("endless_screen").AddComponent<EndlessScreen>();
    }
    GameController* controller = nullptr;
    EndlessScreen* screen = nullptr;
};

TEST_F(EndlessGame, TheFirstFrameStartsWaveOneWithAShipAtTheSpawnerThreeSecondsLater) {
    EXPECT_EQ(Hud().wave->text, "authored");
    Frames(1);
    EXPECT_EQ(controller->Waves, 1);
    EXPECT_EQ(Hud().wave->text, "1");
    EXPECT_EQ(Hud().score->text, "authored") << "nothing else is pushed at the start";
    // The wave starts during frame 1, so its ship is due 180 frames later, in frame 181. After 1 +
    // 179 frames the field must still be empty.
    Frames(179);
    EXPECT_TRUE(LiveEnemies().empty());
    Frames(1);
    const std::vector<Enemy*> ships = LiveEnemies();
    ASSERT_EQ(ships.size(), 1u);
    // Wave 1 has a single ship with an offset of zero, so it stands exactly where the spawner
    // does.
    EXPECT_EQ(ships[0]->gameObject().position(), spawner->gameObject().position());
}

TEST_F(EndlessGame, TheNextWaveWaitsForTheSpawnerAndForAnEmptyField) {
    Frames(1);
    Seconds(3.0 + 0.25);  // wave 1's ship placed, spawning over
    ASSERT_FALSE(spawner->IsSpawning());
    ClearField();
    Frames(1);
    EXPECT_EQ(controller->Waves, 2);
    Seconds(3.0);  // the first of two ships
    ASSERT_EQ(LiveEnemies().size(), 1u);
    // An empty field alone must not start wave 3, because the second ship of wave 2 is still to
    // come.
    ClearField();  // every ship placed so far is gone, but the spawner is still at work
    Frames(5);
    EXPECT_EQ(controller->Waves, 2);
    Seconds(0.25);
    ASSERT_EQ(LiveEnemies().size(), 1u) << "the wave goes on";
    // Spawning ends 15 frames after the last ship, so after 20 the surviving ship is all that
    // holds the next wave back.
    Frames(20);
    EXPECT_EQ(controller->Waves, 2) << "its last ship is still there";
    ClearField();
    Frames(1);
    EXPECT_EQ(controller->Waves, 3);
}

TEST_F(EndlessGame, NoWaveStartsWhileTheGameIsOver) {
    Frames(1);
    controller->GameOver();
    ClearField();
    // Four seconds of frames exceed the three-second delay, so the ship of wave 1 would have
    // appeared had the game's time been running.
    Frames(240);
    EXPECT_EQ(controller->Waves, 1);
    EXPECT_TRUE(LiveEnemies().empty()) << "the frozen spawner places nothing";
}

}  // namespace
}  // namespace zo::test

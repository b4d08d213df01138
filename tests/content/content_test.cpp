// The game's content as authored under assets/: every file loads with the program's own component
// registry, and the scenes, templates and entries hold what the game's code relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "combat/auto_aim_brust_gun.h"
#include "combat/auto_fire.h"
#include "combat/auto_target.h"
#include "combat/brust_gun.h"
#include "combat/bullet.h"
#include "combat/destroy_on_invisible.h"
#include "combat/enemy.h"
#include "combat/fall_down.h"
#include "combat/firepower.h"
#include "combat/formation_flight.h"
#include "combat/gun.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "combat/wave_gate.h"
#include "content_world.h"
#include "gameplay/add_power_up.h"
#include "gameplay/coin.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/game_controller.h"
#include "gameplay/powerup_info.h"
#include "input/input_controller.h"
#include "platform/core/animation.h"
#include "platform/core/camera.h"
#include "platform/core/rigidbody.h"
#include "platform/core/scene_data.h"
#include "platform/physics/collider2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "progress/ship_info.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

using test::ContentWorld;

// Reads the authored assets into a ContentWorld and checks them as data, without starting a scene
// or stepping a frame. Each test loads a world of its own, so no state passes between tests.
// Catalogue ships are found by listing their folder, which brings a new ship file under the checks
// by itself, while enemies and drops are reached through the spawner and the controller of the
// endless scene. Many checks compare figures kept in different files, such as price with firepower
// or the shield's radius with hitboxes and bullet speed, so a change to one asset can fail a test
// about another.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Gives the names without their extension, which are also the keys the asset store is asked for.
// Subfolders are not searched, and a missing folder throws.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZO_ASSETS_DIR) + "/" + folder))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting keeps runs and their messages alike.
    std::sort(names.begin(), names.end());
    return names;
}

// Collects guns of derived kinds as well, so a caller that cares about the kind must test for it
// with a cast. The pointers belong to the ship and last no longer than it does.
std::vector<const Gun*> GunsOf(const GameObject& ship) {
    std::vector<Gun*> guns;
    ship.GetComponentsInChildren(guns, true);
    // A vector of Gun* does not convert to one of const Gun*, so a new one is built from the
    // range.
    return {guns.begin(), guns.end()};
}

/// How far from the ship's pivot its circle hitbox reaches.
float HitboxReach(const GameObject& ship) {
    const auto* circle = ship.GetComponent<CircleCollider2D>();
    // The farthest point lies beyond the circle's centre as seen from the pivot: a radius of 0.4
    // with an offset of (0.3, 0.4) reaches 0.4 + 0.5 = 0.9. A ship without a circle counts as 0.
    return circle ? circle->radius + circle->offset.Length() : 0.0f;
}

/// Half the width of what a gun's bullet draws: a bullet whose centre lies this close to the
/// camera's edge is already in view.
float BulletHalfWidth(const Gun& gun) {
    const GameObject* bullet = gun.Bullet.get();
    const auto* sprite = bullet ? bullet->GetComponent<SpriteRenderer>() : nullptr;
    // With a width of 0 the strict comparison in the catalogue test cannot hold, so a ship's
    // bullet without a picture fails there.
    if (!sprite || !sprite->sprite) return 0.0f;
    // The gun's scale multiplies the template's, as on a fired bullet: a sprite 0.4 wide with
    // scales 1.5 and 0.5 gives 0.4 * 0.5 * 1.5 * 0.5 = 0.15.
    return sprite->sprite->Bounds().width * 0.5f * gun.BulletScale.x * bullet->localScale().x;
}

/// The endless scene, read but not started.
struct EndlessScene {
    // Holds the objects that Find points into, so the scene must outlive every pointer taken from
    // it; the tests keep it as a local for their whole body.
    std::vector<ObjectPtr> roots;
    template <class T>
    T* Find() const {
        // Searches the roots in file order and returns the first match, or null when there is
        // none, so callers assert the result before using it.
        for (const ObjectPtr& root : roots)
            if (T* c = root->GetComponentInChildren<T>(true)) return c;
        return nullptr;
    }
};

EndlessScene ReadEndlessScene(ContentWorld& content) {
    SceneReader reader(content.world(), std::string(ZO_ASSETS_DIR) + "/scenes/endless_scene.json",
                       SceneReader::Kind::Scene);
    for (std::size_t i = 0; i < reader.RootCount(); ++i) reader.BuildRoot(i);
    // Comes after all roots are built, so that a field can refer to an object in a later root. The
    // roots are taken out last, with their fields filled in.
    reader.ResolveFields();
    return {reader.TakeRoots()};
}

TEST(Content, EveryFileLoads) {
    ContentWorld content(ZO_ASSETS_DIR);
    const std::vector<std::string> problems = content.LoadProblems();
    // Prints all the problems together, so one run shows every broken file.
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Each case breaks one file in a fresh copy of the assets, so the authored files stay untouched
// and no case sees the damage of another.
TEST(Content, ABrokenFileIsReportedInOneLineThatNamesIt) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* named;  // what the message must name besides the file
    };
    // The breaks are an unknown component type, a ship's link to a template that does not exist, a
    // doubled comma and an unknown enemy in the scene's list. For a bad link the message must name
    // the field that holds it, for the bad type the type itself.
    const Case cases[] = {
        {"templates/coin.json", "\"type\": \"Coin\"", "\"type\": \"Coins\"", "Coins"},
        {"ships/twin_viper.json", "{\"template\": \"twin_viper\"}", "{\"template\": \"twin_vipr\"}", "Template"},
        {"ships/twin_viper.json", "\"Value\": 450,", "\"Value\": 450,,", "JSON"},
        {"scenes/endless_scene.json", "{\"template\": \"enemy_raider\"}", "{\"template\": \"enemy_rader\"}", "Enemies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir("content");
        std::filesystem::copy(ZO_ASSETS_DIR, dir.path(), std::filesystem::copy_options::recursive);
        const std::filesystem::path path = dir / c.file;
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::string data = text.str();
        const std::size_t at = data.find(c.from);
        // Must come before the replacement, which would throw on a position that was not found. It
        // also keeps a case from passing on an unbroken file after the asset has been reworded.
        ASSERT_NE(at, std::string::npos) << "the case no longer matches the file";
        data.replace(at, std::string(c.from).size(), c.to);
        // The temporary stream closes at the end of the statement, so the broken text is on disk
        // before the world below reads it.
        std::ofstream(path) << data;

        ContentWorld content(dir.path().string());
        const std::vector<std::string> problems = content.LoadProblems();
        const std::string file = std::filesystem::path(c.file).filename().string();
        // One break may lead to several messages; the first that mentions the file is the one
        // examined. The folder is left out of the search.
        const auto named = std::find_if(problems.begin(), problems.end(),
                                        [&](const std::string& p) { return p.find(file) != std::string::npos; });
        // Ends the test here, since the checks below read through the iterator.
        ASSERT_NE(named, problems.end()) << Lines(problems);
        EXPECT_EQ(named->find('\n'), std::string::npos) << *named;
        EXPECT_NE(named->find(c.named), std::string::npos) << *named;
    }
}

TEST(Content, TheCatalogueOpensWithAFreeStarterShipAndPricesTheRest) {
    ContentWorld content(ZO_ASSETS_DIR);
    std::set<std::string> ids;
    std::vector<std::int32_t> prices;
    for (const std::string& name : FileNames("ships")) {
        SCOPED_TRACE(name);
        const auto entry = content.world().assets().Get<ShipInfo>(content.world(), name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Id, name) << "the entry is found by the name of its file";
        // The insertion reports false for an id that is already in the set, which catches two
        // entries sharing one.
        EXPECT_TRUE(ids.insert(entry->Id).second);
        EXPECT_FALSE(entry->Name.empty());
        ASSERT_TRUE(entry->Template.get());
        if (entry->Id == "starter_ship") {
            EXPECT_EQ(entry->Name, "Starter Ship");
            EXPECT_EQ(entry->Value, 0);
            // The owned-ship record every new player starts with carries these figures.
            EXPECT_EQ(entry->Damage, 10);
            EXPECT_EQ(entry->Health, 100);
            EXPECT_EQ(entry->Shield, 0);
        } else {
            // Together with the branch above this makes the starter the only free ship.
            EXPECT_GT(entry->Value, 0);
            prices.push_back(entry->Value);
        }
    }
    EXPECT_TRUE(ids.count("starter_ship"));
    EXPECT_GE(ids.size(), 5u);
    // The search below compares neighbours only, so equal prices must first be brought side by
    // side: 450, 900, 450 would slip through unsorted.
    std::sort(prices.begin(), prices.end());
    EXPECT_EQ(std::adjacent_find(prices.begin(), prices.end()), prices.end()) << "every ship has a price of its own";
}

TEST(Content, EachDearerShipIsAnUpgrade) {
    ContentWorld content(ZO_ASSETS_DIR);
    std::vector<std::shared_ptr<const ShipInfo>> entries;
    for (const std::string& name : FileNames("ships"))
        entries.push_back(content.world().assets().Get<ShipInfo>(content.world(), name));
    // Puts the starter first, as the only ship with a price of 0. Prices are all different by the
    // catalogue test, so the order is settled.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a->Value < b->Value; });
    // The yardstick for the damage ratings of all the other ships.
    const float starter = Firepower(*entries.front()->Template.get());
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const ShipInfo& cheaper = *entries[i - 1];
        const ShipInfo& dearer = *entries[i];
        SCOPED_TRACE(dearer.Id);
        const float before = Firepower(*cheaper.Template.get()), after = Firepower(*dearer.Template.get());
        EXPECT_GT(after, before) << "more coins buy more firepower than " << cheaper.Id << "'s";
        // Unlike firepower, the hull may stay the same from one ship to the next, but it must not
        // shrink.
        EXPECT_GE(dearer.Template.get()->GetComponent<Player>()->MaxHealth,
                  cheaper.Template.get()->GetComponent<Player>()->MaxHealth);
        // The entry's damage rating is its firepower on the starter's scale of 10.
        EXPECT_EQ(dearer.Damage, static_cast<std::int32_t>(std::lround(10.0f * after / starter)));
    }
}

TEST(Content, EveryCatalogueShipIsReadyToFly) {
    ContentWorld content(ZO_ASSETS_DIR);
    World& world = content.world();
    // One enemy, one enemy bullet and one pickup represent their kinds here; the tests of the
    // enemies and of the drops try the others against the starter ship.
    const GameObject& enemy = world.Template("enemy_scout");
    const GameObject& enemyBullet = world.Template("enemy_bullet");
    const GameObject& pickup = world.Template("coin");
    // The starter's place is the reference that the other ships are held to.
    const Vec3 start = world.assets().Get<ShipInfo>(world, "starter_ship")->Template.get()->localPosition();
    for (const std::string& name : FileNames("ships")) {
        SCOPED_TRACE(name);
        const auto entry = world.assets().Get<ShipInfo>(world, name);
        const GameObject& ship = *entry->Template.get();
        EXPECT_EQ(ship.tag(), "Player");
        const auto* player = ship.GetComponent<Player>();
        ASSERT_TRUE(player);
        EXPECT_EQ(static_cast<float>(entry->Health), player->MaxHealth) << "the selector shows the hull the ship has";
        // A game starts every ship where its template stands, and the selector's preview spot
        // makes up for that place: one place for all.
        EXPECT_EQ(ship.localPosition().x, start.x);
        EXPECT_EQ(ship.localPosition().y, start.y);
        EXPECT_TRUE(ship.GetComponent<AutoFire>());
        EXPECT_TRUE(ship.GetComponent<InputController>());
        EXPECT_TRUE(ship.GetComponent<Rigidbody2D>());
        EXPECT_TRUE(ship.GetComponent<Collider2D>());
        EXPECT_TRUE(content.Meet(ship, enemy) && content.Meet(ship, enemyBullet) && content.Meet(ship, pickup))
            << "the ship must be hit by enemies and their bullets, and take pickups";

        const std::vector<const Gun*> guns = GunsOf(ship);
        EXPECT_FALSE(guns.empty());
        for (const Gun* gun : guns) {
            SCOPED_TRACE(gun->gameObject().name());
            // GunsOf also finds guns nested deeper in the ship, and those would have some other
            // object as their parent.
            EXPECT_EQ(gun->gameObject().parent(), &ship) << "a bullet takes its side from the gun's parent";
            EXPECT_LT(gun->Level, gun->MaxLevel) << "the gun-upgrade pickup has something to raise";
            const GameObject* bullet = gun->Bullet.get();
            ASSERT_TRUE(bullet);
            EXPECT_TRUE(bullet->GetComponent<Bullet>());
            EXPECT_TRUE(content.Meet(*bullet, enemy));
            EXPECT_FALSE(content.Meet(*bullet, ship));
            // The ship's centre never leaves the view; a muzzle this close to it fires its bullets
            // into view even at the edge, so that they are cleaned up when they leave it.
            EXPECT_LT(std::fabs(gun->gameObject().localPosition().x), BulletHalfWidth(*gun));
        }
    }
}

TEST(Content, EnemiesOfTheEndlessSceneAreFairAndInView) {
    ContentWorld content(ZO_ASSETS_DIR);
    const EndlessScene scene = ReadEndlessScene(content);
    const auto* spawner = scene.Find<EndlessEnemySpawner>();
    const auto* camera = scene.Find<Camera>();
    ASSERT_TRUE(spawner && camera);
    ASSERT_GE(spawner->Enemies.size(), 5u);
    const GameObject& player = content.world().Template("starter_ship");
    const GameObject& playerBullet = content.world().Template("player_bullet");

    // The widest rows hold seven ships, the outer ones three units either side of the spawner; the
    // play field is 9:16.
    const float viewHalfWidth = camera->orthographicSize * 9.0f / 16.0f;
    constexpr float kOuterColumn = 3.0f;
    for (std::size_t i = 0; i < spawner->Enemies.size(); ++i) {
        const GameObject* enemy = spawner->Enemies[i].get();
        // Also keeps an empty slot in the list from being read for its name.
        ASSERT_TRUE(enemy);
        SCOPED_TRACE(enemy->name());
        EXPECT_EQ(enemy->tag(), "Enemy");
        EXPECT_TRUE(enemy->GetComponent<Enemy>());
        EXPECT_TRUE(enemy->GetComponent<AutoFire>());
        EXPECT_TRUE(enemy->GetComponent<Rigidbody2D>());
        EXPECT_TRUE(content.Meet(*enemy, playerBullet) && content.Meet(*enemy, player));

        const std::vector<const Gun*> guns = GunsOf(*enemy);
        ASSERT_FALSE(guns.empty());
        // A kind carries the guns of all its stages, each stage behind a gate; every wave from 1 to
        // 60 arms a copy with at least one of them.
        auto gunsIn = [&](std::int32_t wave) {
            // A gun without a gate counts in every wave; a gated one is asked whether it keeps
            // this wave.
            std::vector<const Gun*> kept;
            for (const Gun* gun : guns)
                if (const auto* gate = gun->gameObject().GetComponent<WaveGate>(); !gate || gate->Keeps(wave))
                    kept.push_back(gun);
            return kept;
        };
        for (std::int32_t wave = 1; wave <= 60; ++wave) EXPECT_FALSE(gunsIn(wave).empty()) << "wave " << wave;
        // Goes by position: the first two entries of the spawner's list are taken to be the
        // opening kinds, so reordering the list moves these checks to other enemies.
        if (i < 2) {
            // The only kinds of the first ten waves open with one plain gun each: straight volleys.
            const std::vector<const Gun*> first = gunsIn(1);
            ASSERT_EQ(first.size(), 1u);
            EXPECT_FALSE(dynamic_cast<const BrustGun*>(first.front()));
            EXPECT_FALSE(first.front()->gameObject().GetComponent<AutoTarget>());
        }
        // Every kind moves in its formation; the kinds of wave 1 also dive at the player from the
        // first wave, so a ship parked off their columns still meets them.
        const auto* flight = enemy->GetComponent<FormationFlight>();
        ASSERT_TRUE(flight) << "every kind moves in its formation, so even wave 1 is alive";
        EXPECT_FALSE(enemy->GetComponent<Animation>()) << "one motion at a time";
        if (i < 2) {
            EXPECT_EQ(flight->DiveFromWave, 1);
        }
        // The sway carries a ship beyond its column, so it is added to the outermost one below.
        const float sway = flight->SwayWidth;
        for (const Gun* gun : guns) {
            SCOPED_TRACE(gun->gameObject().name());
            EXPECT_EQ(gun->gameObject().parent(), enemy);
            const GameObject* bullet = gun->Bullet.get();
            ASSERT_TRUE(bullet && bullet->GetComponent<Bullet>());
            EXPECT_TRUE(content.Meet(*bullet, player));
            EXPECT_FALSE(content.Meet(*bullet, *enemy));
            // The worst case on either side, which is why the gun's offset is taken without its
            // sign: column 3, sway 0.4 and a gun 0.3 out put the muzzle at 3.7. With a bullet half
            // width of 0.1 the inner edge at 3.6 must still be in view.
            const float muzzle = kOuterColumn + sway + std::fabs(gun->gameObject().localPosition().x);
            EXPECT_LT(muzzle - BulletHalfWidth(*gun), viewHalfWidth) << "fired from outside the view, never cleaned up";
        }
    }
}

TEST(Content, DropsAreWhatTheDropRuleLooksFor) {
    ContentWorld content(ZO_ASSETS_DIR);
    const EndlessScene scene = ReadEndlessScene(content);
    const auto* controller = scene.Find<GameController>();
    ASSERT_TRUE(controller);
    const GameObject& player = content.world().Template("starter_ship");

    const GameObject* coin = controller->Coin.get();
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->GetComponent<Coin>());
    EXPECT_TRUE(coin->GetComponent<Animation>()) << "coins spin";

    struct Pickup {
        const GameObject* tmpl;
        const char* name;
        PowerupType type;
    };
    // The order matters further down, where the shield's template is reached through the second
    // entry. Missing items may be null here; the first loop stops the test on them before the
    // later code reads them.
    const Pickup pickups[] = {
        {controller->HealItem.get(), "health_restore_powerup", PowerupType::health},
        {controller->ShieldItem.get(), "shield_powerup", PowerupType::shield},
        {controller->UpgradeGunsItem.get(), "gun_upgrade_powerup", PowerupType::gun_upgrade},
    };
    for (const Pickup& p : pickups) {
        ASSERT_TRUE(p.tmpl);
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.tmpl->name(), p.name);
        // The component and the power-up it links to are asserted together, because the type is
        // read through both.
        const auto* add = p.tmpl->GetComponent<AddPowerUp>();
        ASSERT_TRUE(add && add->Powerup);
        EXPECT_EQ(add->Powerup->Type, p.type);
    }
    for (const GameObject* drop : {coin, pickups[0].tmpl, pickups[1].tmpl, pickups[2].tmpl}) {
        SCOPED_TRACE(drop->name());
        EXPECT_TRUE(content.Meet(*drop, player));
        EXPECT_TRUE(drop->GetComponent<FallDown>() && drop->GetComponent<DestroyOnInvisible>()) << "falls and leaves";
        EXPECT_TRUE(drop->GetComponent<SpriteRenderer>()) << "DestroyOnInvisible needs something that is seen";
    }

    // The shield catches enemy bullets one frame before the hull could: its circle encloses every
    // catalogue ship's hitbox with a margin of the fastest enemy bullet's step.
    const GameObject* shield = pickups[1].tmpl->GetComponent<AddPowerUp>()->Powerup->Template.get();
    ASSERT_TRUE(shield);
    EXPECT_EQ(shield->name(), "shield");
    EXPECT_TRUE(shield->GetComponent<Shield>() && shield->GetComponent<SpriteRenderer>());
    const GameObject& enemyBullet = content.world().Template("enemy_bullet");
    EXPECT_TRUE(content.Meet(*shield, enemyBullet));
    // Taken over every gun of every enemy kind, whatever its wave gate, at the level each gun is
    // authored with. Making one enemy gun faster can therefore call for a larger shield.
    float fastest = 0.0f;
    for (const Ref<GameObject>& enemy : scene.Find<EndlessEnemySpawner>()->Enemies)
        for (const Gun* gun : GunsOf(*enemy.get())) fastest = std::max(fastest, gun->Force());
    const auto* shieldCircle = shield->GetComponent<CircleCollider2D>();
    ASSERT_TRUE(shieldCircle);
    for (const std::string& name : FileNames("ships")) {
        const GameObject& ship = *content.world().assets().Get<ShipInfo>(content.world(), name)->Template.get();
        // Speed is in units per second, so a sixtieth of it is one frame's step. At 12 units a
        // second that is 0.2, and a hull reaching 0.5 needs a shield radius above 0.7; with less,
        // a bullet could jump from outside the shield onto the hull in one frame.
        EXPECT_GT(shieldCircle->radius, HitboxReach(ship) + fastest / 60.0f) << name;
    }
}

TEST(Content, BulletsLeaveATrail) {
    ContentWorld content(ZO_ASSETS_DIR);
    for (const char* name : {"player_bullet", "enemy_bullet"}) {
        SCOPED_TRACE(name);
        const GameObject& bullet = content.world().Template(name);
        EXPECT_TRUE(bullet.GetComponent<Bullet>() && bullet.GetComponent<SpriteRenderer>());
        EXPECT_TRUE(bullet.GetComponent<Collider2D>());
        // Looked up by this exact name; the gun tests find the trail under it too, when they check
        // that it took the gun's bullet colour.
        const GameObject* trail = bullet.FindChild("particles");
        ASSERT_TRUE(trail);
        EXPECT_TRUE(trail->GetComponent<ParticleSystem>());
    }
}

}  // namespace
}  // namespace zo

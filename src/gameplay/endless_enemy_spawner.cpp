#include "gameplay/endless_enemy_spawner.h"

#include <algorithm>
#include <array>

#include "combat/auto_fire.h"
#include "combat/enemy.h"
#include "combat/formation_flight.h"
#include "platform/core/animation.h"
#include "platform/core/world.h"

namespace zo {

namespace {

/// Waves up to `lastWave` have `rows` rows of `enemies` ships in all.
struct WaveBand {
    std::int32_t lastWave;
    std::int32_t rows;
    std::int32_t enemies;
};

// Waves 1 to 9 take their ship count from the wave number; the bands below hold from 10 on.
constexpr std::array<WaveBand, 9> kBands{{
    {14, 2, 12},
    {19, 2, 14},
    {24, 3, 16},
    {29, 3, 18},
    {34, 3, 20},
    {39, 3, 22},
    {44, 4, 22},
    {49, 4, 24},
    {54, 4, 26},
}};
constexpr WaveBand kLastBand{0, 4, 28};

/// Waves up to this one draw only the first two enemy templates.
constexpr std::int32_t kLastEarlyWave = 10;

/// How long a new ship takes to grow in; it fires only afterwards.
constexpr float kGrowInSeconds = 0.9f;

void EnableWeaponsAndMotion(GameObject& ship, bool enabled) {
    if (AutoFire* autoFire = ship.GetComponent<AutoFire>()) autoFire->SetEnabled(enabled);
    if (Animation* animation = ship.GetComponent<Animation>()) animation->SetEnabled(enabled);
    if (FormationFlight* flight = ship.GetComponent<FormationFlight>()) flight->SetEnabled(enabled);
}

}  // namespace

void EndlessEnemySpawner::Reflect(FieldVisitor& v) {
    v.Field("SpawnDelayTime", SpawnDelayTime);
    v.Field("SpawnEnemyDelayTime", SpawnEnemyDelayTime);
    v.References("Enemies", Enemies);
}

void EndlessEnemySpawner::Awake() { Instance = this; }

void EndlessEnemySpawner::SpawnEnemies(std::int32_t wave) {
    if (_isSpawning) return;
    StartCoroutine(StartSpawnEnemies_(wave));
}

Routine EndlessEnemySpawner::StartSpawnEnemies_(std::int32_t wave) {
    _isSpawning = true;
    co_await WaitGameSeconds(SpawnDelayTime);
    co_await StartCoroutine(SpawnEnemies_(wave));
}

WaveConfig EndlessEnemySpawner::GetConfigForWave_(std::int32_t wave) {
    const float level = static_cast<float>(wave) * 0.05f + 1.0f;
    if (wave <= 5) return WaveConfig(1, wave, level);
    if (wave <= 9) return WaveConfig(2, wave, level);
    for (const WaveBand& band : kBands)
        if (wave <= band.lastWave) return WaveConfig(band.rows, band.enemies, level);
    return WaveConfig(kLastBand.rows, kLastBand.enemies, level);
}

// Places one wave's formation, a ship at a time: row by row from the top, left to right.
Routine EndlessEnemySpawner::SpawnEnemies_(std::int32_t wave) {
    WaveConfig config = GetConfigForWave_(wave);  // owned by this routine
    std::int32_t x = 1, y = 0;
    // A formation with no ship per row (a wave below 1) places nothing.
    while (config.Rows > 0 && config.EnemiesPerRow() >= 1.0f) {
        PlaceEnemy_(config, wave, x, y);
        if (config.EnemiesPerRow() < static_cast<float>(++x)) {
            x = 1;
            --y;
            --config.Rows;
        }
        co_await WaitGameSeconds(SpawnEnemyDelayTime);
    }
    _isSpawning = false;
}

void EndlessEnemySpawner::PlaceEnemy_(const WaveConfig& config, std::int32_t wave, std::int32_t x, std::int32_t y) {
    // Early waves draw from the first two templates only; fewer than two means all there are.
    const auto available = static_cast<std::int32_t>(Enemies.size());
    const std::int32_t choices = wave <= kLastEarlyWave ? std::min(available, 2) : available;
    if (choices <= 0) return;
    const GameObject* tmpl = Enemies[static_cast<std::size_t>(world().random().Range(0, choices))].get();
    if (!tmpl) return;

    // Column x of a row of n ships lies at x - n/2 - 0.5: rows are centred on the spawner, one
    // world unit between neighbours; row k lies k units below it.
    const Vec3 origin = gameObject().position();
    const Vec3 place{origin.x + (static_cast<float>(x) - config.EnemiesPerRow() * 0.5f - 0.5f),
                     origin.y + static_cast<float>(y), origin.z};
    // Placed before it wakes, so its formation animation starts from its place in the formation.
    // As a child of the spawner it keeps its template's rotation relative to the spawner.
    const float rotation = gameObject().rotation() + tmpl->transform().localRotation;
    GameObject& copy = world().Instantiate(*tmpl, place, rotation, &gameObject());

    if (Enemy* enemy = copy.GetComponent<Enemy>()) {
        enemy->MaxHealth *= config.Level;
        enemy->Health = enemy->MaxHealth;
    }
    EnableWeaponsAndMotion(copy, false);

    const Vec3 scale = copy.localScale();
    copy.SetLocalScale(Vec3::Zero());
    const Ref<GameObject> ship(copy);
    // The tween ends without its completion step when the ship is destroyed during the grow-in.
    world().tweens().Scale(copy, scale, {kGrowInSeconds, Ease::EaseInOutElastic, false}, [ship] {
        if (GameObject* grown = ship.get()) EnableWeaponsAndMotion(*grown, true);
    });
}

}  // namespace zo

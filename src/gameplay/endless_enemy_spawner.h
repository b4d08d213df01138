#pragma once
/// Turns a wave number into a formation of enemy ships and places it one ship at a time, each
/// growing in from nothing before it may fire.
#include <cstdint>
#include <vector>

#include "gameplay/wave_config.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace zo {

class EndlessEnemySpawner : public Component {
    ZO_COMPONENT(EndlessEnemySpawner, Component)
public:
    /// The spawner created last; set when it is created.
    inline static Ref<EndlessEnemySpawner> Instance;

    /// Seconds of game time between the start of a wave and its first ship.
    float SpawnDelayTime = 3.0f;
    /// Seconds of game time after each placed ship.
    float SpawnEnemyDelayTime = 0.25f;
    /// True while a wave is being placed; set only by the spawner.
    bool IsSpawning() const { return _isSpawning; }
    /// The enemy ship templates a wave draws from; waves 1 to 10 use only the first two.
    std::vector<Ref<GameObject>> Enemies;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance.
    void Awake() override;

    /// Places the formation of `wave` (after SpawnDelayTime) unless a wave is being placed.
    /// IsSpawning is already true when the call returns.
    void SpawnEnemies(std::int32_t wave);

private:
    /// The formation of a wave: rows and ships from the wave's band, health multiplier
    /// 1 + 0.05 × wave.
    static WaveConfig GetConfigForWave_(std::int32_t wave);
    Routine StartSpawnEnemies_(std::int32_t wave);
    Routine SpawnEnemies_(std::int32_t wave);
    /// Places one ship of the formation at column x (from 1) of row offset y (0, -1, ...).
    void PlaceEnemy_(const WaveConfig& config, std::int32_t wave, std::int32_t x, std::int32_t y);

    bool _isSpawning = false;
};

}  // namespace zo

#pragma once
/// One wave's formation: how many rows, how many ships, how tough they are.
#include <cstdint>

namespace zo {

/// A plain record owned by the routine that spawns its wave; Rows is counted down as rows are
/// finished.
class WaveConfig {
public:
    /// Stores the three values; EnemiesPerRow becomes enemies / rows in integer division
    /// (truncated toward zero), so any remainder of `enemies` is not spawned. A formation with
    /// no rows has no ships per row.
    WaveConfig(std::int32_t rows, std::int32_t enemies, float level);

    /// Rows still to spawn.
    std::int32_t Rows;
    /// Nominal number of ships of the wave.
    std::int32_t Enemies;
    /// Multiplier of every ship's health.
    float Level;
    /// Ships in each row.
    float EnemiesPerRow() const { return _enemiesPerRow; }

private:
    float _enemiesPerRow;
};

}  // namespace zo

#include "gameplay/wave_config.h"

namespace zo {

WaveConfig::WaveConfig(std::int32_t rows, std::int32_t enemies, float level)
    : Rows(rows), Enemies(enemies), Level(level) {
    // Divided in 64 bits: no zero divisor, and no overflow of the lowest value divided by -1.
    const std::int64_t perRow = rows == 0 ? 0 : static_cast<std::int64_t>(enemies) / static_cast<std::int64_t>(rows);
    _enemiesPerRow = static_cast<float>(perRow);
}

}  // namespace zo

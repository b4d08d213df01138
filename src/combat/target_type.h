#pragma once
/// Which side a self-aiming object aims at.
#include <cstdint>
#include <string_view>

namespace zo {

enum class TargetType : std::int32_t {
    /// Objects tagged "Player".
    Player = 0,
    /// Objects tagged "Enemy".
    Enemy = 1,
};

/// Names in value order, as scene data writes them.
inline constexpr std::string_view kTargetTypeNames[] = {"Player", "Enemy"};

/// "Player" or "Enemy"; empty for a value outside the two.
std::string_view EnumName(TargetType type);

}  // namespace zo

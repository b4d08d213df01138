#pragma once
/// The rule for a player's display name, which the leaderboard and the toasts show and
/// `services show` prints: the same wherever a name comes in (the rename command, the services
/// server) and wherever one is read back (a store, a server's answer), since a store may have been
/// written by something that kept no rule.
#include <cstddef>
#include <string>
#include <string_view>

namespace zo {

/// The most bytes a display name holds.
inline constexpr std::size_t kMaxDisplayNameBytes = 64;

/// What a name that breaks the rule is shown as.
inline constexpr std::string_view kFallbackDisplayName = "Player";

/// 1 to kMaxDisplayNameBytes bytes of well-formed UTF-8 without control characters (which could
/// move a terminal's cursor or garble JSON), and not only spaces.
bool IsDisplayName(std::string_view name);

/// `name` when it is a display name, else kFallbackDisplayName.
std::string ShownDisplayName(std::string_view name);

}  // namespace zo

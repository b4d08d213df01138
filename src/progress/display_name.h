#pragma once
/// The rule for a player's display name, which the leaderboard and the toasts show and
/// `services show` prints: the same wherever a name comes in (the rename command, the services
/// server).
#include <string_view>

namespace zo {

/// 1 to 64 bytes of well-formed UTF-8 without control characters (which could move a terminal's
/// cursor or garble JSON), and not only spaces.
bool IsDisplayName(std::string_view name);

}  // namespace zo

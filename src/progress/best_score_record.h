#pragma once
/// The best score of a single game, kept in the key-value store under its own key beside the
/// progress record (whose totals are lifetime sums and whose text stays as it is). Stored as the
/// score in plain decimal digits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zo {

class KeyValueStore;

/// The key-value store key of the best score.
inline constexpr std::string_view BEST_SCORE_STORE_KEY = "ZELTA_ORVO_BEST_SCORE";

/// The score in `text` (decimal digits, white space around them allowed), or nothing when the text
/// is not a score of 0 or more that fits 64 bits.
std::optional<std::int64_t> ParseBestScore(std::string_view text);

/// The stored best score, 0 when none is stored (a player from before the best was kept). A stored
/// text that is no score is kept aside (logged as a warning) and 0 is used.
std::int64_t LoadBestScore(KeyValueStore& store);
/// Stores `score`. False (logged) when the store cannot write.
bool SaveBestScore(KeyValueStore& store, std::int64_t score);

}  // namespace zo

/*
 * Keeps one decimal score in the key-value store. Loading passes the stored text through a strict
 * parser: absent or blank text simply gives 0, while malformed text is first set aside.
 */
#include "progress/best_score_record.h"

#include <charconv>
#include <string>

#include "progress/record_storage.h"

namespace zo {

namespace {
constexpr std::string_view kBlank = " \t\r\n";
}  // namespace

std::optional<std::int64_t> ParseBestScore(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return std::nullopt;
    // A non-blank character exists here, so the backward search must succeed: " 120\n" has first 1
    // and last 3, so the length is 3.
    text = text.substr(first, text.find_last_not_of(kBlank) - first + 1);
    if (text.front() < '0' || text.front() > '9') return std::nullopt;  // no sign, no "+"
    std::int64_t score = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), score);
    // Overflow arrives as an error; the end check rejects leftovers, as in "12 3".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return score;
}

std::int64_t LoadBestScore(KeyValueStore& store) {
    const std::optional<std::string> text = ReadStoredRecord(store, BEST_SCORE_STORE_KEY);
    if (!text || text->find_first_not_of(kBlank) == std::string::npos) return 0;
    if (const std::optional<std::int64_t> score = ParseBestScore(*text)) return *score;
    SetAsideUnreadableRecord(store, BEST_SCORE_STORE_KEY, *text, "not a score");
    return 0;
}

bool SaveBestScore(KeyValueStore& store, std::int64_t score) {
    return WriteStoredRecord(store, BEST_SCORE_STORE_KEY, std::to_string(score));
}

}  // namespace zo

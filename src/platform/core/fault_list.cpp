/*
 * Parses comma-separated fault entries and the frame count of a latency value. Both parsers are
 * strict: one bad entry rejects the whole list, and a number must fill its text.
 */
#include "platform/core/fault_list.h"

#include <algorithm>
#include <charconv>

#include "platform/core/file_text.h"

namespace zo {

namespace {

bool IsWord(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace

std::optional<std::vector<FaultEntry>> ParseFaultList(std::string_view text, std::string* error) {
    std::vector<FaultEntry> entries;
    if (text.empty()) return entries;
    std::size_t start = 0;
    // The <= lets a trailing comma yield one last empty entry, which is refused: for "a," the
    // second pass starts at 2, the text's size. For "a", start becomes 2, past size 1, and the
    // loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry = text.substr(start, comma - start);
        const std::size_t equals = entry.find('=');
        FaultEntry parsed;
        parsed.name = std::string(entry.substr(0, equals));
        if (equals != std::string_view::npos) parsed.value = std::string(entry.substr(equals + 1));
        if (!IsWord(parsed.name) || (equals != std::string_view::npos && !IsWord(parsed.value))) {
            if (error) *error = "bad fault entry '" + VisibleText(entry) + "' (expected WORD or WORD=VALUE)";
            return std::nullopt;
        }
        entries.push_back(std::move(parsed));
        start = comma + 1;
    }
    return entries;
}

std::optional<std::int32_t> ParseLatencyFrames(std::string_view value) {
    std::int32_t frames = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), frames);
    // Checking end refuses trailing characters such as "12x"; overflow and empty text arrive
    // through ec. Both 0 and 36000 are accepted.
    if (ec != std::errc() || end != value.data() + value.size() || frames < 0 || frames > 36000) return std::nullopt;
    return frames;
}

}  // namespace zo

#include "platform/input/gamepad_mappings.h"

#include <algorithm>
#include <cctype>

namespace zo {

namespace {

constexpr std::size_t kGuidDigits = 32;

// The GUID in lower case, or empty when `text` is no GUID.
std::string GuidOf(std::string_view text) {
    if (text.size() != kGuidDigits) return {};
    std::string guid(text);
    for (char& c : guid) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return guid;
}

// SDL's GUID: bus (2 bytes), the name's CRC-16 (2), vendor (4), product (4), version (2), driver
// (2). SDL matches a mapping without a checksum, or of another version, when no exact one is
// there: the key of the table zeroes both.
std::string PadKey(std::string guid) {
    guid.replace(4, 4, "0000");
    guid.replace(24, 4, "0000");
    return guid;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

GamepadMappings GamepadMappings::Parse(std::string_view text, std::string_view platform) {
    GamepadMappings mappings;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        const std::size_t firstComma = line.find(',');
        const std::size_t secondComma =
            firstComma == std::string_view::npos ? firstComma : line.find(',', firstComma + 1);
        if (secondComma == std::string_view::npos || secondComma + 1 >= line.size()) continue;  // no binding
        std::string guid = GuidOf(line.substr(0, firstComma));
        if (guid.empty()) continue;
        // "platform:Linux," (usually the line's last field) keeps the line for that platform only.
        const std::size_t named = line.find(",platform:");
        if (named != std::string_view::npos) {
            const std::string_view rest = line.substr(named + std::string_view(",platform:").size());
            if (rest.substr(0, rest.find(',')) != platform) continue;
        }
        std::string kept(line);
        auto& lines = mappings._byPad[PadKey(guid)];
        const auto same = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == guid; });
        if (same != lines.end()) {
            lines.erase(same);
            --mappings._count;
        } else if (lines.size() == kMaxLinesPerPad) {
            lines.erase(lines.begin());
            --mappings._count;
        }
        lines.emplace_back(std::move(guid), std::move(kept));
        ++mappings._count;
    }
    return mappings;
}

std::vector<std::string> GamepadMappings::For(std::string_view guid) const {
    std::string exact = GuidOf(guid);
    if (exact.empty()) return {};
    const auto found = _byPad.find(PadKey(exact));
    if (found == _byPad.end()) return {};
    std::vector<std::string> out;
    out.reserve(found->second.size());
    for (const auto& [lineGuid, line] : found->second) out.push_back(line);
    return out;
}

}  // namespace zo

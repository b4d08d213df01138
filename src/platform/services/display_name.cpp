/*
 * Walks a name one UTF-8 code point at a time and replaces one that breaks the rule with the
 * fallback.
 */
#include "platform/services/display_name.h"

#include "platform/core/utf8.h"

namespace zo {

bool IsDisplayName(std::string_view name) {
    // The limit counts bytes, not characters: 22 three-byte characters make 66 and fail.
    if (name.empty() || name.size() > kMaxDisplayNameBytes || name.find_first_not_of(' ') == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < name.size();) {
        const Utf8Step step = NextUtf8(name, i);
        const char32_t c = step.codePoint;
        if (!step.valid || c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;  // C0, DEL and C1 controls
        i += step.length;
    }
    return true;
}

std::string ShownDisplayName(std::string_view name) {
    return std::string(IsDisplayName(name) ? name : kFallbackDisplayName);
}

}  // namespace zo

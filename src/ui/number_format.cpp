/*
 * Turns 64-bit integers into the text shown to the player. Each format gets its digits from one
 * shared routine and adds the minus sign itself. The grouped form takes its separator from the
 * caller or from a string kept for the whole run, which is found by reading the locale name,
 * asking the system's data for it and falling back on tables of languages. A change of locale
 * after the first lookup therefore has no effect.
 */
#include "ui/number_format.h"

#include <array>
#include <utility>

#include "platform/core/system_locale.h"

namespace zo {

namespace {

// Digits of |value|, most significant first. The magnitude is taken in unsigned arithmetic so that
// the most negative value has one too.
std::string Digits(std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Twenty places are enough for the largest unsigned 64-bit value, 18446744073709551615, so the
    // index cannot run past the end.
    std::array<char, 20> buffer{};
    std::size_t n = 0;
    // Digits come out lowest first, so the copy below runs backwards. The body runs once even for
    // zero, which gives "0" and not an empty string.
    do {
        buffer[n++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    std::string out;
    out.reserve(n);
    while (n > 0) out.push_back(buffer[--n]);
    return out;
}

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";            // U+00A0
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";  // U+202F

// The usual group separator of a language, for a locale whose data is not installed.
std::string_view SeparatorOfLanguage(std::string_view language) {
    static constexpr std::array<std::string_view, 20> kDot{"de", "es", "it", "pt", "nl", "da", "id", "tr", "el", "ro",
                                                           "hr", "sl", "sr", "vi", "is", "ca", "gl", "eu", "az", "ms"};
    static constexpr std::array<std::string_view, 15> kSpace{"ru", "uk", "pl", "cs", "sk", "sv", "nb", "nn",
                                                             "no", "fi", "hu", "bg", "lt", "lv", "et"};
    for (std::string_view l : kDot)
        if (l == language) return ".";
    for (std::string_view l : kSpace)
        if (l == language) return kNoBreakSpace;
    if (language == "fr") return kNarrowNoBreakSpace;
    return ",";
}

// "de_DE.UTF-8@euro" -> "de".
std::string_view LanguageOf(std::string_view localeName) {
    // Without a suffix the search gives npos, and substr then returns the whole name: "C" stays
    // "C", while "C.UTF-8" is cut to "C".
    const std::size_t end = localeName.find_first_of("_.@-");
    return localeName.substr(0, end);
}

}  // namespace

std::string FormatN0(std::int64_t value, std::string_view groupSeparator) {
    const std::string digits = Digits(value);
    std::string out;
    // An upper bound, with one place for the minus sign: six digits reserve two separators
    // although only one is written.
    out.reserve(digits.size() + (digits.size() / 3) * groupSeparator.size() + 1);
    if (value < 0) out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three: 1234567 gets one
        // at i = 1 (six left) and i = 4 (three left). The test i > 0 keeps 123456 from starting
        // with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.append(groupSeparator);
        out.push_back(digits[i]);
    }
    return out;
}

std::string FormatN0(std::int64_t value) { return FormatN0(value, CurrentGroupSeparator()); }

std::string FormatScore(std::int64_t value) {
    const std::string digits = Digits(value);
    std::string out;
    if (value < 0) out.push_back('-');
    // The size is unsigned, so without this test eleven digits would make 10 - 11 wrap to a huge
    // count. The sign is not counted: -5 gives "-0000000005".
    if (digits.size() < 10) out.append(10 - digits.size(), '0');
    out.append(digits);
    return out;
}

std::string FormatPlain(std::int64_t value) {
    std::string out = value < 0 ? "-" : "";
    return out + Digits(value);
}

std::string GroupSeparatorOfLocale(std::string_view localeName) {
    const std::string name(localeName);
    if (name.empty()) return ",";
    // The system's own data for this locale, when it is installed.
    if (const std::optional<std::string> installed = InstalledGroupSeparator(name))
        return installed->empty() ? std::string(",") : *installed;  // C, POSIX: no grouping of their own
    // The language tables are reached only when the system has no data for the name.
    const std::string_view language = LanguageOf(name);
    if (language == "C" || language == "POSIX") return ",";
    return std::string(SeparatorOfLanguage(language));
}

std::string NumericLocaleFromEnvironment() { return NumericLocaleName(); }

const std::string& CurrentGroupSeparator() {
    static const std::string separator = GroupSeparatorOfLocale(NumericLocaleFromEnvironment());
    return separator;
}

}  // namespace zo

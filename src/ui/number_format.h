#pragma once
/// The number formats shown to the player: coins in "N0" (digits grouped in threes by the
/// locale's group separator), scores in "0000000000" (at least ten digits), waves in plain digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

/// `value` with its digits grouped in threes by `groupSeparator` and no decimal part:
/// FormatN0(1234567, ",") is "1,234,567"; a negative value keeps its minus sign in front.
std::string FormatN0(std::int64_t value, std::string_view groupSeparator);
/// FormatN0 with the separator of the player's locale (CurrentGroupSeparator()).
std::string FormatN0(std::int64_t value);

/// `value` with at least ten digits, zero-padded on the left ("0000001234"); longer values show
/// in full, a negative value with its minus sign in front of the padded digits.
std::string FormatScore(std::int64_t value);

/// `value` in plain decimal digits ("7").
std::string FormatPlain(std::int64_t value);

/// The digit-group separator (UTF-8) of the locale `localeName` ("de_DE.UTF-8", "en_US", "C"):
/// the system's locale data where that locale is installed, else the common separator of its
/// language. The C and POSIX locales, an empty name and a locale that defines no grouping give
/// "," as an English locale does.
std::string GroupSeparatorOfLocale(std::string_view localeName);

/// The name of the locale that rules number formats in the environment: LC_ALL, else LC_NUMERIC,
/// else LANG (the first one set and not empty); "C" when none is.
std::string NumericLocaleFromEnvironment();

/// The group separator of the environment's locale, looked up once per run.
const std::string& CurrentGroupSeparator();

}  // namespace zo

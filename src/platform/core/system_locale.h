#pragma once
/// What the operating system says about the player's locale, for number formats. The only place
/// that asks the C library's locale functions, so that game code stays free of them.
#include <optional>
#include <string>
#include <string_view>

namespace zo {

/// The name of the locale that rules number formats in the environment: LC_ALL, else LC_NUMERIC,
/// else LANG (the first one set and not empty); "C" when none is.
std::string NumericLocaleName();

/// The digit-group separator (UTF-8) of the installed locale `localeName`; "" when that locale
/// defines none (C, POSIX); nothing when the system has no data for it.
std::optional<std::string> InstalledGroupSeparator(std::string_view localeName);

}  // namespace zo

/*
 * Finds the number-format locale from environment variables and reads its group separator through
 * a temporary locale object, leaving the process's own locale untouched.
 */
#include "platform/core/system_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace zo {

std::string NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

std::optional<std::string> InstalledGroupSeparator(std::string_view localeName) {
    const std::string name(localeName);
    locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!locale) return std::nullopt;
    const char* separator = nl_langinfo_l(THOUSEP, locale);
    // The text is copied because the pointer may not outlive freelocale.
    std::string result = separator ? separator : "";
    freelocale(locale);
    return result;
}

}  // namespace zo

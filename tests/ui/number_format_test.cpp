/*
 * Checks how numbers become text: grouped with a given separator, padded as a score, or plain. It
 * also follows the way a separator is found, from environment variables to a locale name and from
 * that name to the separator handed to the grouping function. The last test changes variables of
 * the whole process, so it relies on a scope guard to put them back and must not overlap with
 * other code reading them.
 */
#include "ui/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zo {
namespace {

TEST(NumberFormats, TableOfValues) {
    struct Case {
        std::int64_t value;
        const char* n0English;
        const char* n0Dot;
        const char* score;
        const char* plain;
    };
    // The score is padded to ten digits but never cut: 12345678901 keeps its eleven. A minus sign
    // stands before the padding and is not counted in it, as in -0000001234. The smallest 64-bit
    // value has no positive counterpart in the type, so a formatter that simply negated its input
    // would overflow on it.
    const Case cases[] = {
        {0, "0", "0", "0000000000", "0"},
        {7, "7", "7", "0000000007", "7"},
        {999, "999", "999", "0000000999", "999"},
        {1000, "1,000", "1.000", "0000001000", "1000"},
        {1234, "1,234", "1.234", "0000001234", "1234"},
        {1234567, "1,234,567", "1.234.567", "0001234567", "1234567"},
        {12345678901, "12,345,678,901", "12.345.678.901", "12345678901", "12345678901"},
        {-1234, "-1,234", "-1.234", "-0000001234", "-1234"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808",
         "-9223372036854775808", "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatN0(c.value, ","), c.n0English) << c.value;
        EXPECT_EQ(FormatN0(c.value, "."), c.n0Dot) << c.value;
        EXPECT_EQ(FormatScore(c.value), c.score) << c.value;
        EXPECT_EQ(FormatPlain(c.value), c.plain) << c.value;
    }
}

TEST(NumberFormats, GroupSeparatorOfLocales) {
    struct Case {
        const char* locale;
        const char* separator;
    };
    // The encoding after the dot and the modifier after @ do not affect the result. "C", "POSIX"
    // and an empty name all give a comma.
    const Case cases[] = {
        {"en_US.UTF-8", ","}, {"en_GB", ","}, {"de_DE.UTF-8", "."}, {"es_ES.UTF-8@euro", "."},
        {"C", ","},           {"POSIX", ","}, {"C.UTF-8", ","},     {"", ","},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupSeparatorOfLocale(c.locale), c.separator) << c.locale;
    // A multi-byte separator is kept whole.
    EXPECT_EQ(FormatN0(1234567, GroupSeparatorOfLocale("fr_FR.UTF-8")).size(), 7u + 2u * 3u);
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // A null `value` removes the variable, which differs from setting it to "".
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // `_had` tells a variable that was set to an empty string from one that did not exist, so each
    // returns to its own former state.
    ~ScopedEnv() {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // The name is not copied, so it must outlive the guard; string literals do.
    const char* _name;
    std::string _old;
    bool _had = false;
};

// LC_ALL comes before LC_NUMERIC, and that before LANG. Every block fixes all three, so the
// settings of the machine running the test cannot change the outcome.
TEST(NumberFormats, LocaleComesFromTheEnvironmentInPosixOrder) {
    {
        ScopedEnv all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), lang("LANG", nullptr);
        EXPECT_EQ(NumericLocaleFromEnvironment(), "C");
    }
    {
        // An empty LC_ALL counts as not set, so the search goes on to LANG.
        ScopedEnv all("LC_ALL", ""), numeric("LC_NUMERIC", nullptr), lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(NumericLocaleFromEnvironment(), "de_DE.UTF-8");
        EXPECT_EQ(FormatN0(1234567, GroupSeparatorOfLocale(NumericLocaleFromEnvironment())), "1.234.567");
    }
    {
        ScopedEnv all("LC_ALL", nullptr), numeric("LC_NUMERIC", "en_US.UTF-8"), lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(NumericLocaleFromEnvironment(), "en_US.UTF-8");
    }
    {
        // "C" is a real choice, not a missing one: it wins over both German settings and gives
        // commas.
        ScopedEnv all("LC_ALL", "C"), numeric("LC_NUMERIC", "de_DE.UTF-8"), lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(NumericLocaleFromEnvironment(), "C");
        EXPECT_EQ(FormatN0(1234567, GroupSeparatorOfLocale(NumericLocaleFromEnvironment())), "1,234,567");
    }
}

}  // namespace
}  // namespace zo

// The number conversions that stand in for the standard ones on an older library must give the
// standard ones' results: here both run side by side.
#include "platform/core/portability.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace zo {
namespace {

// Reads the text with both parsers and compares error code, value and, on success, how many
// characters were used. Both results start at -7, which no listed text spells, so a parser that
// writes its output on failure is caught.
template <class Real>
void ExpectSameRead(std::string_view text) {
    SCOPED_TRACE(std::string(text));
    const char* first = text.data();
    const char* last = text.data() + text.size();
    Real expected = Real(-7), actual = Real(-7);
    const auto want = std::from_chars(first, last, expected);
    const auto got = fallback::FromChars(first, last, actual);
    EXPECT_EQ(got.ec, want.ec);
    if (want.ec == std::errc()) {
        EXPECT_EQ(got.ptr - first, want.ptr - first);
    }
    // Needed beside the equality check because -0.0 == 0.0: a reader that lost the sign of "-0"
    // would pass without it.
    EXPECT_EQ(std::signbit(actual), std::signbit(expected));
    EXPECT_EQ(actual, expected);  // unchanged (-7) on every failure
}

TEST(Portability, FromCharsReadsAsTheStandardDoes) {
    // Some texts are read only in part: "7e+" gives 7 and stops before the "e", while "7e+2x"
    // gives 700 and stops at the "x". A leading plus or space is refused.
    for (std::string_view text : {"0",
                                  "-0",
                                  "1",
                                  "0.1",
                                  "-2.5",
                                  "1e10",
                                  "1E-05",
                                  "3.4028235e38",
                                  "1.17549435e-38",
                                  "123456789",
                                  "1.",
                                  ".5",
                                  "-.5",
                                  "7e",
                                  "7e+",
                                  "7e+2x",
                                  "12abc",
                                  "1.5.5",
                                  "",
                                  "-",
                                  ".",
                                  "+1",
                                  " 1",
                                  "abc",
                                  "1e400",
                                  "-1e400",
                                  "0.30000000000000004",
                                  "2.2250738585072014e-308",
                                  "1e-400",
                                  "00012",
                                  "9007199254740993"}) {
        ExpectSameRead<double>(text);
        // The same text can end differently here: "1e10" fits both types, but
        // "2.2250738585072014e-308" is a normal double and far below the range of a float.
        ExpectSameRead<float>(text);
    }
}

TEST(Portability, ToCharsWritesTheGeneralFormWithThePrecisionAsked) {
    const float values[] = {0.0f,      -0.0f,           1.0f,        0.1f,     1e-5f,
                            123456.7f, 1234567.0f,      12345678.0f, 3.14159f, -2.75f,
                            1e38f,     1.17549435e-38f, 100.0f,      0.0001f,  16777216.0f};
    for (const float value : values) {
        // Precision counts significant digits, which also decides the notation: 1234567 is
        // "1.23457e+06" at 6 but "1234567" at 7. Nine digits are enough to tell any two floats
        // apart.
        for (const int precision : {1, 6, 7, 9}) {
            char want[64], got[64];
            const auto w = std::to_chars(want, want + sizeof want, value, std::chars_format::general, precision);
            const auto g = fallback::ToChars(got, got + sizeof got, value, precision);
            ASSERT_EQ(g.ec, std::errc());
            // The views end at the returned pointers because to_chars writes no terminating zero.
            EXPECT_EQ(std::string_view(got, g.ptr), std::string_view(want, w.ptr)) << value << " at " << precision;
        }
    }
    char small[3];
    // "1234.5" needs six characters and the buffer holds three, so the call must report the lack
    // of room.
    EXPECT_EQ(fallback::ToChars(small, small + sizeof small, 1234.5f, 7).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace zo

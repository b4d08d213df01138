#pragma once
/// Pieces of compact JSON text, written byte for byte the way the stored records need them.
#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

/// Appends `text` as a JSON string: in quotes, with `"` and `\` escaped, the control characters
/// written as \b \t \n \f \r or \u00XX, everything else as it is (UTF-8, not escaped). Malformed
/// UTF-8 is written as U+FFFD, so the result always reads back.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends the integer in plain decimal.
void AppendJsonInteger(std::string& out, std::int64_t value);

/// Appends a single-precision number: the shorter of its 7- and 9-significant-digit general forms
/// that reads back as the same float (the 7-digit form whenever it does), with ".0" added when the
/// form has neither a point nor an exponent ("1.0", "0.5", "1E-05", "3.40282347E+38"). JSON has no
/// form for NaN and the infinities: for those nothing is appended and the result is false.
bool AppendJsonFloat(std::string& out, float value);

}  // namespace zo

/*
 * Appends strings, integers and floats to a caller's buffer as JSON text that JsonRecordReader can
 * read back. Strings are copied in runs, with escapes and UTF-8 repair in between; floats are
 * tried at two precisions through GeneralForm, which parses its own output to prove that it
 * round-trips.
 */
#include "progress/json_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/core/portability.h"
#include "platform/core/utf8.h"

namespace zo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The general form with `digits` significant digits, exponent in upper case ("1E-05"); empty when
// it does not read back as `value`.
std::string_view GeneralForm(float value, int digits, char (&buffer)[32]) {
    // No terminator is written, so the length comes from written.ptr.
    const auto written = ToChars(buffer, buffer + sizeof buffer, value, digits);
    if (written.ec != std::errc()) return {};
    float back = 0;
    const auto read = FromChars(buffer, written.ptr, back);
    if (read.ec != std::errc() || back != value) return {};
    for (char* c = buffer; c != written.ptr; ++c) {
        if (*c == 'e') *c = 'E';
    }
    return {buffer, static_cast<std::size_t>(written.ptr - buffer)};
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Copy the longest run that needs no care in one go.
        std::size_t run = pos;
        while (run < text.size()) {
            const auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(text, pos, run - pos);
        pos = run;
        if (pos == text.size()) break;

        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            // The position advances by step.length for malformed input too, so NextUtf8 must
            // report at least 1 there or this loop would not end.
            const Utf8Step step = NextUtf8(text, pos);
            if (step.valid) {
                out.append(text, pos, step.length);
            } else {
                out += "\xEF\xBF\xBD";
            }
            pos += step.length;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
        ++pos;
    }
    out += '"';
}

void AppendJsonInteger(std::string& out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr);
}

bool AppendJsonFloat(std::string& out, float value) {
    if (!std::isfinite(value)) return false;
    char buffer[32];
    std::string_view form = GeneralForm(value, 7, buffer);
    // The largest float needs this: 3.402823E+38 reads back as a smaller one, 3.40282347E+38 does
    // not.
    if (form.empty()) form = GeneralForm(value, 9, buffer);  // nine digits always read back
    out += form;
    // Without the suffix, 1 would be read back by ScanNumber as an Integer instead of a Float.
    if (form.find_first_of(".E") == std::string_view::npos) out += ".0";
    return true;
}

}  // namespace zo

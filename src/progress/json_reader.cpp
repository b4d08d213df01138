/*
 * Turns JSON text into calls on a JsonRecordReader and converts the delivered scalars to
 * range-checked integers and floats. Read resets the reader's state and runs a JsonParser, whose
 * Run loop tracks what may come next and passes container edges, member names and scalars through
 * Open, Close, Key and Scalar. These four consult the skip state set by SkipNextValue, so a
 * skipped value is still checked as JSON but not handed on. Strings are lent from one buffer that
 * the next string overwrites, so a handler must take what it needs before it returns. Failures
 * travel back as false, with the reason stored by Fail.
 */
#include "progress/json_reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/portability.h"
#include "platform/core/utf8.h"

namespace zo {

std::string_view JsonScalar::TypeName() const {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "a boolean";
        // Both integer types read the same in a message; the split just tells which field holds
        // the value.
        case Type::Integer:
        case Type::Unsigned:
            return "an integer";
        case Type::Float:
            return "a number";
        case Type::String:
            return "a string";
    }
    return "a value";
}

bool JsonRecordReader::Fail(std::string why) {
    _why = std::move(why);
    return false;
}

// The member name goes in without escaping, because the result is a message and not JSON.
std::string JsonMemberProblem(std::string_view member, std::string_view problem) {
    std::string out = "member \"";
    out += member;
    out += "\": ";
    out += problem;
    return out;
}

namespace {

// Plain comparisons, unlike std::isdigit, do not depend on the locale and accept a negative char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// The parser proper: a loop over the text with an explicit stack of open containers, feeding the
// reader's handlers and passing over the values the reader skips.
class JsonParser {
public:
    JsonParser(JsonRecordReader& reader, std::string_view text) : _reader(reader), _text(text) {}

    bool Run() {
        // Skips the byte-order mark; error positions still count its three bytes.
        if (_text.starts_with("\xEF\xBB\xBF")) _pos = 3;
        enum class Next { Value, ValueOrArrayEnd, KeyOrObjectEnd, Key, CommaOrEnd };
        Next next = Next::Value;
        for (;;) {
            SkipWhiteSpace();
            if (next == Next::CommaOrEnd) {
                // With no container open the top-level value is complete, so what remains after
                // white space must be nothing.
                if (_open.empty()) {
                    if (_pos != _text.size()) return Error("unexpected text after the value");
                    return true;
                }
                const bool inObject = _open.back() == '{';
                if (Accept(',')) {
                    // After a comma the next state has no closing bracket among its choices, which
                    // is how "[1,]" and "{"a":1,}" are refused while "[]" and "{}" pass.
                    next = inObject ? Next::Key : Next::Value;
                    continue;
                }
                if (!Accept(inObject ? '}' : ']'))
                    return Error(inObject ? "expected ',' or '}'" : "expected ',' or ']'");
                if (!Close()) return false;
                // The state stays CommaOrEnd, because the closed container is itself a finished
                // value of the one around it.
                continue;
            }
            if (next == Next::KeyOrObjectEnd || next == Next::Key) {
                if (next == Next::KeyOrObjectEnd && Accept('}')) {
                    if (!Close()) return false;
                    next = Next::CommaOrEnd;
                    continue;
                }
                if (!Accept('"')) return Error("expected a member name in quotes");
                if (!ScanString()) return false;
                SkipWhiteSpace();
                if (!Accept(':')) return Error("expected ':' after a member name");
                if (!Key()) return false;
                next = Next::Value;
                continue;
            }
            if (next == Next::ValueOrArrayEnd && Accept(']')) {
                if (!Close()) return false;
                next = Next::CommaOrEnd;
                continue;
            }
            // A value.
            if (_pos == _text.size()) return Error("unexpected end of the text");
            const char c = _text[_pos];
            if (c == '{' || c == '[') {
                ++_pos;
                // Pushed before the handler runs; Close later takes the container's kind from this
                // entry to choose EndObject or EndArray.
                _open.push_back(c);
                if (!Open(c == '{')) return false;
                next = c == '{' ? Next::KeyOrObjectEnd : Next::ValueOrArrayEnd;
                continue;
            }
            if (!ScanScalar()) return false;
            next = Next::CommaOrEnd;
        }
    }

private:
    bool Error(std::string_view what) {
        // The position is a zero-based byte offset of where scanning stopped, which can lie just
        // past the offending character.
        return _reader.Fail("not valid JSON: " + std::string(what) + " at byte " + std::to_string(_pos));
    }

    void SkipWhiteSpace() {
        while (_pos < _text.size()) {
            const char c = _text[_pos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++_pos;
        }
    }
    bool Accept(char c) {
        // Moves on only when the character matches, so callers can try alternatives in turn, also
        // at the end of the text.
        if (_pos < _text.size() && _text[_pos] == c) {
            ++_pos;
            return true;
        }
        return false;
    }

    // --- events, with skipped values held back from the reader ---
    bool Open(bool object) {
        JsonRecordReader& r = _reader;
        // The flag set in Key() becomes a depth count once the value proves to be a container.
        // Skipping {"a":[1]} counts 1 at the brace, 2 at the bracket, then 1 and 0 as they close,
        // and the next event reaches the reader again.
        if (r._skipNext) {
            r._skipNext = false;
            r._skipDepth = 1;
            return true;
        }
        if (r._skipDepth > 0) {
            ++r._skipDepth;
            return true;
        }
        return object ? r.BeginObject() : r.BeginArray();
    }
    bool Close() {
        // Read before the pop, which removes the only record of the container's kind.
        const bool object = _open.back() == '{';
        _open.pop_back();
        JsonRecordReader& r = _reader;
        // A depth above zero means the matching Open was withheld, so this end must be withheld
        // too; otherwise the reader would see an EndObject or EndArray without its beginning.
        if (r._skipDepth > 0) {
            --r._skipDepth;
            return true;
        }
        return object ? r.EndObject() : r.EndArray();
    }
    bool Key() {
        if (_reader._skipDepth > 0) return true;
        return _reader.Key(_string);
    }
    bool Scalar(JsonScalar& value) {
        JsonRecordReader& r = _reader;
        if (r._skipDepth > 0) return true;
        // A scalar has no matching Close, so clearing the flag here ends the skip at once.
        if (r._skipNext) {
            r._skipNext = false;
            return true;
        }
        return r.Value(value);
    }

    // --- scalars ---
    bool ScanScalar() {
        JsonScalar value;
        const char c = _text[_pos];
        if (c == '"') {
            ++_pos;
            if (!ScanString()) return false;
            value.type = JsonScalar::Type::String;
            // Points into the parser's buffer and is good only until the next ScanString, which
            // clears it.
            value.text = &_string;
        } else if (c == '-' || IsDigit(c)) {
            if (!ScanNumber(value)) return false;
        } else if (_text.substr(_pos).starts_with("true")) {
            // What follows the word is not examined here: "truex" yields true, and Run then
            // refuses the "x" because it expects a comma, a closing bracket or the end.
            _pos += 4;
            value.type = JsonScalar::Type::Boolean;
            value.boolean = true;
        } else if (_text.substr(_pos).starts_with("false")) {
            _pos += 5;
            value.type = JsonScalar::Type::Boolean;
        } else if (_text.substr(_pos).starts_with("null")) {
            // The type stays at its default, Null.
            _pos += 4;
        } else {
            return Error("expected a value");
        }
        return Scalar(value);
    }

    // Reads the rest of a string (after its opening quote) into _string.
    bool ScanString() {
        // Clearing first also makes the buffer usable again after a handler has moved its text
        // out.
        _string.clear();
        for (;;) {
            // Copy the longest run of plain ASCII in one go.
            const std::size_t runStart = _pos;
            while (_pos < _text.size()) {
                const auto b = static_cast<unsigned char>(_text[_pos]);
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
                ++_pos;
            }
            _string.append(_text, runStart, _pos - runStart);
            if (_pos == _text.size()) return Error("a string is not closed");
            const auto b = static_cast<unsigned char>(_text[_pos]);
            if (b == '"') {
                ++_pos;
                return true;
            }
            if (b < 0x20) return Error("a control character in a string must be escaped");
            if (b >= 0x80) {
                // Non-ASCII bytes are copied one whole sequence at a time, so malformed UTF-8 does
                // not reach a handler.
                const Utf8Step step = NextUtf8(_text, _pos);
                if (!step.valid) return Error("malformed UTF-8 in a string");
                _string.append(_text, _pos, step.length);
                _pos += step.length;
                continue;
            }
            ++_pos;  // the backslash
            if (_pos == _text.size()) return Error("a string is not closed");
            const char e = _text[_pos++];
            switch (e) {
                case '"':
                    _string += '"';
                    break;
                case '\\':
                    _string += '\\';
                    break;
                case '/':
                    _string += '/';
                    break;
                case 'b':
                    _string += '\b';
                    break;
                case 'f':
                    _string += '\f';
                    break;
                case 'n':
                    _string += '\n';
                    break;
                case 'r':
                    _string += '\r';
                    break;
                case 't':
                    _string += '\t';
                    break;
                case 'u': {
                    char32_t c = 0;
                    if (!ScanHex4(c)) return false;
                    // A low surrogate is valid only as the second half of a pair, and the branch
                    // below consumes that half itself; one met here stands alone.
                    if (c >= 0xDC00 && c <= 0xDFFF) return Error("a low surrogate without a high one");
                    if (c >= 0xD800 && c <= 0xDBFF) {
                        char32_t low = 0;
                        if (!_text.substr(_pos).starts_with("\\u")) return Error("a high surrogate without a low one");
                        _pos += 2;
                        if (!ScanHex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Error("a high surrogate without a low one");
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(_string, c);
                    break;
                }
                default:
                    return Error("an unknown escape in a string");
            }
        }
    }
    bool ScanHex4(char32_t& out) {
        // The subtraction cannot wrap, since _pos does not pass the end of the text.
        if (_text.size() - _pos < 4) return Error("\\u needs four hexadecimal digits");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(_text[_pos + static_cast<std::size_t>(i)]);
            if (digit < 0) return Error("\\u needs four hexadecimal digits");
            out = out * 16 + static_cast<char32_t>(digit);
        }
        // Moves only after four good digits, so an error reports where the digits begin.
        _pos += 4;
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool ScanNumber(JsonScalar& value) {
        // Checks the JSON grammar by hand before converting, because from_chars alone would accept
        // forms that JSON forbids, such as "01" or "1.".
        const std::size_t start = _pos;
        Accept('-');
        // A leading zero ends the integer part: in "01" the "1" is left over and Run refuses it as
        // unexpected text.
        const bool leadingZero = Accept('0');
        if (!leadingZero && (_pos == _text.size() || !IsDigit(_text[_pos]))) return Error("a malformed number");
        const std::size_t intStart = _pos - (leadingZero ? 1 : 0);
        while (!leadingZero && _pos < _text.size() && IsDigit(_text[_pos])) ++_pos;
        // Where the first significant digit sits: the number is about 10^(magnitude + exponent).
        long magnitude = leadingZero ? 0 : static_cast<long>(_pos - intStart);
        bool integral = true;
        if (Accept('.')) {
            // A point or an exponent makes the number a Float even when its value is whole, so
            // "1.0" and "1e3" are not integers.
            integral = false;
            if (_pos == _text.size() || !IsDigit(_text[_pos])) return Error("a malformed number");
            bool significant = !leadingZero;
            while (_pos < _text.size() && IsDigit(_text[_pos])) {
                // Zeros between the point and the first nonzero digit lower the magnitude: 0.00123
                // gets -2, as it equals 0.123 times 10^-2, while 123.4 keeps 3.
                if (!significant && _text[_pos] == '0') --magnitude;
                significant = significant || _text[_pos] != '0';
                ++_pos;
            }
        }
        long exponent = 0;
        if (Accept('e') || Accept('E')) {
            integral = false;
            const bool negative = Accept('-');
            if (!negative) Accept('+');
            if (_pos == _text.size() || !IsDigit(_text[_pos])) return Error("a malformed number");
            while (_pos < _text.size() && IsDigit(_text[_pos])) {
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (_text[_pos] - '0');
                ++_pos;
            }
            if (negative) exponent = -exponent;
        }
        const char* first = _text.data() + start;
        const char* last = _text.data() + _pos;
        if (integral) {
            // Tries the narrowest fit first: 9223372036854775807 is an Integer,
            // 9223372036854775808 an Unsigned, and 18446744073709551616 falls through to Float, as
            // does a negative number below the signed range.
            if (std::from_chars(first, last, value.integer).ec == std::errc()) {
                value.type = JsonScalar::Type::Integer;
                return true;
            }
            if (*first != '-' && std::from_chars(first, last, value.unsignedInteger).ec == std::errc()) {
                value.type = JsonScalar::Type::Unsigned;
                return true;
            }
        }
        value.type = JsonScalar::Type::Float;
        if (FromChars(first, last, value.real).ec == std::errc()) return true;
        // Out of range: a number too small for a double reads as zero, one too large is refused.
        if (magnitude + exponent < 0) {
            // For 1e-400 the sum is 1 - 400 = -399, so it reads as zero with its sign kept; 1e400
            // gives 401 and is refused below.
            value.real = *first == '-' ? -0.0 : 0.0;
            return true;
        }
        return Error("a number beyond the range of a double");
    }

    JsonRecordReader& _reader;
    std::string_view _text;
    std::size_t _pos = 0;
    // The last string or member name scanned, decoded; handlers receive it by reference or through
    // JsonScalar::text.
    std::string _string;
    std::string _open;  // '{' and '[' of the containers not yet closed
};

bool JsonRecordReader::Read(std::string_view text) {
    // Leftovers of an earlier read must go: one that stopped between a key and its value would
    // leave _skipNext set and swallow the first value of this text. State held by a derived class
    // is not reset here.
    _why.clear();
    _skipNext = false;
    _skipDepth = 0;
    JsonParser parser(*this, text);
    const bool ok = parser.Run();
    // Covers a handler that returns false without calling Fail, so a refusal does not leave Why()
    // empty.
    if (!ok && _why.empty()) _why = "not valid JSON";
    return ok;
}

template <class T>
bool ReadJsonInteger(const JsonScalar& value, std::string_view member, T& out, std::string& why) {
    constexpr auto kMin = std::numeric_limits<T>::min();
    constexpr auto kMax = std::numeric_limits<T>::max();
    const auto outOfRange = [&](const std::string& shown) {
        why = JsonMemberProblem(member,
                                shown + " is beyond the range " + std::to_string(kMin) + " to " + std::to_string(kMax));
        return false;
    };
    switch (value.type) {
        case JsonScalar::Type::Integer:
            // Compared as 64-bit values before the cast, which would otherwise silently change a
            // number that does not fit T.
            if (value.integer < kMin || value.integer > kMax) return outOfRange(std::to_string(value.integer));
            out = static_cast<T>(value.integer);
            return true;
        case JsonScalar::Type::Unsigned:
            // ScanNumber uses Unsigned only above the signed 64-bit maximum, which is beyond both
            // types instantiated below.
            return outOfRange(std::to_string(value.unsignedInteger));
        case JsonScalar::Type::Float:
            // Whole numbers too long for 64 bits arrive as floating point.
            if (std::trunc(value.real) == value.real && std::fabs(value.real) >= 0x1p63) {
                // So 1e19 is reported as out of range, while 1.5, and also 1.0, gets the message
                // that an integer was expected.
                return outOfRange(fmt::format("{}", value.real));
            }
            [[fallthrough]];
        default:
            why = JsonMemberProblem(member, "expected an integer, found " + std::string(value.TypeName()));
            return false;
    }
}

// The template's body is visible only in this source file, so a further integer type needs its own
// instantiation here or callers will not link.
template bool ReadJsonInteger<std::int32_t>(const JsonScalar&, std::string_view, std::int32_t&, std::string&);
template bool ReadJsonInteger<std::int64_t>(const JsonScalar&, std::string_view, std::int64_t&, std::string&);

bool ReadJsonFloat(const JsonScalar& value, std::string_view member, float& out, std::string& why) {
    double number = 0;
    switch (value.type) {
        case JsonScalar::Type::Integer:
            // Whole numbers are accepted for floats too; beyond 2^53 the conversion to double may
            // round.
            number = static_cast<double>(value.integer);
            break;
        case JsonScalar::Type::Unsigned:
            number = static_cast<double>(value.unsignedInteger);
            break;
        case JsonScalar::Type::Float:
            number = value.real;
            break;
        default:
            why = JsonMemberProblem(member, "expected a number, found " + std::string(value.TypeName()));
            return false;
    }
    // Checked before the conversion, which is only defined within the float range. Values up to
    // half a step above the largest float round to it, as "3.40282347E+38" must.
    constexpr double kLimit = 0x1.ffffffp127;
    // The limit lies midway between the largest float and 2^128. A value exactly on it would round
    // up to infinity, hence >= and not >.
    if (!std::isfinite(number) || std::fabs(number) >= kLimit) {
        why = JsonMemberProblem(member, fmt::format("{} is beyond the range of a single-precision float", number));
        return false;
    }
    // Tiny values are not refused: 1e-50 passes the check above and becomes zero.
    out = static_cast<float>(number);
    return true;
}

}  // namespace zo

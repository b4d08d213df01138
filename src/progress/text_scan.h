#pragma once
/// Small helpers for reading and writing the fixed-width numeric text forms of times and dates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

/// Appends `value` in decimal, zero-padded to at least `width` digits.
void AppendDigits(std::string& out, std::uint64_t value, int width);

/// Reads a text from left to right; every method that fails leaves the position unspecified, so a
/// caller gives up on the first failure.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : _text(text) {}

    /// Consumes `c` when it is next.
    bool Accept(char c);
    /// Whether `c` is next, without consuming it.
    bool Peek(char c) const { return _pos < _text.size() && _text[_pos] == c; }
    /// Reads `minDigits` to `maxDigits` ASCII digits (as many as there are) into `value`; `count`
    /// receives how many were read.
    bool Number(std::uint64_t& value, std::size_t minDigits, std::size_t maxDigits, std::size_t* count = nullptr);
    /// Reads one to `places` digits as a fraction scaled to `places` digits (".5" with 7 places is
    /// 5000000).
    bool Fraction(std::uint64_t& value, std::size_t places);
    bool AtEnd() const { return _pos == _text.size(); }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

}  // namespace zo

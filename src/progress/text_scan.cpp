/*
 * Writes padded decimal numbers and reads them back by moving one position through the text.
 * Number does the digit work, and Fraction builds on it by scaling the result.
 */
#include "progress/text_scan.h"

namespace zo {

void AppendDigits(std::string& out, std::uint64_t value, int width) {
    // Twenty digits hold the largest unsigned 64-bit value.
    char buffer[20];
    int length = 0;
    // Digits come out lowest first and are appended in reverse; testing at the end gives zero its
    // one digit.
    do {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = length; i < width; ++i) out += '0';
    while (length > 0) out += buffer[--length];
}

bool TextScanner::Accept(char c) {
    if (!Peek(c)) return false;
    ++_pos;
    return true;
}

bool TextScanner::Number(std::uint64_t& value, std::size_t minDigits, std::size_t maxDigits, std::size_t* count) {
    value = 0;
    std::size_t digits = 0;
    while (digits < maxDigits && _pos < _text.size() && _text[_pos] >= '0' && _text[_pos] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(_text[_pos] - '0');
        ++_pos;
        ++digits;
    }
    if (count != nullptr) *count = digits;
    // A digit right after the longest accepted run means the number is too long.
    const bool moreDigits = _pos < _text.size() && _text[_pos] >= '0' && _text[_pos] <= '9';
    return digits >= minDigits && !moreDigits;
}

bool TextScanner::Fraction(std::uint64_t& value, std::size_t places) {
    std::size_t digits = 0;
    if (!Number(value, 1, places, &digits)) return false;
    // Each place not written counts as a zero: "25" with 7 places is multiplied by ten five times,
    // giving 2500000.
    for (; digits < places; ++digits) value *= 10;
    return true;
}

}  // namespace zo

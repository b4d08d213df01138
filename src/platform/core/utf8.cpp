/*
 * Decodes UTF-8 strictly, one sequence at a time. NextUtf8 does the checking, and the lossy copy
 * and the blank test both walk a text with it. Its step length is at least 1 even for malformed
 * bytes, which is what makes those loops end.
 */
#include "platform/core/utf8.h"

namespace zo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The range the second byte of a sequence must lie in, by lead byte; later bytes are 80..BF.
struct Lead {
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

// Length 0 marks a byte that can't begin a multi-byte sequence: 80..C1 and F5..FF. The raised
// lower bounds after E0 and F0 shut out overlong forms, such as E0 80 80 for U+0000.
Lead LeadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};  // no UTF-16 surrogates
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

bool IsWhiteSpace(char32_t c) {
    switch (c) {
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
    }
}

}  // namespace

Utf8Step NextUtf8(std::string_view text, std::size_t pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) return {true, 1, byte};
    const Lead lead = LeadOf(byte);
    if (lead.length == 0) return {false, 1, kReplacement};

    // The mask keeps the lead byte's payload bits. For E2 82 AC, length 3 gives the mask 0x0F and
    // the value 2; the next bytes make it 0x82, then 0x20AC.
    char32_t codePoint = byte & (0xFF >> (lead.length + 1));
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (pos + i >= text.size()) return {false, i, kReplacement};
        const auto next = static_cast<unsigned char>(text[pos + i]);
        const unsigned char low = i == 1 ? lead.secondLow : 0x80;
        const unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
        // The byte that breaks the sequence is not taken: E2 41 gives length 1, and the next step
        // reads 41 as "A".
        if (next < low || next > high) return {false, i, kReplacement};
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {true, lead.length, codePoint};
}

std::string DecodeUtf8Lossy(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    // Only a first guess: a single bad byte grows to the three bytes of U+FFFD, so the result can
    // be longer than the input.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = NextUtf8(text, pos);
        if (step.valid) {
            out.append(text, pos, step.length);
        } else {
            out += "\xEF\xBF\xBD";
        }
        pos += step.length;
    }
    return out;
}

bool IsBlankText(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = NextUtf8(text, pos);
        // A malformed piece counts as content, so the text is not blank.
        if (!step.valid || !IsWhiteSpace(step.codePoint)) return false;
        pos += step.length;
    }
    return true;
}

}  // namespace zo

#pragma once
/// UTF-8 checks and lossy decoding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zo {

/// One step through a UTF-8 text.
struct Utf8Step {
    /// Whether the bytes form one well-formed sequence.
    bool valid;
    /// Bytes taken: the sequence when valid; otherwise the longest start of a well-formed sequence
    /// found there (at least 1), which is what one replacement character stands for.
    std::size_t length;
    /// The code point when valid, U+FFFD otherwise.
    char32_t codePoint;
};

/// Reads the sequence that begins at `text[pos]` (pos < text.size()).
Utf8Step NextUtf8(std::string_view text, std::size_t pos);

/// The bytes as UTF-8 text: well-formed sequences are kept, each malformed piece becomes U+FFFD.
/// A leading byte-order mark is kept as the character it is.
std::string DecodeUtf8Lossy(std::span<const std::uint8_t> bytes);

/// Whether the text is empty or holds only Unicode white space (spaces, tabs, line breaks, no-break
/// and other typographic spaces).
bool IsBlankText(std::string_view text);

}  // namespace zo

#include "platform/core/utf8.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

std::string Decode(std::string_view bytes) {
    return DecodeUtf8Lossy({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(Utf8, MalformedPiecesBecomeOneReplacementEach) {
    const std::string r = kFffd;
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x9C\x93\xF0\x9F\x9A\x80", "\xC3\xA9\xE2\x9C\x93\xF0\x9F\x9A\x80"},  // é ✓ 🚀
        {"\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},  // a byte-order mark is a character like any other
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xF0\x9F\x9A", r},  // a sequence cut short is one piece
        {"\xF0\x9F\x9A"
         "x",
         r + "x"},
        {"\xC0\xAF", r + r},                  // overlong lead, then a lone continuation byte
        {"\xED\xA0\x80", r + r + r},          // a UTF-16 surrogate is not a sequence
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xE2\x9C", r},
        {"\x80\x80", r + r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Decode(bytes), text) << bytes;
}

TEST(Utf8, BlankMeansOnlyWhiteSpace) {
    for (const char* blank : {"", "   ", "\t\r\n\v\f", "\xC2\xA0", "\xE3\x80\x80 \xE2\x80\x83", "\xC2\x85"}) {
        EXPECT_TRUE(IsBlankText(blank)) << blank;
    }
    for (const char* text : {" x ", "{}", "\xFF", " \xE2\x80\x8B"}) {  // U+200B is not white space
        EXPECT_FALSE(IsBlankText(text)) << text;
    }
}

}  // namespace
}  // namespace zo

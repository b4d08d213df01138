#pragma once
/// Streaming JSON reading for the stored records: the text is parsed once, event by event, straight
/// into the record, with exact control over every value's type and range. The parser is our own
/// (strict RFC 8259, no recursion, so any depth is safe): it reads a record in a few microseconds,
/// several times faster than a general-purpose library that keeps every token for its messages.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zo {

/// One scalar value of a JSON text.
struct JsonScalar {
    enum class Type { Null, Boolean, Integer, Unsigned, Float, String };
    Type type = Type::Null;
    bool boolean = false;
    /// Integer: a whole number that fits 64 signed bits.
    std::int64_t integer = 0;
    /// Unsigned: a whole number above the signed range that fits 64 unsigned bits.
    std::uint64_t unsignedInteger = 0;
    /// Float: a number with a fraction or an exponent, or a whole number beyond 64 bits.
    double real = 0;
    /// String: the decoded text; a handler may move it out.
    std::string* text = nullptr;

    /// "null", "a boolean", "an integer", "a number" or "a string", for messages.
    std::string_view TypeName() const;
};

/// Receives the structure of a JSON text. A handler returns false to stop reading, after calling
/// Fail() with the reason.
class JsonRecordReader {
public:
    virtual ~JsonRecordReader() = default;

    /// Parses `text` (strict JSON: one value, white space around it, a UTF-8 byte-order mark at the
    /// start allowed, strings of well-formed UTF-8) and feeds it to the handlers. Returns false when
    /// the text is not JSON or a handler refused it; Why() then says what is wrong.
    bool Read(std::string_view text);
    const std::string& Why() const { return _why; }

protected:
    virtual bool BeginObject() = 0;
    virtual bool EndObject() = 0;
    virtual bool BeginArray() = 0;
    virtual bool EndArray() = 0;
    /// A member name of the object being read; its value follows.
    virtual bool Key(std::string& name) = 0;
    virtual bool Value(JsonScalar& value) = 0;

    /// From Key(): the member's value, however deep, goes by without reaching the handlers.
    void SkipNextValue() { _skipNext = true; }
    /// Records why the text is refused; always returns false.
    bool Fail(std::string why);

private:
    friend class JsonParser;
    std::string _why;
    bool _skipNext = false;
    std::size_t _skipDepth = 0;
};

/// Reads a JSON integer into T, refusing other types and values outside T's range. On failure sets
/// `why` to a sentence naming `member` and returns false.
template <class T>
bool ReadJsonInteger(const JsonScalar& value, std::string_view member, T& out, std::string& why);

/// Reads a JSON number (integer or not) into a float, refusing other types and values beyond the
/// float range.
bool ReadJsonFloat(const JsonScalar& value, std::string_view member, float& out, std::string& why);

/// "member \"<member>\": <problem>".
std::string JsonMemberProblem(std::string_view member, std::string_view problem);

}  // namespace zo

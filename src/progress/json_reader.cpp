#include "progress/json_reader.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zo {

std::string_view JsonScalar::TypeName() const {
    switch (type) {
        case Type::Null: return "null";
        case Type::Boolean: return "a boolean";
        case Type::Integer:
        case Type::Unsigned: return "an integer";
        case Type::Float: return "a number";
        case Type::String: return "a string";
    }
    return "a value";
}

bool JsonRecordReader::Fail(std::string why) {
    _why = std::move(why);
    return false;
}

std::string JsonMemberProblem(std::string_view member, std::string_view problem) {
    std::string out = "member \"";
    out += member;
    out += "\": ";
    out += problem;
    return out;
}

// Turns nlohmann's parse events into the reader's handlers, passing over skipped values.
class JsonSaxAdapter {
public:
    using json = nlohmann::json;
    explicit JsonSaxAdapter(JsonRecordReader& reader) : _reader(reader) {}

    bool null() { return Scalar({}); }
    bool boolean(bool value) {
        JsonScalar s;
        s.type = JsonScalar::Type::Boolean;
        s.boolean = value;
        return Scalar(s);
    }
    bool number_integer(json::number_integer_t value) {
        JsonScalar s;
        s.type = JsonScalar::Type::Integer;
        s.integer = value;
        return Scalar(s);
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (value <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return number_integer(static_cast<std::int64_t>(value));
        }
        JsonScalar s;
        s.type = JsonScalar::Type::Unsigned;
        s.unsignedInteger = value;
        return Scalar(s);
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        JsonScalar s;
        s.type = JsonScalar::Type::Float;
        s.real = value;
        return Scalar(s);
    }
    bool string(json::string_t& value) {
        JsonScalar s;
        s.type = JsonScalar::Type::String;
        s.text = &value;
        return Scalar(s);
    }
    bool binary(json::binary_t&) { return _reader.Fail("binary values are not JSON text"); }
    bool start_object(std::size_t) {
        if (Skipping(+1)) return true;
        return _reader.BeginObject();
    }
    bool end_object() {
        if (Skipping(-1)) return true;
        return _reader.EndObject();
    }
    bool start_array(std::size_t) {
        if (Skipping(+1)) return true;
        return _reader.BeginArray();
    }
    bool end_array() {
        if (Skipping(-1)) return true;
        return _reader.EndArray();
    }
    bool key(json::string_t& name) {
        if (_reader._skipDepth > 0) return true;
        return _reader.Key(name);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // nlohmann's messages begin with "[json.exception.parse_error.101] "; the rest is the useful part.
        std::string_view message = error.what();
        if (const auto end = message.find("] "); message.starts_with("[json.exception.") && end != message.npos) {
            message.remove_prefix(end + 2);
        }
        return _reader.Fail("not valid JSON: " + std::string(message));
    }

private:
    bool Scalar(JsonScalar value) {
        if (_reader._skipDepth > 0) return true;
        if (_reader._skipNext) {
            _reader._skipNext = false;
            return true;
        }
        return _reader.Value(value);
    }
    // Whether an object or array boundary belongs to a skipped value; keeps the nesting count.
    bool Skipping(int step) {
        JsonRecordReader& r = _reader;
        if (step > 0 && r._skipNext) {
            r._skipNext = false;
            r._skipDepth = 1;
            return true;
        }
        if (r._skipDepth == 0) return false;
        if (step > 0) {
            ++r._skipDepth;
        } else {
            --r._skipDepth;
        }
        return true;
    }

    JsonRecordReader& _reader;
};

bool JsonRecordReader::Read(std::string_view text) {
    _why.clear();
    _skipNext = false;
    _skipDepth = 0;
    JsonSaxAdapter adapter(*this);
    try {
        const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &adapter);
        if (!ok && _why.empty()) _why = "not valid JSON";
        return ok;
    } catch (const nlohmann::json::exception& error) {
        return Fail(std::string("not valid JSON: ") + error.what());
    }
}

template <class T>
bool ReadJsonInteger(const JsonScalar& value, std::string_view member, T& out, std::string& why) {
    constexpr auto kMin = std::numeric_limits<T>::min();
    constexpr auto kMax = std::numeric_limits<T>::max();
    const auto outOfRange = [&](const std::string& shown) {
        why = JsonMemberProblem(member, shown + " is beyond the range " + std::to_string(kMin) + " to " +
                                            std::to_string(kMax));
        return false;
    };
    switch (value.type) {
        case JsonScalar::Type::Integer:
            if (value.integer < kMin || value.integer > kMax) return outOfRange(std::to_string(value.integer));
            out = static_cast<T>(value.integer);
            return true;
        case JsonScalar::Type::Unsigned:
            return outOfRange(std::to_string(value.unsignedInteger));
        case JsonScalar::Type::Float:
            // Whole numbers too long for 64 bits arrive as floating point.
            if (std::trunc(value.real) == value.real && std::fabs(value.real) >= 0x1p63) {
                return outOfRange(fmt::format("{}", value.real));
            }
            [[fallthrough]];
        default:
            why = JsonMemberProblem(member, "expected an integer, found " + std::string(value.TypeName()));
            return false;
    }
}

template bool ReadJsonInteger<std::int32_t>(const JsonScalar&, std::string_view, std::int32_t&, std::string&);
template bool ReadJsonInteger<std::int64_t>(const JsonScalar&, std::string_view, std::int64_t&, std::string&);

bool ReadJsonFloat(const JsonScalar& value, std::string_view member, float& out, std::string& why) {
    double number = 0;
    switch (value.type) {
        case JsonScalar::Type::Integer: number = static_cast<double>(value.integer); break;
        case JsonScalar::Type::Unsigned: number = static_cast<double>(value.unsignedInteger); break;
        case JsonScalar::Type::Float: number = value.real; break;
        default:
            why = JsonMemberProblem(member, "expected a number, found " + std::string(value.TypeName()));
            return false;
    }
    // Checked before the conversion, which is only defined within the float range. Values up to
    // half a step above the largest float round to it, as "3.40282347E+38" must.
    constexpr double kLimit = 0x1.ffffffp127;
    if (!std::isfinite(number) || std::fabs(number) >= kLimit) {
        why = JsonMemberProblem(member, fmt::format("{} is beyond the range of a single-precision float", number));
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

}  // namespace zo

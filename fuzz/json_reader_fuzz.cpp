// The records' JSON parser against nlohmann-json: both must accept exactly the same texts and see
// the same values in them (numbers to the bit, strings to the byte).
#include <fmt/format.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "progress/json_reader.h"

namespace {

using nlohmann::json;

std::string Integer(std::int64_t v) { return "I" + std::to_string(v) + ";"; }
std::string Unsigned(std::uint64_t v) {
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return Integer(static_cast<std::int64_t>(v));
    }
    return "U" + std::to_string(v) + ";";
}
std::string Real(double v) { return fmt::format("F{:x};", std::bit_cast<std::uint64_t>(v)); }
std::string Text(char kind, const std::string& s) { return kind + std::to_string(s.size()) + ":" + s + ";"; }

// Writes every event of our parser down.
class Recorder final : public zo::JsonRecordReader {
public:
    std::string events;

protected:
    bool BeginObject() override { return Add("{"); }
    bool EndObject() override { return Add("}"); }
    bool BeginArray() override { return Add("["); }
    bool EndArray() override { return Add("]"); }
    bool Key(std::string& name) override { return Add(Text('K', name)); }
    bool Value(zo::JsonScalar& v) override {
        using T = zo::JsonScalar::Type;
        switch (v.type) {
            case T::Null:
                return Add("N;");
            case T::Boolean:
                return Add(v.boolean ? "T;" : "F;");
            case T::Integer:
                return Add(Integer(v.integer));
            case T::Unsigned:
                return Add(Unsigned(v.unsignedInteger));
            case T::Float:
                return Add(Real(v.real));
            case T::String:
                return Add(Text('S', *v.text));
        }
        return false;
    }

private:
    bool Add(const std::string& event) {
        events += event;
        return true;
    }
};

// Writes every event of nlohmann's parser down, in the same notation.
// NOLINTBEGIN(readability-identifier-naming): the names nlohmann's SAX interface calls.
struct NlohmannRecorder {
    std::string events;
    bool null() { return Add("N;"); }
    bool boolean(bool b) { return Add(b ? "T;" : "F;"); }
    bool number_integer(json::number_integer_t v) { return Add(Integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(Unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Add(Real(v)); }
    bool string(json::string_t& s) { return Add(Text('S', s)); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return Add("{"); }
    bool key(json::string_t& s) { return Add(Text('K', s)); }
    bool end_object() { return Add("}"); }
    bool start_array(std::size_t) { return Add("["); }
    bool end_array() { return Add("]"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
    bool Add(const std::string& event) {
        events += event;
        return true;
    }
};
// NOLINTEND(readability-identifier-naming)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zo::fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Recorder ours;
    const bool oursAccepted = ours.Read(text);
    // nlohmann takes a NUL byte for the end of the text; a raw NUL is never valid JSON, so ours
    // must refuse, and there is nothing to compare.
    if (text.find('\0') != std::string_view::npos) {
        if (oursAccepted) zo::fuzz::Fail("a text with a NUL byte was accepted");
        return 0;
    }
    NlohmannRecorder theirs;
    const bool theirsAccepted = json::sax_parse(text.begin(), text.end(), &theirs);
    if (oursAccepted != theirsAccepted) {
        std::fprintf(stderr, "ours %s, nlohmann %s (%s)\n", oursAccepted ? "accepts" : "refuses",
                     theirsAccepted ? "accepts" : "refuses", ours.Why().c_str());
        zo::fuzz::Fail("the parsers disagree on whether the text is JSON");
    }
    if (oursAccepted && ours.events != theirs.events) {
        std::fprintf(stderr, "ours:     %s\nnlohmann: %s\n", ours.events.c_str(), theirs.events.c_str());
        zo::fuzz::Fail("the parsers read different values");
    }
    return 0;
}

// Reading scenario files (the format is described in scenario.h and docs/scenario.md).
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/file_text.h"
#include "platform/core/portability.h"
#include "platform/input/key_names.h"
#include "platform/input/scenario.h"

namespace zo {

namespace {

constexpr std::int64_t kMaxFrame = 1'000'000'000'000;  // far beyond any run; keeps sums in range
// Low enough that the 64-bit number read in Touch_ fits the 32-bit finger id.
constexpr std::int32_t kMaxFinger = 1'000'000;

// Thrown by the helpers and by Reader for a line that cannot be used. ParseScenario catches it and
// puts the file name and line number in front, so `what` holds neither.
struct BadLine {
    std::string what;
};

// Runs of spaces and tabs count as one separator, so no token is empty. The tokens are views into
// `line`, not copies: they are valid only as long as its text, and Event_ uses their address to
// find its place in the line.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// The carriage return is dropped only at the end, which lets files with Windows line endings parse
// like others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole token has to be a number: "12x" fails because the parse stops before the end, and a
// value too large for 64 bits fails through the error code.
bool ToInt(std::string_view s, std::int64_t& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// One leading '+' is removed first, so "+0.5" reads as 0.5. Infinity and NaN are refused, which
// lets callers check ranges with plain comparisons.
bool ToNumber(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = FromChars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Negative positions pass, since a finger may be dragged off the field; only values beyond a
// million pixels either way are refused.
float Coordinate(std::string_view s, const char* which) {
    double v = 0.0;
    if (!ToNumber(s, v) || std::fabs(v) > 1e6)
        throw BadLine{std::string("bad ") + which + " '" + std::string(s) + "' (expected a pixel position)"};
    return static_cast<float>(v);
}

// The name becomes a file name, so path separators are kept out by the list of allowed characters,
// and a leading dot is refused as well.
bool SafePictureName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

std::optional<TouchPhase> PhaseNamed(std::string_view s) {
    if (s == "began") return TouchPhase::Began;
    if (s == "moved") return TouchPhase::Moved;
    if (s == "ended") return TouchPhase::Ended;
    if (s == "canceled" || s == "cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}

// `used` is the number of tokens the event has consumed; the first one after them is quoted in the
// message.
void NoMore(const std::vector<std::string_view>& t, std::size_t used) {
    if (t.size() > used) throw BadLine{"unexpected '" + std::string(t[used]) + "' at the end of the line"};
}

// Builds the scenario line by line. The screen size, the last frame and the fingers that are down
// carry over from one line to the next, so lines must be fed in file order. A line that throws may
// leave this state half changed, which does no harm because parsing stops there.
class Reader {
public:
    void Line(std::string_view raw, std::int32_t number) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') return;
        const auto t = Split(line);
        // A screen line has no time and makes no event; it changes the size for the lines after
        // it, not for those before.
        if (t[0] == "screen") return Screen_(t);

        ScenarioEvent e;
        e.line = number;
        // Each event keeps its own copy of the size in force, so one file can switch screens
        // midway.
        e.screen = _screen;
        std::size_t at = 0;
        if (t[0] == "frame") {
            std::int64_t f = 0;
            if (t.size() < 2 || !ToInt(t[1], f) || f < 0 || f > kMaxFrame)
                throw BadLine{"expected a frame number (0 or more) after 'frame'"};
            e.frame = f;
            at = 2;
        } else if (t[0] == "at") {
            std::string_view time = t.size() >= 2 ? t[1] : std::string_view{};
            // Only one 's' is removed, so "1.5s" and "1.5" mean the same and "1.5ss" is an error.
            if (!time.empty() && time.back() == 's') time.remove_suffix(1);
            double seconds = 0.0;
            // The upper limit of 1e9 seconds gives 6e10 frames, well below kMaxFrame.
            if (!ToNumber(time, seconds) || seconds < 0.0 || seconds > 1e9)
                throw BadLine{"bad time '" + std::string(t.size() >= 2 ? t[1] : "") +
                              "' (expected seconds such as 1.5s)"};
            e.frame = FrameOfTime(seconds);
            at = 2;
        } else {
            throw BadLine{"unknown line '" + std::string(t[0]) + "' (expected 'frame N', 'at Ts' or 'screen W H')"};
        }
        // Several events may share a frame and keep their file order. ScenarioPlayer depends on
        // the sorting: its cursors stop at the first event that lies in a later frame.
        if (e.frame < _lastFrame)
            throw BadLine{"events must be in time order: frame " + std::to_string(e.frame) + " comes after frame " +
                          std::to_string(_lastFrame)};
        if (t.size() <= at) throw BadLine{"missing the event after the time"};
        Event_(t, at, line, e);
        _lastFrame = e.frame;
        _scenario.events.push_back(std::move(e));
    }

    // Moves the events out, so it is to be called once, after the last line.
    Scenario Take() { return std::move(_scenario); }

private:
    void Screen_(const std::vector<std::string_view>& t) {
        std::int64_t w = 0, h = 0;
        if (t.size() < 3 || !ToInt(t[1], w) || !ToInt(t[2], h) || w <= 0 || h <= 0 || w > 100000 || h > 100000)
            throw BadLine{"expected 'screen WIDTH HEIGHT' in whole pixels"};
        NoMore(t, 3);
        _screen = {static_cast<float>(w), static_cast<float>(h)};
    }

    // `at` is the index of the event word, with the time before it. The event's kind starts as
    // Input, so only screenshot, quit and focus set it.
    void Event_(const std::vector<std::string_view>& t, std::size_t at, std::string_view line, ScenarioEvent& e) {
        const std::string_view kind = t[at];
        if (kind == "key") {
            if (t.size() < at + 3 || (t[at + 1] != "down" && t[at + 1] != "up"))
                throw BadLine{"expected 'key down NAME' or 'key up NAME'"};
            const auto name = CanonicalKeyName(t[at + 2]);
            if (!name) throw BadLine{"unknown key '" + std::string(t[at + 2]) + "'"};
            NoMore(t, at + 3);
            e.input = InputEvent::Key(*name, t[at + 1] == "down");
        } else if (kind == "axis") {
            if (t.size() < at + 3) throw BadLine{"expected 'axis NAME VALUE'"};
            const std::string_view name = t[at + 1];
            if (name != "Horizontal" && name != "Vertical" && name != "Jump")
                throw BadLine{"unknown axis '" + std::string(name) + "' (expected Horizontal, Vertical or Jump)"};
            double v = 0.0;
            if (!ToNumber(t[at + 2], v) || v < -1.0 || v > 1.0) throw BadLine{"an axis value is a number from -1 to 1"};
            NoMore(t, at + 3);
            e.input = InputEvent::AxisValue(name, static_cast<float>(v));
        } else if (kind == "touch") {
            Touch_(t, at, e);
        } else if (kind == "click") {
            // The name is the rest of the line, so that names with spaces work.
            const std::size_t start = line.find("click", static_cast<std::size_t>(t[at].data() - line.data()));
            // The search starts at the event word itself, so a "click" inside the name is not
            // mistaken for it; 5 is the length of that word. "frame 150 click  big button" gives
            // "big button".
            const std::string_view name = Trim(line.substr(start + 5));
            if (name.empty()) throw BadLine{"expected 'click NAME'"};
            e.input = InputEvent::ClickOn(name);
        } else if (kind == "screenshot") {
            if (t.size() < at + 2) throw BadLine{"expected 'screenshot NAME'"};
            if (!SafePictureName(t[at + 1]))
                throw BadLine{
                    "a screenshot name uses only letters, digits, '_', '-' and '.', and does not start with '.'"};
            NoMore(t, at + 2);
            e.kind = ScenarioEvent::Kind::Screenshot;
            e.name = t[at + 1];
        } else if (kind == "quit") {
            NoMore(t, at + 1);
            e.kind = ScenarioEvent::Kind::Quit;
        } else if (kind == "focus") {
            if (t.size() < at + 2 || (t[at + 1] != "lost" && t[at + 1] != "gained"))
                throw BadLine{"expected 'focus lost' or 'focus gained'"};
            NoMore(t, at + 2);
            e.kind = ScenarioEvent::Kind::Focus;
            e.hasFocus = t[at + 1] == "gained";
        } else {
            throw BadLine{"unknown event '" + std::string(kind) +
                          "' (expected key, axis, touch, click, focus, screenshot or quit)"};
        }
    }

    void Touch_(const std::vector<std::string_view>& t, std::size_t at, ScenarioEvent& e) {
        if (t.size() < at + 5) throw BadLine{"expected 'touch FINGER began|moved|ended|canceled X Y'"};
        std::int64_t finger = 0;
        if (!ToInt(t[at + 1], finger) || finger < 0 || finger > kMaxFinger)
            throw BadLine{"bad finger '" + std::string(t[at + 1]) + "' (expected a whole number 0 or more)"};
        const auto phase = PhaseNamed(t[at + 2]);
        if (!phase)
            throw BadLine{"unknown touch phase '" + std::string(t[at + 2]) +
                          "' (expected began, moved, ended or canceled)"};
        const Vec2 p{Coordinate(t[at + 3], "x"), Coordinate(t[at + 4], "y")};
        NoMore(t, at + 5);
        const auto id = static_cast<std::int32_t>(finger);
        // A finger not seen before gets a new entry that is false, meaning up.
        bool& down = _fingerDown[id];
        // Each finger has to go began, any number of moved, then ended or canceled; after that the
        // same number may begin again.
        if (*phase == TouchPhase::Began && down) throw BadLine{"finger " + std::to_string(id) + " is already down"};
        if (*phase != TouchPhase::Began && !down) throw BadLine{"finger " + std::to_string(id) + " is not down"};
        down = *phase == TouchPhase::Began || *phase == TouchPhase::Moved;
        e.input = InputEvent::TouchAt(id, *phase, p);
    }

    Scenario _scenario;
    Vec2 _screen{};
    std::int64_t _lastFrame = 0;
    std::map<std::int32_t, bool> _fingerDown;
};

}  // namespace

// The small subtraction absorbs rounding in the product: 1.5 s gives 89.999999, which rounds up to
// 90, and 1.51 s gives 90.6 and so 91. Time 0 still gives frame 0.
std::int64_t FrameOfTime(double seconds) { return static_cast<std::int64_t>(std::ceil(seconds * 60.0 - 1e-6)); }

std::optional<Scenario> ParseScenario(std::string_view text, std::string_view fileName, std::string* error) {
    Reader reader;
    std::int32_t number = 0;
    std::size_t start = 0;
    // With `<=` a text that ends in a newline yields one more, empty line, which Reader skips; an
    // empty text gives a scenario without events.
    while (start <= text.size()) {
        // Without another newline find returns npos, the largest value, and min turns that into
        // the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        try {
            reader.Line(text.substr(start, end - start), number);
        } catch (const BadLine& bad) {
            if (error) *error = std::string(fileName) + ":" + std::to_string(number) + ": " + VisibleText(bad.what);
            return std::nullopt;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return reader.Take();
}

std::optional<Scenario> LoadScenario(const std::string& path, std::string* error) {
    std::string text, why;
    if (!ReadFileText(path, kMaxScenarioFileBytes, text, why)) {
        if (error) *error = "the scenario file " + why;
        return std::nullopt;
    }
    return ParseScenario(text, path, error);
}

}  // namespace zo

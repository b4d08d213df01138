/*
 * Parses a run's figures from text, one record a line: the first word is the kind, the rest are
 * key=value fields. ReadRunStats takes the kind and passes the rest of the line to Fields, from
 * which ReadSample and ReadGame pick values by name. Anything wrong in a line is thrown as a
 * runtime_error and caught in one place, which adds the line number and drops the whole result.
 */
#include "soak/run_stats_file.h"

#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

namespace zo::test {

namespace {

/// The `key=value` fields of one record.
class Fields {
public:
    // Reads from where the stream stands, so the caller must have taken the kind word first. A key
    // given twice keeps its last value.
    explicit Fields(std::istringstream& words) {
        std::string word;
        while (words >> word) {
            const auto eq = word.find('=');
            // Splits at the first '=', so "a=b=c" gives "b=c" for a. An empty key is refused, an
            // empty value is kept.
            if (eq == std::string::npos || eq == 0) throw std::runtime_error("'" + word + "' is not key=value");
            _values[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    const std::string& Text(const std::string& key) const {
        const auto it = _values.find(key);
        if (it == _values.end()) throw std::runtime_error("no " + key);
        return it->second;
    }
    template <class T>
    T Number(const std::string& key) const {
        const std::string& text = Text(key);
        T value{};
        // The whole text must be consumed: "12ms", an empty value or "0.5" read as an integer all
        // fail, as does a number out of range for T.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) throw std::runtime_error(key + " is not a number");
        return value;
    }

private:
    std::map<std::string, std::string> _values;
};

StatsSample ReadSample(const Fields& f) {
    StatsSample s;
    s.frame = f.Number<std::int64_t>("frame");
    s.time = f.Number<double>("time");
    s.at = f.Text("at");
    s.scene = f.Text("scene");
    s.games = f.Number<std::int32_t>("games");
    s.wave = f.Number<std::int32_t>("wave");
    s.objects = f.Number<std::int64_t>("objects");
    s.heapKib = f.Number<std::int64_t>("heap_kib");
    s.rssKib = f.Number<std::int64_t>("rss_kib");
    s.texts = f.Number<std::int64_t>("texts");
    s.textKib = f.Number<std::int64_t>("text_kib");
    s.textRenders = f.Number<std::int64_t>("text_renders");
    s.spritesKib = f.Number<std::int64_t>("sprites_kib");
    s.spriteBakes = f.Number<std::int64_t>("sprite_bakes");
    s.rampsKib = f.Number<std::int64_t>("ramps_kib");
    s.preparedKib = f.Number<std::int64_t>("prepared_kib");
    s.frameMs = f.Number<double>("frame_ms");
    s.frameMsMax = f.Number<double>("frame_ms_max");
    return s;
}

// Values are listed in the member order of GameRecord; score and coins share a type, so swapping
// them would still compile.
GameRecord ReadGame(const Fields& f) {
    return {f.Number<std::int32_t>("n"),    f.Number<std::int64_t>("frame"), f.Number<double>("time"),
            f.Number<std::int32_t>("wave"), f.Number<std::int64_t>("score"), f.Number<std::int64_t>("coins")};
}

}  // namespace

std::optional<RunStatsFile> ReadRunStats(std::istream& in, std::string* error) {
    RunStatsFile file;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string kind;
        // Blank lines are skipped but still counted, which keeps the reported number equal to the
        // line in the file.
        if (!(words >> kind)) continue;
        try {
            const Fields fields(words);
            if (kind == "sample")
                file.samples.push_back(ReadSample(fields));
            else if (kind == "game") {
                // A revived game is over more than once; its last record is its end.
                GameRecord game = ReadGame(fields);
                // Only the previous game record is compared. For example, n=3 at wave 5 followed
                // by n=3 at wave 8 leaves one record with wave 8.
                if (!file.games.empty() && file.games.back().n == game.n)
                    file.games.back() = game;
                else
                    file.games.push_back(game);
            } else if (kind == "limits")
                file.limits = CacheLimits{fields.Number<std::int64_t>("texts"), fields.Number<std::int64_t>("text_kib"),
                                          fields.Number<std::int64_t>("sprites_kib")};
            else if (kind == "startup")
                file.firstFrameAt = fields.Number<double>("first_frame_at");
            else
                throw std::runtime_error("unknown record " + kind);
        } catch (const std::runtime_error& e) {
            if (error) *error = "line " + std::to_string(number) + ": " + e.what();
            return std::nullopt;
        }
    }
    // Limits and the first frame's time stay empty when their records are absent; if repeated, the
    // last one counts.
    return file;
}

}  // namespace zo::test

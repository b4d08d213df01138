/*
 * Turns the catalogue's JSON text into achievement and leaderboard definitions, and finds them
 * again by identifier. Load reads the file and hands its text to Parse, which checks each entry
 * strictly and takes its identifier from the caller's key map. The helpers report a bad entry by
 * throwing, and Parse turns that into an empty result with one line of error text. The first fault
 * ends the reading, so a caller gets a whole catalogue or none.
 */
#include "platform/services/local/services_catalogue.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/core/file_text.h"

namespace zo {

namespace {

using Json = nlohmann::json;

// Carries a fault's text from the helpers up to Parse, which catches this type alone; other
// exceptions, such as a failed allocation, pass through to the caller.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `required` only excuses a member that is absent: one that is present but empty or not a string
// is a fault either way.
std::string Text(const Json& entry, const std::string& where, const char* name, bool required = true) {
    const auto it = entry.find(name);
    if (it == entry.end()) {
        if (!required) return {};
        throw Fault(where + "." + name + ": missing");
    }
    if (!it->is_string() || it->get<std::string>().empty())
        throw Fault(where + "." + name + ": expected a text that is not empty");
    return it->get<std::string>();
}

// Refusing unknown members keeps a misspelt optional one from passing unnoticed: "step" for
// "steps" would otherwise leave the achievement with 0 steps. The object check comes first because
// only an object's iterators have keys.
void OnlyMembers(const Json& entry, const std::string& where, std::initializer_list<std::string_view> known) {
    if (!entry.is_object()) throw Fault(where + ": expected an object");
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || k == it.key();
        if (!found) throw Fault(where + "." + it.key() + ": unknown member");
    }
}

// Returns a reference into `doc`, which must outlive its use. An empty list is accepted, a missing
// one is not.
const Json& List(const Json& doc, const char* name) {
    const auto it = doc.find(name);
    if (it == doc.end() || !it->is_array()) throw Fault(std::string(name) + ": expected a list");
    return *it;
}

}  // namespace

// The pointer leads into the Achievements vector, so it holds only until that vector changes or
// the catalogue goes away. An unknown identifier gives null.
const AchievementDefinition* ServicesCatalogue::FindAchievement(std::string_view id) const {
    for (const auto& a : Achievements)
        if (a.Id == id) return &a;
    return nullptr;
}

const LeaderboardDefinition* ServicesCatalogue::FindLeaderboard(std::string_view id) const {
    for (const auto& l : Leaderboards)
        if (l.Id == id) return &l;
    return nullptr;
}

std::optional<ServicesCatalogue> ServicesCatalogue::Parse(
    std::string_view text, std::string_view fileName, const std::map<std::string, std::string, std::less<>>& idsByKey,
    std::string* error) {
    try {
        // With exceptions off, bad JSON comes back as a discarded value, which lets it be reported
        // as a Fault like the rest.
        const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) throw Fault("not valid JSON");
        OnlyMembers(doc, "the file", {"achievements", "leaderboards"});
        ServicesCatalogue catalogue;
        // Shared by both lists, so a key used for an achievement cannot be used again for a
        // leaderboard.
        std::set<std::string, std::less<>> seen;
        // Gives the identifier of a key and marks the key as used, so it must be called just once
        // for each entry.
        auto idOf = [&](const std::string& key, const std::string& where) {
            const auto it = idsByKey.find(key);
            if (it == idsByKey.end()) throw Fault(where + ".key: '" + key + "' has no identifier");
            if (!seen.insert(key).second) throw Fault(where + ".key: '" + key + "' appears twice");
            return it->second;
        };
        const Json& achievements = List(doc, "achievements");
        for (std::size_t i = 0; i < achievements.size(); ++i) {
            const Json& entry = achievements[i];
            const std::string where = "achievements[" + std::to_string(i) + "]";
            OnlyMembers(entry, where, {"key", "name", "description", "icon", "steps"});
            AchievementDefinition a;
            a.Key = Text(entry, where, "key");
            a.Id = idOf(a.Key, where);
            a.Name = Text(entry, where, "name");
            a.Description = Text(entry, where, "description");
            a.Icon = Text(entry, where, "icon");
            if (const auto steps = entry.find("steps"); steps != entry.end()) {
                // The type is tested before the value is read, so 5.0 and "5" are refused. The
                // range is tested in 64 bits, before the narrowing below: 2147483648 is a fault
                // instead of turning into another number.
                if (!steps->is_number_integer() || steps->get<std::int64_t>() < 0 ||
                    steps->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
                    throw Fault(where + ".steps: expected a whole number from 0 to 2147483647");
                a.TotalSteps = steps->get<std::int32_t>();
            }
            catalogue.Achievements.push_back(std::move(a));
        }
        const Json& leaderboards = List(doc, "leaderboards");
        for (std::size_t i = 0; i < leaderboards.size(); ++i) {
            const std::string where = "leaderboards[" + std::to_string(i) + "]";
            OnlyMembers(leaderboards[i], where, {"key", "name"});
            LeaderboardDefinition l;
            l.Key = Text(leaderboards[i], where, "key");
            l.Id = idOf(l.Key, where);
            l.Name = Text(leaderboards[i], where, "name");
            catalogue.Leaderboards.push_back(std::move(l));
        }
        return catalogue;
    } catch (const Fault& fault) {
        // Adds the file to the entry's own place, as in "catalogue.json: achievements[2].name:
        // missing". `error` may be null when the caller wants no text.
        if (error) *error = std::string(fileName) + ": " + fault.what();
        return std::nullopt;
    }
}

std::optional<ServicesCatalogue> ServicesCatalogue::Load(
    const std::filesystem::path& path, const std::map<std::string, std::string, std::less<>>& idsByKey,
    std::string* error) {
    std::string text, why;
    // A file that cannot be read is reported in the reader's own words, without the file name
    // prefix that Parse puts on its faults.
    if (!ReadFileText(path, kMaxAssetFileBytes, text, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return Parse(text, path.string(), idsByKey, error);
}

}  // namespace zo

/*
 * Builds the services report as one ordered JSON document and formats its timestamps. Both entry
 * points end in the general overload, which adds the profile, achievements, leaderboard and saved
 * games in that order. Achievements and boards are driven by the catalogue, while the player id
 * taken from the profile selects the progress and the saved games. Without a profile those lookups
 * are skipped, but the sections still appear.
 */
#include "platform/services/local/services_report.h"

#include <ctime>
#include <nlohmann/json.hpp>

namespace zo {

namespace {

using Json = nlohmann::ordered_json;

// Limit for each board, not for the whole document: three boards can give up to 3000 rows.
constexpr std::int32_t kLeaderboardRows = 1000;

// Used for current and previous versions alike, so both carry the same keys. The name is left out
// because the caller writes it once per game.
Json Version(const SavedGameVersion& v) {
    return Json{{"version", v.Version},
                {"based_on_version", v.BaseVersion},
                {"data_bytes", v.Data.size()},
                {"cover_bytes", v.Cover.size()},
                {"description", v.Description},
                {"played_time_ms", v.PlayedMs},
                {"modified_time", IsoTime(v.ModifiedMs)},
                {"data", std::string(v.Data.begin(), v.Data.end())}};
}

}  // namespace

std::string IsoTime(std::int64_t ms) {
    if (ms == 0) return "";
    // Integer division drops the milliseconds: 1999 gives second 1, shown as
    // "1970-01-01T00:00:01Z".
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    // The count excludes the terminator and is 0 if the text does not fit, which would yield an
    // empty string. A four-digit year takes 20 characters.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}

std::string ServicesStateJson(SqliteServicesStore& store, const ServicesCatalogue& catalogue) {
    return ServicesStateJson(store, store.ExistingProfile(), catalogue, /*ownRowsOnly=*/false);
}

std::string ServicesStateJson(ServicesStore& store, const std::optional<PlayerProfile>& profile,
                              const ServicesCatalogue& catalogue, bool ownRowsOnly) {
    Json doc;
    doc["profile"] = profile ? Json{{"player_id", profile->PlayerId},
                                    {"display_name", profile->DisplayName},
                                    {"created_time", IsoTime(profile->CreatedMs)}}
                             : Json(nullptr);
    const std::string player = profile ? profile->PlayerId : std::string();

    Json achievements = Json::array();
    const std::vector<AchievementProgress> progress =
        profile ? store.Achievements(player) : std::vector<AchievementProgress>();
    // Walking the catalogue rather than the progress lists untouched achievements as locked with 0
    // steps. Progress whose id is not in the catalogue is left out.
    for (const AchievementDefinition& a : catalogue.Achievements) {
        AchievementProgress p{a.Id, false, 0, 0};
        for (const AchievementProgress& q : progress)
            if (q.AchievementId == a.Id) p = q;
        achievements.push_back(Json{{"id", a.Id},
                                    {"key", a.Key},
                                    {"name", a.Name},
                                    {"unlocked", p.Unlocked},
                                    {"unlock_time", IsoTime(p.UnlockedMs)},
                                    {"steps", p.Steps}});
    }
    doc["achievements"] = std::move(achievements);

    Json scores = Json::array();
    // Radius 0 keeps just the player's own row, with the rank it holds among everyone's.
    for (const LeaderboardDefinition& board : catalogue.Leaderboards)
        for (const LeaderboardEntry& e : !ownRowsOnly ? store.TopScores(board.Id, 0, kLeaderboardRows)
                                         : profile    ? store.ScoresAround(board.Id, player, 0, 0).Rows
                                                      : std::vector<LeaderboardEntry>())
            scores.push_back(Json{{"leaderboard", board.Id},
                                  {"rank", e.Rank},
                                  {"profile", e.DisplayName},
                                  {"player_id", e.PlayerId},
                                  {"score", e.Score},
                                  {"time", IsoTime(e.ReportedMs)}});
    doc["leaderboard"] = std::move(scores);

    Json games = Json::array();
    if (profile)
        for (const SavedGameVersion& g : store.SavedGames(player)) {
            Json game{{"name", g.Name}};
            // Merged after the name, so "name" stays the first key of the ordered object.
            game.update(Version(g));
            const std::optional<SavedGameVersion> previous = store.PreviousSavedGame(player, g.Name);
            game["previous_version"] = previous ? Version(*previous) : Json(nullptr);
            games.push_back(std::move(game));
        }
    doc["saved_games"] = std::move(games);
    // Saved data may hold arbitrary bytes; without the replace handler, dump would throw on
    // invalid UTF-8.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zo

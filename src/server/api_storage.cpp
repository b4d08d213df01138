// Saved games of the caller's account.
#include "server/api_routes.h"
#include "server/core_storage.h"

namespace zo::server {

namespace {

// The data and cover bounds are on decoded bytes, not on the base64 text that carries them; Bytes
// turns them into a text bound as well.
constexpr std::size_t kMaxData = 1024 * 1024;
constexpr std::size_t kMaxCover = 1024 * 1024;
// Compared with std::string::size(), so it counts UTF-8 bytes: a letter that takes two bytes uses
// up two of the thousand.
constexpr std::size_t kMaxDescription = 1000;
// This is 2^53 - 1, the largest integer up to which a JSON number read as a double stays exact. It
// bounds baseVersion as well as the times.
constexpr std::int64_t kMaxMs = 9'007'199'254'740'991;

// Same alphabet as a leaderboard id, but up to 100 characters where those stop at 64.
std::string SaveName(const httplib::Request& req) {
    const std::string name = req.matches[1];
    if (!IsIdText(name, 100))
        throw ApiError{400, "bad_name", "a saved game's name is 1 to 100 characters of A-Z a-z 0-9 _ . -"};
    return name;
}

// Data and cover are sent in full, as base64, wherever a version is written, so the list route
// carries the bytes of every game it returns.
json VersionJson(const SavedGameVersion& v) {
    return {{"name", v.Name},
            {"version", v.Version},
            {"baseVersion", v.BaseVersion},
            {"data", Base64Encode(v.Data)},
            {"cover", Base64Encode(v.Cover)},
            {"description", v.Description},
            {"playedMs", v.PlayedMs},
            {"modifiedMs", v.ModifiedMs}};
}

// `max` bounds the decoded bytes, and the size is checked twice. For 1 MiB the text may have
// 1,048,578 / 3 * 4 = 1,398,104 characters, which can decode to 1,048,578 bytes, two over the
// bound. The first check avoids decoding a huge text, and the second catches those last bytes.
std::vector<std::uint8_t> Bytes(const json& body, const char* name, std::size_t max) {
    const std::string text = StringField(body, name);
    // Base64 grows the bytes by a third: a text this long is over the bound whatever it holds.
    if (text.size() > (max + 2) / 3 * 4) throw ApiError{413, "too_large", std::string(name) + " is over its bound"};
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
    if (!bytes) throw ApiError{400, "bad_field", std::string(name) + " is not base64"};
    if (bytes->size() > max) throw ApiError{413, "too_large", std::string(name) + " is over its bound"};
    return std::move(*bytes);
}

// A body without a strategy gets UseLongestPlaytime. The names must match exactly, case included;
// an unknown one is an error, so a misspelt strategy can't quietly settle a conflict by another
// rule.
ConflictResolutionStrategy StrategyOf(const json& body) {
    const std::string text = StringField(body, "strategy", std::string("UseLongestPlaytime"));
    if (text == "UseLongestPlaytime") return ConflictResolutionStrategy::UseLongestPlaytime;
    if (text == "UseMostRecentlySaved") return ConflictResolutionStrategy::UseMostRecentlySaved;
    if (text == "UseOriginal") return ConflictResolutionStrategy::UseOriginal;
    throw ApiError{400, "bad_field", "strategy must be UseLongestPlaytime, UseMostRecentlySaved or UseOriginal"};
}

}  // namespace

// Saved games belong to accounts, not devices, so the read routes pass the session through
// RequireAccount, while the commit route is handed the account by AuthorizedOnce.
void AddStorageRoutes(Api& api, Routes& routes) {
    routes.Get("/v1/saved-games", "saved_games.list", [&api](const httplib::Request& req, httplib::Response& res) {
        const auto all = api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
            return SavedGames(tx, RequireAccount(s));
        });
        json list = json::array();
        for (const SavedGameVersion& v : all) list.push_back(VersionJson(v));
        Reply(res, 200, {{"savedGames", list}});
    });

    routes.Get(R"(/v1/saved-games/([^/]+))", "saved_games.current",
               [&api](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = SaveName(req);
                   const auto v =
                       api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                           return CurrentSavedGame(tx, RequireAccount(s), name);
                       });
                   // Thrown after Authorized has returned, so the read transaction is already over
                   // when the 404 is raised.
                   if (!v) throw ApiError{404, "not_found", "no saved game of that name"};
                   Reply(res, 200, VersionJson(*v));
               });

    routes.Get(R"(/v1/saved-games/([^/]+)/previous)", "saved_games.previous",
               [&api](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = SaveName(req);
                   const auto v =
                       api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                           return PreviousSavedGame(tx, RequireAccount(s), name);
                       });
                   if (!v) throw ApiError{404, "not_found", "no version kept beside that saved game"};
                   Reply(res, 200, VersionJson(*v));
               });

    routes.Post(R"(/v1/saved-games/([^/]+)/commits)", "saved_games.commit",
                [&api](const httplib::Request& req, httplib::Response& res) {
                    // The whole commit is read and checked before AuthorizedOnce is called, so a
                    // bad field is refused before any saved game is touched.
                    SavedGameCommit commit;
                    commit.Name = SaveName(req);
                    const json body = ParseObject(req);
                    commit.BaseVersion = IntField(body, "baseVersion", 0, kMaxMs);
                    commit.Data = Bytes(body, "data", kMaxData);
                    // Cover, description and playedMs may be left out, and null means the same as
                    // absent: the field of `commit` keeps its initial state. The contains test
                    // must come first, because `body` is const and operator[] on a const json
                    // object has no defined result for a missing key.
                    if (body.contains("cover") && !body["cover"].is_null())
                        commit.Cover = Bytes(body, "cover", kMaxCover);
                    if (body.contains("description") && !body["description"].is_null()) {
                        // An empty description still sets the field, so CommitSavedGame can tell
                        // it from one that wasn't sent.
                        commit.Description = StringField(body, "description");
                        if (commit.Description->size() > kMaxDescription)
                            throw ApiError{400, "bad_field", "description is over 1,000 bytes"};
                    }
                    if (body.contains("playedMs") && !body["playedMs"].is_null())
                        commit.PlayedMs = IntField(body, "playedMs", 0, kMaxMs);
                    commit.ModifiedMs = IntField(body, "modifiedMs", 0, kMaxMs);
                    commit.Strategy = StrategyOf(body);
                    // A conflict is not an error status. The reply is 200 either way, and the
                    // client must read `conflict` and `won`, then take `current` as the version
                    // that now stands.
                    Reply(res, 200,
                          api.AuthorizedOnce(
                              req, "saved_games.commit", [&](DbTransaction& tx, const Session&, std::int64_t account) {
                                  const SavedGameCommitResult done = CommitSavedGame(tx, account, commit);
                                  return json{{"current", VersionJson(done.Current)},
                                              {"conflict", done.Conflict},
                                              {"won", done.Won}};
                              }));
                });
}

}  // namespace zo::server

/*
 * Converts between the server's JSON bodies and the structs of the services code, checking shapes
 * and ranges on the way in. A body goes through Parse, then the small typed readers Text, Number
 * and Boolean, then a builder shared by several answers (Row, RunOf, VersionOf). A required field
 * that is missing or wrong gives an empty optional instead of an exception, and one bad list
 * element refuses the whole list; ErrorCode and SessionId give an empty string instead. Binary
 * data travels as Base64. Nothing is kept between calls.
 */
#include "platform/services/remote/services_json.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "platform/services/display_name.h"

namespace zo::services_json {

namespace {

using nlohmann::json;

// A character's position is its 6-bit value; Base64 encodes with it and FromBase64 builds its
// reverse table from it, so the order must not change.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// What a JSON number holds exactly: the bound of scores and times.
constexpr std::int64_t kMaxExact = 9'007'199'254'740'991;

// With exceptions off, nlohmann marks malformed text as discarded instead of throwing. Valid JSON
// that is not an object, such as [] or 3, is refused too, so the readers can call find on the
// result.
std::optional<json> Parse(std::string_view body) {
    json value = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// Returns false and leaves `out` untouched when the key is missing or holds another type. Number
// and Boolean keep the same rule, which lets callers chain them with ||.
bool Text(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool Number(const json& object, const char* key, std::int64_t& out, std::int64_t least = 0,
            std::int64_t most = kMaxExact) {
    const auto it = object.find(key);
    // Only integers pass: 2.0 and 1e3 are parsed as floating point and refused. An unsigned value
    // above the int64 range turns negative in the conversion and then falls below `least`, which
    // no caller here sets under 0.
    if (it == object.end() || !it->is_number_integer()) return false;
    const std::int64_t value = it->get<std::int64_t>();
    if (value < least || value > most) return false;
    out = value;
    return true;
}

bool Boolean(const json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Accepts 1 to `most` characters. The ranges are spelled out in ASCII so that the locale has no
// say, and '/', '?', '&' and '%' stay out because the store joins these ids into URLs without
// escaping.
bool IdText(std::string_view text, std::size_t most) {
    return !text.empty() && text.size() <= most && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

std::optional<LeaderboardEntry> Row(const json& row) {
    if (!row.is_object()) return std::nullopt;
    LeaderboardEntry e;
    std::int64_t rank = 0;
    // The rank is read as 64 bits but limited to 1 through INT32_MAX, so the narrowing cast below
    // cannot change it.
    if (!Number(row, "rank", rank, 1, INT32_MAX) || !Text(row, "playerId", e.PlayerId) ||
        !Text(row, "displayName", e.DisplayName) || !Number(row, "score", e.Score) ||
        !Number(row, "reportedMs", e.ReportedMs))
        return std::nullopt;
    e.Rank = static_cast<std::int32_t>(rank);
    e.DisplayName = ShownDisplayName(e.DisplayName);  // a server may send any text
    // A row without a run (a score kept before runs were reported) has none, or null.
    if (const auto run = row.find("runId"); run != row.end() && !run->is_null()) {
        if (!Text(row, "runId", e.RunId) || !IdText(e.RunId, 64)) return std::nullopt;
    }
    return e;
}

// Reads the fields that a single run and a run in a list have in common. LeaderboardId, PlayerId,
// DisplayName and Data are not set here; Run reads them from the body, and for a list the store
// sets PlayerId.
std::optional<StoredRun> RunOf(const json& v) {
    if (!v.is_object()) return std::nullopt;
    StoredRun run;
    std::string status;
    if (!Text(v, "runId", run.RunId) || !IdText(run.RunId, 64) || !Number(v, "score", run.Score) ||
        !Text(v, "status", status) || !Number(v, "reportedMs", run.ReportedMs))
        return std::nullopt;
    const std::optional<RunStatus> parsed = ParseRunStatus(status);
    if (!parsed) return std::nullopt;
    run.Status = *parsed;
    // Absent and null both mean that no frame was given. A value that is present but is not a
    // non-negative integer, such as "12" in quotes, refuses the whole run.
    if (const auto bad = v.find("firstBadFrame"); bad != v.end() && !bad->is_null()) {
        std::int64_t frame = 0;
        if (!Number(v, "firstBadFrame", frame)) return std::nullopt;
        run.FirstBadFrame = frame;
    }
    // contains must come first: operator[] on a const json object requires the key to exist.
    if (v.contains("reason") && !v["reason"].is_null() && !Text(v, "reason", run.Reason)) return std::nullopt;
    return run;
}

// One bad row refuses the list, so a caller never gets a leaderboard with rows silently left out.
std::optional<std::vector<LeaderboardEntry>> RowList(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    std::vector<LeaderboardEntry> rows;
    for (const json& row : *it) {
        auto entry = Row(row);
        if (!entry) return std::nullopt;
        rows.push_back(std::move(*entry));
    }
    return rows;
}

std::optional<SavedGameVersion> VersionOf(const json& v) {
    if (!v.is_object()) return std::nullopt;
    SavedGameVersion out;
    std::string data, cover;
    // A stored version counts from 1, while baseVersion may be 0. The name is held to the rule
    // used when sending, so a name read here can be used in a path again.
    if (!Text(v, "name", out.Name) || !IsSavedGameName(out.Name) || !Number(v, "version", out.Version, 1) ||
        !Number(v, "baseVersion", out.BaseVersion) || !Text(v, "data", data) || !Number(v, "playedMs", out.PlayedMs) ||
        !Number(v, "modifiedMs", out.ModifiedMs))
        return std::nullopt;
    auto bytes = FromBase64(data);
    if (!bytes) return std::nullopt;
    out.Data = std::move(*bytes);
    // The cover and the description may be absent or null and are then left unset. A cover that is
    // present but does not decode refuses the whole version.
    if (v.contains("cover") && !v["cover"].is_null()) {
        if (!Text(v, "cover", cover)) return std::nullopt;
        auto png = FromBase64(cover);
        if (!png) return std::nullopt;
        out.Cover = std::move(*png);
    }
    if (v.contains("description") && !v["description"].is_null() && !Text(v, "description", out.Description))
        return std::nullopt;
    return out;
}

}  // namespace

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Each started group of three bytes becomes four characters, so 1 to 3 bytes reserve 4 and 4
    // bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for missing ones, and cuts them into
        // four 6-bit indexes. The bytes 4D 61 give 0x4D6100, indexes 19, 22 and 4, and a '=' for
        // the missing third byte: "TWE=".
        const std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0u) |
                                (i + 2 < bytes.size() ? static_cast<std::uint32_t>(bytes[i + 2]) : 0u);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    // Padding is required, so a text of 5 characters is refused. An empty text passes and gives an
    // empty vector.
    if (text.size() % 4 != 0) return std::nullopt;
    // Characters outside the alphabet keep -1. Indexing goes through unsigned char because a plain
    // char may be negative for bytes from 0x80 up.
    std::array<std::int8_t, 256> value{};
    value.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // '=' counts as padding only at the end of the last group, one or two of them. Elsewhere,
        // as in "TQ=A", it is looked up like any character, finds -1 and refuses the text.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (k >= 4 - pad) {
                n <<= 6;
                continue;
            }
            const std::int8_t v = value[static_cast<unsigned char>(c)];
            if (v < 0) return std::nullopt;
            n = n << 6 | static_cast<std::uint32_t>(v);
        }
        // Padded places were shifted in as zeros, and the bytes they would form are dropped.
        // "TWE=" has pad 1 and n = 0x4D6100, so 4D and 61 are written and the final 00 is not.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

bool IsId(std::string_view id) { return IdText(id, 64); }
bool IsSavedGameName(std::string_view name) { return IdText(name, 100); }

// Gives an empty string when the body is not a JSON object or has no text under "error"; the
// store's Fail_ then leaves the code out of its message.
std::string ErrorCode(std::string_view body) {
    const auto value = Parse(body);
    std::string code;
    if (value) Text(*value, "error", code);
    return code;
}

std::optional<std::string> Token(std::string_view body) {
    const auto value = Parse(body);
    std::string token;
    // A token is exactly 64 lowercase hex digits; uppercase ones are refused.
    if (!value || !Text(*value, "token", token) || token.size() != 64 ||
        !std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return token;
}

std::optional<DeviceState> Device(std::string_view body) {
    const auto value = Parse(body);
    DeviceState state;
    if (!value) return std::nullopt;
    // The two flags may sit in a nested "device" object or directly in the body. The reference
    // points into `value`, which outlives it.
    const json& device = value->contains("device") && (*value)["device"].is_object() ? (*value)["device"] : *value;
    if (!Boolean(device, "promptDismissed", state.PromptDismissed) || !Boolean(device, "signedIn", state.SignedIn))
        return std::nullopt;
    return state;
}

std::string SessionId(std::string_view body) {
    const auto value = Parse(body);
    std::string id;
    if (!value) return {};
    // The id is looked for in the body first, and in "device" only when the body has no text under
    // that key.
    if (!Text(*value, "sessionId", id) && value->contains("device") && (*value)["device"].is_object())
        Text((*value)["device"], "sessionId", id);
    const bool hex =
        std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    // The length test also catches an id that was never found, because all_of is true for an empty
    // string.
    return id.size() == 16 && hex ? id : std::string();
}

std::string DeviceBody(const DeviceState& state) {
    return json{{"promptDismissed", state.PromptDismissed}, {"signedIn", state.SignedIn}}.dump();
}

std::optional<PlayerProfile> Profile(std::string_view body) {
    const auto value = Parse(body);
    PlayerProfile p;
    // An empty player id is refused because the store uses an empty _playerId to mean that the
    // account is not known yet.
    if (!value || !Text(*value, "playerId", p.PlayerId) || p.PlayerId.empty() ||
        !Text(*value, "displayName", p.DisplayName) || !Number(*value, "createdMs", p.CreatedMs))
        return std::nullopt;
    p.DisplayName = ShownDisplayName(p.DisplayName);
    return p;
}

std::optional<LinkCode> Code(std::string_view body) {
    const auto value = Parse(body);
    LinkCode code;
    if (!value || !Text(*value, "code", code.Code) || code.Code.size() != 8 ||
        !Number(*value, "expiresMs", code.ExpiresMs))
        return std::nullopt;
    return code;
}

std::optional<std::vector<AchievementProgress>> Achievements(std::string_view body) {
    const auto value = Parse(body);
    if (!value || !value->contains("achievements") || !(*value)["achievements"].is_array()) return std::nullopt;
    std::vector<AchievementProgress> out;
    for (const json& a : (*value)["achievements"]) {
        AchievementProgress p;
        std::int64_t steps = 0;
        // All four fields are required in each entry, so a locked achievement needs an integer
        // unlockedMs too; null would refuse the whole list.
        if (!a.is_object() || !Text(a, "id", p.AchievementId) || !Boolean(a, "unlocked", p.Unlocked) ||
            !Number(a, "unlockedMs", p.UnlockedMs) || !Number(a, "steps", steps, 0, INT32_MAX))
            return std::nullopt;
        p.Steps = static_cast<std::int32_t>(steps);
        out.push_back(std::move(p));
    }
    return out;
}

// An empty result means the flag is missing or not a boolean, which callers such as Unlock must
// tell apart from false. The name is copied into a string because a string_view need not end in a
// null character.
std::optional<bool> Flag(std::string_view body, std::string_view name) {
    const auto value = Parse(body);
    bool flag = false;
    if (!value || !Boolean(*value, std::string(name).c_str(), flag)) return std::nullopt;
    return flag;
}

std::string ReportBody(std::int64_t score, const std::vector<std::uint8_t>& run) {
    json body{{"score", score}};
    // An empty run leaves the key out instead of sending an empty text.
    if (!run.empty()) body["run"] = Base64(run);
    return body.dump();
}

std::optional<StoredRun> Run(std::string_view body) {
    const auto value = Parse(body);
    if (!value) return std::nullopt;
    std::optional<StoredRun> run = RunOf(*value);
    std::string data;
    // The test of `run` must stay first, since the reads after it write through the optional.
    if (!run || !Text(*value, "leaderboardId", run->LeaderboardId) || !IdText(run->LeaderboardId, 64) ||
        !Text(*value, "playerId", run->PlayerId) || !Text(*value, "displayName", run->DisplayName) ||
        !Text(*value, "run", data))
        return std::nullopt;
    run->DisplayName = ShownDisplayName(run->DisplayName);
    auto bytes = FromBase64(data);
    if (!bytes) return std::nullopt;
    run->Data = std::move(*bytes);
    return run;
}

std::optional<std::vector<StoredRun>> Runs(std::string_view body) {
    const auto value = Parse(body);
    if (!value || !value->contains("runs") || !(*value)["runs"].is_array()) return std::nullopt;
    std::vector<StoredRun> out;
    for (const json& v : (*value)["runs"]) {
        std::optional<StoredRun> run = RunOf(v);
        if (!run) return std::nullopt;
        out.push_back(std::move(*run));
    }
    return out;
}

std::optional<std::vector<LeaderboardEntry>> Rows(std::string_view body) {
    const auto value = Parse(body);
    if (!value) return std::nullopt;
    return RowList(*value, "rows");
}

std::optional<LeaderboardNeighbourhood> AroundMe(std::string_view body) {
    const auto value = Parse(body);
    if (!value) return std::nullopt;
    LeaderboardNeighbourhood out;
    auto rows = RowList(*value, "rows");
    if (!rows) return std::nullopt;
    out.Rows = std::move(*rows);
    const auto me = value->find("me");
    // A missing or null "me" is a valid answer and leaves Me unset, for a player without a row. A
    // row that is present but malformed refuses the whole answer.
    if (me != value->end() && !me->is_null()) {
        out.Me = Row(*me);
        if (!out.Me) return std::nullopt;
    }
    return out;
}

std::optional<SavedGameVersion> Version(std::string_view body) {
    const auto value = Parse(body);
    if (!value) return std::nullopt;
    return VersionOf(*value);
}

std::optional<std::vector<SavedGameVersion>> SavedGames(std::string_view body) {
    const auto value = Parse(body);
    if (!value || !value->contains("savedGames") || !(*value)["savedGames"].is_array()) return std::nullopt;
    std::vector<SavedGameVersion> out;
    for (const json& v : (*value)["savedGames"]) {
        auto version = VersionOf(v);
        if (!version) return std::nullopt;
        out.push_back(std::move(*version));
    }
    return out;
}

std::string CommitBody(const SavedGameCommit& commit) {
    json body{{"baseVersion", commit.BaseVersion},
              {"data", Base64(commit.Data)},
              {"modifiedMs", commit.ModifiedMs},
              {"strategy", std::string(EnumName(commit.Strategy))}};
    // Optional parts are sent only when the commit has them, so the server can tell an unset value
    // from an empty one. A negative played time is raised to 0: -5 is sent as 0.
    if (commit.Cover) body["cover"] = Base64(*commit.Cover);
    if (commit.Description) body["description"] = *commit.Description;
    if (commit.PlayedMs) body["playedMs"] = std::max<std::int64_t>(0, *commit.PlayedMs);
    return body.dump();
}

std::optional<SavedGameCommitResult> CommitResult(std::string_view body) {
    const auto value = Parse(body);
    SavedGameCommitResult out;
    // "current" is checked for here because the const operator[] below needs the key to exist.
    // VersionOf then refuses null or anything else that is not a full version.
    if (!value || !value->contains("current") || !Boolean(*value, "conflict", out.Conflict) ||
        !Boolean(*value, "won", out.Won))
        return std::nullopt;
    auto current = VersionOf((*value)["current"]);
    if (!current) return std::nullopt;
    out.Current = std::move(*current);
    return out;
}

}  // namespace zo::services_json

/*
 * Carries out store operations as blocking HTTP requests to the services server on behalf of one
 * device session. Apart from the request that creates the session, they go through Call_, which
 * first makes sure a token exists, sends the request and returns the body of a successful answer
 * for services_json to decode. Methods that take a player id first pass IsMine_, which compares it
 * with the account id cached in _playerId. _lastStatus and _error carry the outcome of the latest
 * exchange, and several methods read _lastStatus straight after Call_ to tell a 404 from a real
 * failure.
 */
#include "platform/services/remote/remote_services_store.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/services/remote/services_json.h"

namespace zo {

namespace sj = services_json;
using nlohmann::json;

namespace {

// The system clock is used because the result is compared with calendar boundaries in UTC; a
// steady clock has no such epoch.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// 00:00 UTC of today, or of this week's Monday: where the server's spans begin.
std::int64_t UtcSpanStart(std::int64_t nowMs, bool week) {
    constexpr std::int64_t kDay = 86'400'000;
    const std::int64_t day = nowMs / kDay;  // days since Thursday 1970-01-01
    // Day 0 was a Thursday, three days after a Monday, hence the 3. Day 4 (Monday 1970-01-05)
    // gives (4 + 3) % 7 = 0 and is its own week start; day 10, the Sunday after it, gives 6 and
    // goes back to day 4.
    const std::int64_t sinceMonday = (day + 3) % 7;
    return (week ? day - sinceMonday : day) * kDay;
}

}  // namespace

RemoteServicesStore::RemoteServicesStore(HttpServicesSettings settings, std::optional<SessionTokenFile> session)
    : _connection(std::move(settings)), _session(std::move(session)) {
    // With no token read, _token stays empty, and the first Call_ asks the server for a new
    // session.
    if (_session)
        if (auto token = _session->Read(&_error)) _token = std::move(*token);
}

// Turns a failed exchange into one line for LastError. A 404 is recorded but not counted in
// _failures, since callers use it as the normal answer for something that does not exist. Status 0
// means that no answer came, so the text is the transport's own reason and there is no body to
// look into for an error code.
void RemoteServicesStore::Fail_(std::string_view what, const ServicesResponse& r) {
    _lastStatus = r.status;
    if (r.status != 404) ++_failures;
    if (r.status == 0) {
        _error = std::string(what) + ": " + r.failure;
        return;
    }
    _error = std::string(what) + ": the server answered " + std::to_string(r.status);
    if (const std::string code = sj::ErrorCode(r.body); !code.empty()) _error += " " + code;
    if (r.retryAfterSeconds > 0) _error += " (retry after " + std::to_string(r.retryAfterSeconds) + " s)";
}

// Asks for a session only while _token is empty, so a device normally does this once. The request
// goes straight to the connection with an empty token; going through Call_ would lead back here
// without end. An answer of 2xx without a well-formed token is handled as a failure too.
bool RemoteServicesStore::EnsureSession_() {
    if (!_token.empty()) return true;
    const ServicesResponse r = _connection.Exchange({"POST", "/v1/devices", "{}"}, "");
    _lastStatus = r.status;
    const std::optional<std::string> token = r.Ok() ? sj::Token(r.body) : std::nullopt;
    if (!token) {
        Fail_("this device cannot get a session", r);
        return false;
    }
    _token = *token;
    if (_session && !_session->Write(_token, &_error)) return false;
    return true;
}

// Returns the body of a 2xx answer, or nothing with _error set. Whatever else a caller wants to
// know about a refusal it must take from _lastStatus before the next request overwrites it.
std::optional<std::string> RemoteServicesStore::Call_(const std::string& method, const std::string& path,
                                                      const std::string& body) {
    if (!EnsureSession_()) return std::nullopt;
    ServicesResponse r = _connection.Exchange({method, path, body}, _token);
    _lastStatus = r.status;
    if (!r.Ok()) {
        Fail_(method + " " + path, r);
        return std::nullopt;
    }
    return std::move(r.body);
}

// Compares the id with this session's account, fetching the account once when it is not known yet.
// That lookup goes through ExistingProfile, which sends nothing without a token, so a check alone
// never creates a session. An empty cached id matches nothing, not even an empty playerId.
bool RemoteServicesStore::IsMine_(std::string_view playerId) {
    if (_playerId.empty()) {
        bool failed = false;
        ExistingProfile(&failed);
    }
    if (!_playerId.empty() && playerId == _playerId) return true;
    _error = "this device's session reaches its own account only";
    return false;
}

std::optional<std::string> RemoteServicesStore::SpanOf_(std::int64_t sinceMs) {
    const std::int64_t now = NowMs();
    if (sinceMs == 0) return "all";
    // On a Monday the week and the day begin at the same instant, so the week test wins and "week"
    // is sent; both spans cover the same time then. The comparison is exact, so a start worked out
    // before midnight UTC no longer matches as today's afterwards.
    if (sinceMs == UtcSpanStart(now, true)) return "week";
    if (sinceMs == UtcSpanStart(now, false)) return "day";
    _error = "the server's spans begin at 00:00 UTC today or this Monday";
    return std::nullopt;
}

// Unlike ExistingProfile, this may create the session, because Call_ makes one when there is no
// token. The id in the answer is cached for the later IsMine_ checks.
std::optional<PlayerProfile> RemoteServicesStore::Profile(std::string_view defaultName) {
    const auto body = Call_("POST", "/v1/profile", json{{"defaultName", std::string(defaultName)}}.dump());
    std::optional<PlayerProfile> profile = body ? sj::Profile(*body) : std::nullopt;
    if (body && !profile) _error = "the server's profile has the wrong shape";
    if (profile) _playerId = profile->PlayerId;
    return profile;
}

std::optional<PlayerProfile> RemoteServicesStore::ExistingProfile(bool* failed) {
    if (failed) *failed = false;
    // Checked before Call_, which would otherwise create a session merely to ask whether an
    // account exists. `failed` stays false here: having no session is an answer, not an error.
    if (_token.empty()) {
        _error = "this device has no session on the server yet";
        return std::nullopt;
    }
    const auto body = Call_("GET", "/v1/profile", "");
    if (!body) {
        // A 404 says that the device has no account, so `failed` is false and the message is
        // replaced with one that says what to do. Any other status, or no answer at all, sets
        // `failed`.
        if (failed) *failed = !(_lastStatus == 404);
        if (_lastStatus == 404) _error = "this device has no account on the server yet (sign in once)";
        return std::nullopt;
    }
    std::optional<PlayerProfile> profile = sj::Profile(*body);
    if (!profile) {
        if (failed) *failed = true;
        _error = "the server's profile has the wrong shape";
        return std::nullopt;
    }
    _playerId = profile->PlayerId;
    return profile;
}

bool RemoteServicesStore::SetDisplayName(std::string_view playerId, std::string_view displayName) {
    if (!IsMine_(playerId)) return false;
    return Call_("PUT", "/v1/profile/name", json{{"displayName", std::string(displayName)}}.dump()).has_value();
}

// A failed request and a malformed answer both give a default DeviceState; the caller cannot tell
// them from a device that really has those values.
DeviceState RemoteServicesStore::Device(std::string_view) {
    const auto body = Call_("GET", "/v1/device", "");
    return body ? sj::Device(*body).value_or(DeviceState{}) : DeviceState{};
}

bool RemoteServicesStore::SetDevice(std::string_view, const DeviceState& state) {
    return Call_("PUT", "/v1/device", sj::DeviceBody(state)).has_value();
}

std::vector<AchievementProgress> RemoteServicesStore::Achievements(std::string_view playerId) {
    if (!IsMine_(playerId)) return {};
    const auto body = Call_("GET", "/v1/achievements", "");
    return body ? sj::Achievements(*body).value_or(std::vector<AchievementProgress>{})
                : std::vector<AchievementProgress>{};
}

bool RemoteServicesStore::Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t,
                                 bool* failed) {
    // Three outcomes are kept apart: empty when the ids were refused, the request failed or the
    // flag was missing; otherwise the server's true or false. Only the empty case sets `failed`,
    // so a false result with `failed` false is a real answer.
    std::optional<bool> unlocked;
    if (IsMine_(playerId) && sj::IsId(achievementId)) {
        const auto body = Call_("POST", "/v1/achievements/" + std::string(achievementId) + "/unlock", "{}");
        if (body) unlocked = sj::Flag(*body, "unlocked");
    }
    if (failed) *failed = !unlocked;
    return unlocked.value_or(false);
}

bool RemoteServicesStore::AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                                   std::int32_t totalSteps, std::int64_t, bool* failed) {
    // Same three outcomes as in Unlock. The total is sent along with the steps, and the unlocked
    // flag comes from the server's answer; nothing is added up here.
    std::optional<bool> unlocked;
    if (IsMine_(playerId) && sj::IsId(achievementId)) {
        const auto body = Call_("POST", "/v1/achievements/" + std::string(achievementId) + "/steps",
                                json{{"steps", steps}, {"totalSteps", totalSteps}}.dump());
        if (body) unlocked = sj::Flag(*body, "unlocked");
    }
    if (failed) *failed = !unlocked;
    return unlocked.value_or(false);
}

bool RemoteServicesStore::ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score,
                                      std::int64_t, const std::vector<std::uint8_t>& run) {
    if (!IsMine_(playerId) || !sj::IsId(leaderboardId)) return false;
    const auto body =
        Call_("POST", "/v1/leaderboards/" + std::string(leaderboardId) + "/scores", sj::ReportBody(score, run));
    // Success means that the server answered with a kept flag, whatever its value: {"kept": false}
    // still returns true, while a body without the flag returns false.
    return body && sj::Flag(*body, "kept").has_value();
}

std::optional<StoredRun> RemoteServicesStore::ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) {
    if (failed) *failed = false;
    // The server shows this session's account its own runs; another viewer is no one it knows.
    if (!sj::IsId(runId) || (!viewerId.empty() && !IsMine_(viewerId))) return std::nullopt;
    const auto body = Call_("GET", "/v1/runs/" + std::string(runId), "");
    if (!body) {
        // A 404 means there is no such run to show, which is not a failure; `failed` is set for
        // other refusals and for no answer.
        if (failed) *failed = _lastStatus != 404;
        return std::nullopt;
    }
    std::optional<StoredRun> run = sj::Run(*body);
    if (!run) {
        _error = "the server's run has the wrong shape";
        if (failed) *failed = true;
        return std::nullopt;
    }
    // An owner's run that is not accepted is for its owner only.
    if (run->Status != RunStatus::Accepted && run->PlayerId != viewerId) return std::nullopt;
    return run;
}

std::vector<StoredRun> RemoteServicesStore::PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                                       std::int32_t limit) {
    if (!IsMine_(playerId) || (!leaderboardId.empty() && !sj::IsId(leaderboardId))) return {};
    // The limit is forced into 1 to 100 before it is sent, so 0 asks for one run and 500 asks for
    // 100. The leaderboard id was checked above because it is put into the query without escaping.
    std::string path = "/v1/me/runs?limit=" + std::to_string(std::clamp(limit, 1, 100));
    if (!leaderboardId.empty()) path += "&leaderboard=" + std::string(leaderboardId);
    const auto body = Call_("GET", path, "");
    std::optional<std::vector<StoredRun>> runs = body ? sj::Runs(*body) : std::nullopt;
    if (body && !runs) _error = "the server's runs have the wrong shape";
    if (!runs) return {};
    // The entries decoded by services_json::Runs carry no player id. The list is this session's
    // own and playerId has passed IsMine_, so it is filled in here.
    for (StoredRun& run : *runs) run.PlayerId = std::string(playerId);
    return std::move(*runs);
}

std::string RemoteServicesStore::SessionId(std::string_view) {
    const auto body = Call_("GET", "/v1/device", "");
    std::string id = body ? sj::SessionId(*body) : std::string();
    if (body && id.empty()) _error = "the server's device answer has no session id";
    return id;
}

std::vector<LeaderboardEntry> RemoteServicesStore::TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                                             std::int32_t limit) {
    // The span and the id are checked locally first, so a bad argument costs no request. No
    // IsMine_ check is needed, as no player is named.
    const std::optional<std::string> span = SpanOf_(sinceMs);
    if (!span || !sj::IsId(leaderboardId)) return {};
    const auto body = Call_("GET",
                            "/v1/leaderboards/" + std::string(leaderboardId) + "?span=" + *span +
                                "&limit=" + std::to_string(std::clamp(limit, 1, 100)),
                            "");
    return body ? sj::Rows(*body).value_or(std::vector<LeaderboardEntry>{}) : std::vector<LeaderboardEntry>{};
}

LeaderboardNeighbourhood RemoteServicesStore::ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                                           std::int64_t sinceMs, std::int32_t radius) {
    const std::optional<std::string> span = SpanOf_(sinceMs);
    // IsMine_ comes last because it may itself send a request; the checks before it are local. The
    // player id is not sent: the server finds the row from the session's token.
    if (!span || !sj::IsId(leaderboardId) || !IsMine_(playerId)) return {};
    const auto body = Call_("GET",
                            "/v1/leaderboards/" + std::string(leaderboardId) + "/around-me?span=" + *span +
                                "&radius=" + std::to_string(std::clamp(radius, 0, 25)),
                            "");
    return body ? sj::AroundMe(*body).value_or(LeaderboardNeighbourhood{}) : LeaderboardNeighbourhood{};
}

std::optional<SavedGameVersion> RemoteServicesStore::CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                                      bool* failed) {
    if (failed) *failed = false;
    // A refused player or name counts as a failure here, so that the caller does not take it for a
    // player without a saved game. Only a 404 gives nothing with `failed` false.
    if (!IsMine_(playerId) || !sj::IsSavedGameName(name)) {
        if (failed) *failed = true;
        return std::nullopt;
    }
    const auto body = Call_("GET", "/v1/saved-games/" + std::string(name), "");
    if (!body) {
        if (failed) *failed = _lastStatus != 404;
        return std::nullopt;
    }
    auto version = sj::Version(*body);
    if (!version && failed) *failed = true;
    return version;
}

std::optional<SavedGameVersion> RemoteServicesStore::PreviousSavedGame(std::string_view playerId,
                                                                       std::string_view name) {
    // Nothing is returned alike for a refused argument, a missing earlier version and a failed
    // request; this method has no `failed` to tell them apart.
    if (!IsMine_(playerId) || !sj::IsSavedGameName(name)) return std::nullopt;
    const auto body = Call_("GET", "/v1/saved-games/" + std::string(name) + "/previous", "");
    return body ? sj::Version(*body) : std::nullopt;
}

std::vector<SavedGameVersion> RemoteServicesStore::SavedGames(std::string_view playerId) {
    if (!IsMine_(playerId)) return {};
    const auto body = Call_("GET", "/v1/saved-games", "");
    return body ? sj::SavedGames(*body).value_or(std::vector<SavedGameVersion>{}) : std::vector<SavedGameVersion>{};
}

std::optional<SavedGameCommitResult> RemoteServicesStore::Commit(std::string_view playerId,
                                                                 const SavedGameCommit& commit) {
    if (!IsMine_(playerId) || !sj::IsSavedGameName(commit.Name)) return std::nullopt;
    // The name goes into the path and is not repeated in the body, so it must pass IsSavedGameName
    // first.
    const auto body = Call_("POST", "/v1/saved-games/" + commit.Name + "/commits", sj::CommitBody(commit));
    if (!body) return std::nullopt;
    auto result = sj::CommitResult(*body);
    if (!result) _error = "the server's commit answer has the wrong shape";
    return result;
}

std::optional<LinkCode> RemoteServicesStore::MakeLinkCode() {
    const auto body = Call_("POST", "/v1/link-codes", "{}");
    auto code = body ? sj::Code(*body) : std::nullopt;
    if (body && !code) _error = "the server's link code has the wrong shape";
    return code;
}

std::optional<PlayerProfile> RemoteServicesStore::Join(std::string_view code) {
    const auto body = Call_("POST", "/v1/link-codes/redeem", json{{"code", std::string(code)}}.dump());
    std::optional<PlayerProfile> profile = body ? sj::Profile(*body) : std::nullopt;
    if (!profile) {
        if (body) _error = "the server's profile has the wrong shape";
        return std::nullopt;
    }
    // Redeeming the code changes which account the session belongs to, so the cached id is
    // replaced at once; with the old one IsMine_ would refuse the new account's player id.
    _playerId = profile->PlayerId;
    // Joined here is signed in here: the game's next start needs no prompt.
    if (!SetDevice("", {.PromptDismissed = false, .SignedIn = true})) return std::nullopt;
    return profile;
}

bool RemoteServicesStore::SignOutEverywhere() {
    const auto body = Call_("POST", "/v1/sessions/revoke-all", "{}");
    const std::optional<std::string> token = body ? sj::Token(*body) : std::nullopt;
    if (!token) {
        if (body) _error = "the server's new session has the wrong shape";
        return false;
    }
    // The new token must replace the old one before any further Call_, since the old session was
    // among those ended. The result also depends on the file: if the token cannot be written this
    // returns false, though the new one is already in use in memory.
    _token = *token;
    return !_session || _session->Write(_token, &_error);
}

}  // namespace zo

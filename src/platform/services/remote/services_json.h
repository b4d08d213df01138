#pragma once
/// The JSON shapes of the services API (docs/services-api.md) on the client's side: the bodies it
/// sends and the answers it reads, with the store's types of platform/services/local/services_store.h.
///
/// Every reader checks the shape and the bounds of what it reads and returns nothing for an answer
/// that breaks them (the client then treats it as a failed request).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_store.h"

namespace zo {

namespace services_json {

std::string Base64(const std::vector<std::uint8_t>& bytes);
/// Strict: the standard alphabet with its padding, nothing else.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text);

/// Whether `id` may name an achievement or a leaderboard (1 to 64 of [A-Za-z0-9_.-]).
bool IsId(std::string_view id);
/// Whether `name` may name a saved game (1 to 100 of [A-Za-z0-9_.-]).
bool IsSavedGameName(std::string_view name);

/// The "error" code of an error answer ("" when it has none).
std::string ErrorCode(std::string_view body);

std::optional<std::string> Token(std::string_view body);
std::optional<DeviceState> Device(std::string_view body);
/// The "sessionId" of a device's answer (GET /v1/device, POST /v1/devices), or "" when it has none
/// of the right form (16 lower-case hexadecimal digits).
std::string SessionId(std::string_view body);
std::string DeviceBody(const DeviceState& state);
std::optional<PlayerProfile> Profile(std::string_view body);
std::optional<LinkCode> Code(std::string_view body);
std::optional<std::vector<AchievementProgress>> Achievements(std::string_view body);
/// {"unlocked": bool} and {"kept": bool}.
std::optional<bool> Flag(std::string_view body, std::string_view name);
/// {"score": N, "run": base64} (no run when it is empty).
std::string ReportBody(std::int64_t score, const std::vector<std::uint8_t>& run);
/// GET /v1/runs/{id}: the run with its bytes (PlayerId, DisplayName, LeaderboardId filled).
std::optional<StoredRun> Run(std::string_view body);
/// GET /v1/me/runs: the runs without their bytes.
std::optional<std::vector<StoredRun>> Runs(std::string_view body);
std::optional<std::vector<LeaderboardEntry>> Rows(std::string_view body);
std::optional<LeaderboardNeighbourhood> AroundMe(std::string_view body);
std::optional<SavedGameVersion> Version(std::string_view body);
std::optional<std::vector<SavedGameVersion>> SavedGames(std::string_view body);
std::string CommitBody(const SavedGameCommit& commit);
std::optional<SavedGameCommitResult> CommitResult(std::string_view body);

}  // namespace services_json
}  // namespace zo

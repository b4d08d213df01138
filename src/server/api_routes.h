#pragma once
/// The routes of docs/services-api.md, one function per area.
#include "platform/services/local/services_store.h"
#include "server/api_common.h"

namespace zo::server {

/// POST /v1/devices, GET and PUT /v1/device, POST and GET /v1/profile, PUT /v1/profile/name.
void AddAccountRoutes(Api& api, Routes& routes);
/// POST /v1/link-codes, POST /v1/link-codes/redeem, POST /v1/sessions/revoke-all.
void AddAuthenticateRoutes(Api& api, Routes& routes);
/// GET /v1/achievements, POST /v1/achievements/{id}/unlock and /steps.
void AddAchievementRoutes(Api& api, Routes& routes);
/// POST /v1/leaderboards/{id}/scores, GET /v1/leaderboards/{id} and /around-me, GET /v1/runs/{id}
/// and /v1/me/runs.
void AddLeaderboardRoutes(Api& api, Routes& routes);
/// GET /v1/saved-games, GET /v1/saved-games/{name} and /previous, POST /v1/saved-games/{name}/commits.
void AddStorageRoutes(Api& api, Routes& routes);

/// A profile as the API writes it.
json ProfileJson(const PlayerProfile& profile);

}  // namespace zo::server

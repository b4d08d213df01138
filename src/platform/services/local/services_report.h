#pragma once
/// The local platform's state as JSON, for `zeltaorvo services show`: the account, every
/// achievement of the catalogue, the leaderboards' best scores and the saved games with the
/// version kept beside each.
#include <string>

#include "platform/services/local/services_catalogue.h"
#include "platform/services/local/sqlite_services_store.h"

namespace zo {

/// Pretty-printed JSON (two-space indents, a newline at the end). Times are UTC in ISO 8601
/// ("2026-12-24T18:50:12Z"); a saved game's data is shown as text (bytes that are not UTF-8 as
/// U+FFFD).
std::string ServicesStateJson(SqliteServicesStore& store, const ServicesCatalogue& catalogue);
/// The same for any store, with its account (`profile`, none yet: nothing but the catalogue's
/// achievements). With `ownRowsOnly` the leaderboard lists the account's own rows (a server's
/// leaderboards hold everyone's).
std::string ServicesStateJson(ServicesStore& store, const std::optional<PlayerProfile>& profile,
                              const ServicesCatalogue& catalogue, bool ownRowsOnly);

/// A time of the platform (ms since the Unix epoch) in ISO 8601, UTC; "" for 0.
std::string IsoTime(std::int64_t ms);

}  // namespace zo

// Score reports and the leaderboards' public reads.
#include "server/api_routes.h"
#include "server/core_leaderboard.h"
#include "server/core_leaderboard_ranks.h"
#include "server/time_util.h"

namespace zo::server {

namespace {

std::string BoardId(const httplib::Request& req) {
    const std::string id = req.matches[1];
    if (!IsIdText(id, 64)) throw ApiError{400, "bad_id", "an id is 1 to 64 characters of A-Z a-z 0-9 _ . -"};
    return id;
}

Span SpanOf(const httplib::Request& req) {
    const std::string text = req.has_param("span") ? req.get_param_value("span") : "all";
    const std::optional<Span> span = ParseSpan(text);
    if (!span) throw ApiError{400, "bad_field", "span must be all, week or day"};
    return *span;
}

json RowJson(const LeaderboardEntry& e) {
    return {{"rank", e.Rank},
            {"playerId", e.PlayerId},
            {"displayName", e.DisplayName},
            {"score", e.Score},
            {"reportedMs", e.ReportedMs}};
}

json RowsJson(const std::vector<LeaderboardEntry>& rows) {
    json out = json::array();
    for (const LeaderboardEntry& e : rows) out.push_back(RowJson(e));
    return out;
}

/// The account's all-time rank on the board after a report: from the index, else from PostgreSQL.
json AllTimeRank(Api& api, const std::string& board, std::int64_t account, std::int64_t now) {
    if (account == 0) return nullptr;
    if (api.rankIndex) {
        if (const auto around = api.rankIndex->Around(board, Span::All, now, account, 0); around && around->me)
            return around->rows[*around->me].rank;
    }
    const LeaderboardNeighbourhood around = api.db.Transact(
        Isolation::ReadCommitted, [&](DbTransaction& tx) { return ScoresAround(tx, board, account, 0, 0); });
    return around.Me ? json(around.Me->Rank) : json(nullptr);
}

}  // namespace

void AddLeaderboardRoutes(Api& api, Routes& routes) {
    routes.Post(R"(/v1/leaderboards/([^/]+)/scores)", "leaderboards.report",
                [&api](const httplib::Request& req, httplib::Response& res) {
                    const std::string id = BoardId(req);
                    const std::int64_t score = IntField(ParseObject(req), "score", 0, kMaxScore);
                    const std::int64_t now = api.now();
                    std::int64_t reporter = 0;
                    bool kept = false;
                    json reply = api.AuthorizedOnce(req, "leaderboards.report",
                                                    [&](DbTransaction& tx, const Session&, std::int64_t account) {
                                                        reporter = account;
                                                        kept = ReportScore(tx, id, account, score, now);
                                                        return json{{"kept", kept}};
                                                    });
                    // After the commit; a write lost here is applied by the index's catch-up. A
                    // request sent again gets its first answer and changes nothing.
                    if (kept && api.rankIndex) api.rankIndex->Apply(id, reporter, score, now, now);
                    reply["rank"] = AllTimeRank(api, id, reporter, now);
                    Reply(res, 200, reply);
                });

    // Public: anyone may read the names and scores of a leaderboard.
    routes.Get(R"(/v1/leaderboards/([^/]+))", "leaderboards.top",
               [&api](const httplib::Request& req, httplib::Response& res) {
                   const std::string id = BoardId(req);
                   const Span span = SpanOf(req);
                   const std::int64_t now = api.now();
                   const auto limit = static_cast<std::int32_t>(IntQuery(req, "limit", 1, 100, 50));
                   std::optional<std::vector<IndexRow>> indexed;
                   if (api.rankIndex) indexed = api.rankIndex->Top(id, span, now, limit);
                   const auto rows = api.db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
                       return indexed ? NamedEntries(tx, *indexed) : TopScores(tx, id, SpanStartMs(span, now), limit);
                   });
                   Reply(res, 200, {{"rows", RowsJson(rows)}});
               });

    routes.Get(
        R"(/v1/leaderboards/([^/]+)/around-me)", "leaderboards.around_me",
        [&api](const httplib::Request& req, httplib::Response& res) {
            const std::string id = BoardId(req);
            const Span span = SpanOf(req);
            const std::int64_t now = api.now();
            const auto radius = static_cast<std::int32_t>(IntQuery(req, "radius", 0, 25, 5));
            const LeaderboardNeighbourhood around =
                api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                    const std::int64_t account = RequireAccount(s);
                    if (api.rankIndex) {
                        if (const std::optional<IndexAround> indexed =
                                api.rankIndex->Around(id, span, now, account, radius)) {
                            LeaderboardNeighbourhood out;
                            out.Rows = NamedEntries(tx, indexed->rows);
                            if (indexed->me && *indexed->me < out.Rows.size()) out.Me = out.Rows[*indexed->me];
                            return out;
                        }
                    }
                    return ScoresAround(tx, id, account, SpanStartMs(span, now), radius);
                });
            Reply(res, 200, {{"me", around.Me ? RowJson(*around.Me) : json(nullptr)}, {"rows", RowsJson(around.Rows)}});
        });
}

}  // namespace zo::server

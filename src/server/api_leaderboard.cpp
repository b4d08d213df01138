// Score reports and the leaderboards' public reads.
#include "server/api_routes.h"
#include "server/core_account.h"
#include "server/core_leaderboard.h"
#include "server/core_leaderboard_ranks.h"
#include "server/core_runs.h"
#include "server/run_header.h"
#include "server/time_util.h"

namespace zo::server {

namespace {

// The route's pattern lets any characters but a slash through as capture group 1, so length and
// alphabet are checked here, before the id reaches the rank index or a query.
std::string BoardId(const httplib::Request& req) {
    const std::string id = req.matches[1];
    if (!IsIdText(id, 64)) throw ApiError{400, "bad_id", "an id is 1 to 64 characters of A-Z a-z 0-9 _ . -"};
    return id;
}

// A request without the parameter reads the `all` span. A value ParseSpan doesn't know is refused
// with 400 rather than treated as the default.
Span SpanOf(const httplib::Request& req) {
    const std::string text = req.has_param("span") ? req.get_param_value("span") : "all";
    const std::optional<Span> span = ParseSpan(text);
    if (!span) throw ApiError{400, "bad_field", "span must be all, week or day"};
    return *span;
}

json RowJson(const LeaderboardEntry& e) {
    // An entry with no run is written with a null runId, so clients never get an empty string as
    // an id.
    return {
        {"rank", e.Rank},   {"playerId", e.PlayerId},     {"displayName", e.DisplayName},
        {"score", e.Score}, {"reportedMs", e.ReportedMs}, {"runId", e.RunId.empty() ? json(nullptr) : json(e.RunId)}};
}

/// What a run's owner is told of it.
json RunJson(const StoredRun& run) {
    // firstBadFrame is null only while it is unset: the test is on whether there is a value, so a
    // bad frame 0 still goes out as 0.
    return {{"runId", run.RunId},
            {"score", run.Score},
            {"status", EnumName(run.Status)},
            {"firstBadFrame", run.FirstBadFrame ? json(*run.FirstBadFrame) : json(nullptr)},
            {"reason", run.Reason},
            {"reportedMs", run.ReportedMs}};
}

ApiError BadRun(std::string why) { return {400, "bad_run", std::move(why)}; }

/// The run a report carries: its bytes, within their bound, and its header.
std::pair<std::vector<std::uint8_t>, RunHeader> PostedRun(const json& body) {
    // A missing or null run gets its own code, run_required, so a client can tell it from a run of
    // the wrong type, which is bad_field.
    const auto found = body.find("run");
    if (found == body.end() || found->is_null())
        throw ApiError{400, "run_required", "a score is reported with the run that earned it"};
    if (!found->is_string()) throw ApiError{400, "bad_field", "run must be a base64 string"};
    const std::string& text = found->get_ref<const std::string&>();
    const auto tooLarge = [] { return ApiError{413, "run_too_large", "a run is at most 1 MiB compressed"}; };
    // Padded base64 spends 4 characters on each started group of 3 bytes, so this is the longest
    // text a run within the bound can need. With a bound of 10 bytes it is 12 / 3 * 4 = 16
    // characters. Anything longer is refused before memory is spent on decoding it.
    if (text.size() > (kMaxRunBytes + 2) / 3 * 4) throw tooLarge();
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
    if (!bytes) throw ApiError{400, "bad_field", "run must be a base64 string"};
    // The text bound rounds up to a whole group, so a few bytes too many can still pass it: with a
    // bound of 10, 16 characters hold up to 12 bytes. Only the decoded size settles it.
    if (bytes->size() > kMaxRunBytes) throw tooLarge();
    std::string why;
    std::optional<RunHeader> header = ReadRunHeader(*bytes, &why);
    // The reason ReadRunHeader leaves in `why` goes to the client as the message of the 400.
    if (!header) throw BadRun(why);
    return {std::move(*bytes), std::move(*header)};
}

// Starting from json::array() makes an empty list come out as [] and not as null.
json RowsJson(const std::vector<LeaderboardEntry>& rows) {
    json out = json::array();
    for (const LeaderboardEntry& e : rows) out.push_back(RowJson(e));
    return out;
}

}  // namespace

// The handlers keep a reference to `api`, so it must outlive `routes`. Each id pattern stops at a
// slash, so /around-me and /scores don't fall into the plain board route.
void AddLeaderboardRoutes(Api& api, Routes& routes) {
    routes.Post(
        R"(/v1/leaderboards/([^/]+)/scores)", "leaderboards.report",
        [&api](const httplib::Request& req, httplib::Response& res) {
            const std::string id = BoardId(req);
            const json body = ParseObject(req);
            const std::int64_t score = IntField(body, "score", 0, kMaxScore);
            const std::int64_t now = api.now();
            // The run's header is checked here, cheaply; the score ranks once a verifier
            // has replayed the whole run and accepted it.
            const json reply = api.AuthorizedOnce(
                req, "leaderboards.report", [&](DbTransaction& tx, const Session& s, std::int64_t account) {
                    // The run is decoded inside the callback because the checks that follow
                    // compare its header with the session and account handed in here.
                    const auto [data, header] = PostedRun(body);
                    // The body's score and the header's must agree, so the score stored below is
                    // also the one the run itself claims.
                    if (header.score != score)
                        throw BadRun("the run claims " + std::to_string(header.score) + ", not the score reported");
                    // A "-" in any of the three fields marks a run played signed out. Refusing it
                    // here also keeps "-" from being stored as a nonce, where it would make the
                    // account's next such run look like a repeat.
                    if (header.account == "-" || header.session == "-" || header.nonce == "-")
                        throw BadRun("the run was played signed out");
                    // The header names the player by the public player id, not by the numeric
                    // account id, so the profile is read to compare the two. An account with no
                    // profile fails in the same way.
                    const std::optional<PlayerProfile> me = ReadProfile(tx, account);
                    if (!me || header.account != me->PlayerId) throw BadRun("the run was played by another account");
                    if (header.session != s.sessionId) throw BadRun("the run was played in another session");
                    // The lock must come before the nonce lookup. It makes one account's reports
                    // go through lookup and store one at a time; without it, two copies of a
                    // report arriving together could both find the nonce unseen.
                    LockAccount(tx, account);
                    if (RunNonceSeen(tx, account, header.nonce)) throw BadRun("the run was reported before");
                    const std::string runId =
                        StoreRun(tx, {id, account, s.sessionId, header.nonce, header.build, score, data, now});
                    // Nothing is ranked yet, so kept is false and rank is null; the client can
                    // follow the run by its runId. The 202 below says the same: taken in, not
                    // decided.
                    return json{{"kept", false}, {"rank", nullptr}, {"runId", runId}, {"status", "pending"}};
                });
            Reply(res, 202, reply);
        });

    // Public: anyone may read the names and scores of a leaderboard.
    routes.Get(
        R"(/v1/leaderboards/([^/]+))", "leaderboards.top", [&api](const httplib::Request& req, httplib::Response& res) {
            const std::string id = BoardId(req);
            const Span span = SpanOf(req);
            // The time is read once and used for both the index and the database query, so either
            // source works from the same start of the week or day.
            const std::int64_t now = api.now();
            const auto limit = static_cast<std::int32_t>(IntQuery(req, "limit", 1, 100, 50));
            std::optional<std::vector<IndexRow>> indexed;
            if (api.rankIndex) indexed = api.rankIndex->Top(id, span, now, limit);
            const auto rows = api.db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
                // With no index, or no value from it, the rows come from the database. A list that
                // is present but empty still counts as the index's answer.
                return indexed ? NamedEntries(tx, id, *indexed) : TopScores(tx, id, SpanStartMs(span, now), limit);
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
                    // A session can belong to a device that has no account yet, and such a caller
                    // has no place on a board to look around.
                    const std::int64_t account = RequireAccount(s);
                    if (api.rankIndex) {
                        if (const std::optional<IndexAround> indexed =
                                api.rankIndex->Around(id, span, now, account, radius)) {
                            LeaderboardNeighbourhood out;
                            out.Rows = NamedEntries(tx, id, indexed->rows);
                            // The index gives the caller's place as a position in its rows, and it
                            // is applied to the named rows here. Without a position, or with one
                            // past their end, `me` is null in the reply.
                            if (indexed->me && *indexed->me < out.Rows.size()) out.Me = out.Rows[*indexed->me];
                            return out;
                        }
                    }
                    // Reached when there is no index or when Around gives no value, so the caller
                    // still gets an answer from the database.
                    return ScoresAround(tx, id, account, SpanStartMs(span, now), radius);
                });
            Reply(res, 200, {{"me", around.Me ? RowJson(*around.Me) : json(nullptr)}, {"rows", RowsJson(around.Rows)}});
        });

    // A run: anyone may watch an accepted one; its owner sees their own in any status.
    routes.Get(R"(/v1/runs/([^/]+))", "runs.read", [&api](const httplib::Request& req, httplib::Response& res) {
        const std::string runId = req.matches[1];
        const auto notFound = [] { return ApiError{404, "not_found", "there is no such run to be seen"}; };
        // A malformed id gets the same 404 as an unknown run, unlike board ids, which get a 400.
        if (!IsIdText(runId, 64)) throw notFound();
        const std::optional<StoredRun> run =
            api.MaybeAuthorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const std::optional<Session>& s) {
                // The reader's account is passed along, or nothing for a visitor or a device
                // without an account. Whatever ReadRun withholds then ends in the same 404 as a
                // run that doesn't exist.
                return ReadRun(tx, runId, s ? s->accountId : std::nullopt);
            });
        if (!run) throw notFound();
        // Only this route adds the run's bytes and its player; the list of the caller's own runs
        // sends the RunJson fields alone.
        json out = RunJson(*run);
        out["leaderboardId"] = run->LeaderboardId;
        out["playerId"] = run->PlayerId;
        out["displayName"] = run->DisplayName;
        out["run"] = Base64Encode(run->Data);
        Reply(res, 200, out);
    });

    routes.Get("/v1/me/runs", "runs.mine", [&api](const httplib::Request& req, httplib::Response& res) {
        // An absent and an empty parameter are treated alike: both skip the id check and reach
        // AccountRuns as an empty string.
        const std::string board = req.has_param("leaderboard") ? req.get_param_value("leaderboard") : "";
        if (!board.empty() && !IsIdText(board, 64))
            throw ApiError{400, "bad_id", "an id is 1 to 64 characters of A-Z a-z 0-9 _ . -"};
        const auto limit = static_cast<std::int32_t>(IntQuery(req, "limit", 1, 100, 20));
        const std::vector<StoredRun> runs = api.Authorized(
            req, Isolation::ReadCommitted,
            [&](DbTransaction& tx, const Session& s) { return AccountRuns(tx, RequireAccount(s), board, limit); });
        json out = json::array();
        for (const StoredRun& run : runs) out.push_back(RunJson(run));
        Reply(res, 200, {{"runs", out}});
    });
}

}  // namespace zo::server

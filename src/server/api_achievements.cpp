// Achievements of the caller's account.
#include "server/api_routes.h"
#include "server/core_achievements.h"

namespace zo::server {

namespace {

// Stays far below the 32-bit maximum, so the cast of `steps` to std::int32_t cannot lose anything;
// a larger limit has to keep that true.
constexpr std::int64_t kMaxStepsPerCall = 1'000'000;

// Takes the first capture group of the route's pattern, which is one path segment because the
// group excludes '/'; index 0 would be the whole path. Handlers call it before opening a
// transaction, so a malformed id costs no database work.
std::string AchievementId(const httplib::Request& req) {
    const std::string id = req.matches[1];
    if (!IsIdText(id, 64)) throw ApiError{400, "bad_id", "an id is 1 to 64 characters of A-Z a-z 0-9 _ . -"};
    return id;
}

}  // namespace

void AddAchievementRoutes(Api& api, Routes& routes) {
    routes.Get("/v1/achievements", "achievements.list", [&api](const httplib::Request& req, httplib::Response& res) {
        const auto all = api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
            return ReadAchievements(tx, RequireAccount(s));
        });
        // Starts as an explicit array so that an account without achievements gets [] rather than
        // null, which is what a default json value is written as.
        json list = json::array();
        for (const AchievementProgress& a : all)
            list.push_back(
                {{"id", a.AchievementId}, {"unlocked", a.Unlocked}, {"unlockedMs", a.UnlockedMs}, {"steps", a.Steps}});
        Reply(res, 200, {{"achievements", list}});
    });

    routes.Post(R"(/v1/achievements/([^/]+)/unlock)", "achievements.unlock",
                [&api](const httplib::Request& req, httplib::Response& res) {
                    const std::string id = AchievementId(req);
                    // AuthorizedOnce lets a client repeat the request with the same
                    // Idempotency-Key and get the first answer again, so the whole body must be
                    // made inside the work.
                    Reply(res, 200,
                          api.AuthorizedOnce(
                              req, "achievements.unlock", [&](DbTransaction& tx, const Session&, std::int64_t account) {
                                  return json{{"unlocked", UnlockAchievement(tx, account, id, api.now())}};
                              }));
                });

    routes.Post(
        R"(/v1/achievements/([^/]+)/steps)", "achievements.steps",
        [&api](const httplib::Request& req, httplib::Response& res) {
            const std::string id = AchievementId(req);
            const json body = ParseObject(req);
            // `steps` has no fallback, so leaving it out is an error. {"steps": 5} passes as 5,
            // while {"steps": 2000000} exceeds kMaxStepsPerCall and gets 400.
            const auto steps = static_cast<std::int32_t>(IntField(body, "steps", 0, kMaxStepsPerCall));
            // `totalSteps` may be left out and then counts as 0. Its upper bound is the 32-bit
            // maximum itself, which keeps this cast exact as well.
            const auto total =
                static_cast<std::int32_t>(IntField(body, "totalSteps", 0, std::numeric_limits<std::int32_t>::max(), 0));
            // The id and both numbers are already checked here. The work captures them by
            // reference, which holds because AuthorizedOnce runs it before returning.
            Reply(res, 200,
                  api.AuthorizedOnce(
                      req, "achievements.steps", [&](DbTransaction& tx, const Session&, std::int64_t account) {
                          return json{{"unlocked", AddAchievementSteps(tx, account, id, steps, total, api.now())}};
                      }));
        });
}

}  // namespace zo::server

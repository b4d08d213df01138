// The leaderboards' rank index in Redis against PostgreSQL's own ranking: a server with the index
// and one without it share a database, and every read of the first must equal the second's, also
// after the index is flushed, after Redis is killed, and after a report that never reached the
// index. And requests sent twice with one Idempotency-Key.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server_fixture.h"
#include "support/loopback_process.h"
#include "support/redis_instance.h"

namespace zo::test {
namespace {

using nlohmann::json;

RedisInstance* SharedRedis() {
    static std::unique_ptr<RedisInstance> redis = [] {
        std::string error;
        auto r = RedisInstance::Start(&error);
        if (!r) ADD_FAILURE() << "Redis: " << error;
        return r;
    }();
    return redis.get();
}

const std::vector<std::string> kOpenLimits = {"--rate-address", "1000000",        "--rate-account",
                                              "1000000",        "--rate-devices", "1000000"};

std::vector<std::string> IndexedArgs() {
    std::vector<std::string> args = kOpenLimits;
    args.insert(args.end(), {"--redis-url-file", SharedRedis()->UrlFile().string()});
    return args;
}

class RankIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SharedRedis(), nullptr);
        ASSERT_TRUE(indexed.Listening()) << indexed.Log();
        ASSERT_TRUE(plain.Listening()) << plain.Log();
    }

    /// Waits (at most `seconds`) until the indexed server's reads are the plain one's.
    ::testing::AssertionResult ReadsAgree(const std::vector<Device*>& devices, double seconds = 8) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string lastIndexed, lastPlain;
        for (;;) {
            bool same = true;
            for (Device* d : devices) {
                Device viaPlain(plain);
                viaPlain.token = d->token;
                for (const char* span : {"all", "week", "day"}) {
                    const std::string q = std::string("?span=") + span;
                    const std::string top = "/v1/leaderboards/" + board + q + "&limit=100";
                    const std::string around = "/v1/leaderboards/" + board + "/around-me" + q + "&radius=3";
                    lastIndexed = Body(d->Get(top)).dump() + Body(d->Get(around)).dump();
                    lastPlain = Body(viaPlain.Get(top)).dump() + Body(viaPlain.Get(around)).dump();
                    if (lastIndexed != lastPlain) {
                        same = false;
                        break;
                    }
                }
                if (!same) break;
            }
            if (same) return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure() << "indexed: " << lastIndexed << "\nplain:   " << lastPlain;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    bool Built() { return SharedRedis()->Command("EXISTS zo:lb:" + board + ":built") == ":1\r\n"; }

    ServerProcess indexed{IndexedArgs()};
    ServerProcess plain{kOpenLimits};
    const std::string board = "rank-test-" + RandomHex(4);
};

TEST_F(RankIndexTest, ReadsEqualPostgresOnesThroughAFlushAKilledRedisAndALostWrite) {
    // Ties, a zero, a player who betters an earlier report and one whose lower second report stays
    // out of the all-time span.
    const std::vector<std::vector<std::int64_t>> reports = {{500}, {300}, {300}, {200, 900}, {900},      {300},
                                                            {0},   {50},  {900}, {10},       {300, 250}, {1}};
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<Device*> all;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        devices.push_back(std::make_unique<Device>(indexed));
        devices.back()->SignIn("P" + std::to_string(i));
        for (const std::int64_t score : reports[i]) {
            ASSERT_EQ(devices.back()->Report(board, score)->status, 202);
            AcceptPendingRuns();
        }
        all.push_back(devices.back().get());
    }
    EXPECT_TRUE(ReadsAgree(all));
    const json top = Body(all[0]->Get("/v1/leaderboards/" + board + "?span=all&limit=3"));
    ASSERT_EQ(top["rows"].size(), 3u);
    EXPECT_EQ(top["rows"][0]["rank"], 1);
    EXPECT_EQ(top["rows"][2]["rank"], 1) << "three players share the best score";

    // Flushed: the reads fall back to PostgreSQL at once, and the index is built again.
    ASSERT_EQ(SharedRedis()->Command("FLUSHALL"), "+OK\r\n");
    EXPECT_TRUE(ReadsAgree(all));
    for (int i = 0; i < 80 && !Built(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Built());
    EXPECT_TRUE(ReadsAgree(all));

    // A run accepted where no index is written (each of these, here) reaches it by the catch-up.
    Device late(plain);
    late.SignIn("Late");
    const auto lateReport = late.Report(board, 950);
    ASSERT_EQ(lateReport->status, 202);
    EXPECT_EQ(Body(lateReport)["status"], "pending");
    EXPECT_TRUE(Body(lateReport)["rank"].is_null()) << "a pending run ranks nowhere yet";
    AcceptPendingRuns();
    Device lateOnIndexed(indexed);
    lateOnIndexed.token = late.token;
    all.push_back(&lateOnIndexed);
    EXPECT_TRUE(ReadsAgree(all));

    // Redis killed and back empty; reports made while it was away are there once it is rebuilt.
    std::string error;
    ASSERT_TRUE(SharedRedis()->Restart(&error)) << error;
    ASSERT_EQ(all[6]->Report(board, 700)->status, 202);
    AcceptPendingRuns();
    for (int i = 0; i < 80 && !Built(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Built());
    EXPECT_TRUE(ReadsAgree(all));
    // 950, then three at 900, then 700: fifth.
    EXPECT_EQ(Body(all[6]->Get("/v1/leaderboards/" + board + "/around-me?radius=0"))["me"]["rank"], 5);
}

TEST_F(RankIndexTest, ARequestSentAgainWithItsKeyIsDoneOnce) {
    Device d(indexed);
    d.SignIn("Once");
    const httplib::Headers headers = {{"Authorization", "Bearer " + d.token}, {"Idempotency-Key", "retry-1"}};
    auto post = [&](const std::string& path, const json& body, const httplib::Headers& h) {
        return d.client->Post(path.c_str(), h, body.dump(), "application/json");
    };
    const json commit = {{"baseVersion", 0}, {"data", "e30="}, {"modifiedMs", 1}, {"playedMs", 5}};
    const auto first = post("/v1/saved-games/once/commits", commit, headers);
    ASSERT_EQ(first->status, 200) << first->body;
    const auto again = post("/v1/saved-games/once/commits", commit, headers);
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first->body) << "the first answer, not a second version";
    EXPECT_EQ(Body(d.Get("/v1/saved-games/once"))["version"], 1);
    // Without a key the same commit is a second one.
    EXPECT_EQ(Body(d.Post("/v1/saved-games/once/commits", commit))["current"]["version"], 2);

    // One key names one request: on another route it is refused, and nothing is stored.
    const auto reused = post("/v1/leaderboards/" + board + "/scores", {{"score", 5}}, headers);
    EXPECT_EQ(reused->status, 422);
    EXPECT_TRUE(Body(d.Get("/v1/leaderboards/" + board + "/around-me"))["me"].is_null());
    const httplib::Headers bad = {{"Authorization", "Bearer " + d.token}, {"Idempotency-Key", "no spaces allowed"}};
    EXPECT_EQ(post("/v1/leaderboards/" + board + "/scores", {{"score", 5}}, bad)->status, 400);

    // Another account's request with the same key is its own.
    Device other(indexed);
    other.SignIn("Other");
    const auto theirs =
        other.client->Post(("/v1/leaderboards/" + board + "/scores").c_str(),
                           httplib::Headers{{"Authorization", "Bearer " + other.token}, {"Idempotency-Key", "retry-1"}},
                           other.ScoreBody(7).dump(), "application/json");
    ASSERT_EQ(theirs->status, 202);
    EXPECT_EQ(Body(theirs)["status"], "pending");

    // A report sent again with its key: one run, the first answer.
    const httplib::Headers score = {{"Authorization", "Bearer " + d.token}, {"Idempotency-Key", "report-1"}};
    const json body = d.ScoreBody(40);
    const auto reported = post("/v1/leaderboards/" + board + "/scores", body, score);
    ASSERT_EQ(reported->status, 202) << reported->body;
    const auto resent = post("/v1/leaderboards/" + board + "/scores", body, score);
    EXPECT_EQ(resent->status, 202);
    EXPECT_EQ(resent->body, reported->body);
    EXPECT_EQ(Body(d.Get("/v1/me/runs?leaderboard=" + board))["runs"].size(), 1u);
}

}  // namespace
}  // namespace zo::test

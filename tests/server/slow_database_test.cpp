// A database that is slow to answer (a lock held longer than the server's lock timeout) is a busy
// service, answered 503 with Retry-After so that the client may send the request again, and not a
// failure of the server (500).
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace zo::test {
namespace {

TEST(SlowDatabase, AWriteThatWaitsOutTheLockTimeoutIsABusyServiceAndStoresNothing) {
    ServerProcess server;
    ASSERT_TRUE(server.Listening()) << server.Log();
    Device device(server);
    device.SignIn("Slow");
    const nlohmann::json commit = {{"baseVersion", 0}, {"data", "e30="}, {"modifiedMs", 1}, {"playedMs", 1}};

    server::DbConnection holder(MigratedPostgres()->Url(), std::chrono::seconds(2));
    holder.Run("BEGIN; LOCK TABLE saved_games IN ACCESS EXCLUSIVE MODE");
    const auto refused = device.Post("/v1/saved-games/slow/commits", commit);
    holder.Run("ROLLBACK");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503) << refused->body;
    EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
    EXPECT_EQ(device.Get("/v1/saved-games/slow")->status, 404) << "nothing was stored";

    // Once the lock is gone the same request goes through.
    EXPECT_EQ(device.Post("/v1/saved-games/slow/commits", commit)->status, 200);
}

}  // namespace
}  // namespace zo::test

// The tests' throwaway PostgreSQL: it takes connections with its password only, on loopback, and
// leaves nothing behind.
#include "support/postgres_instance.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace zo {
namespace {

// libpq returns a connection object even when connecting fails, so PQfinish is needed on both
// paths. The URL must not carry a query already, as one is appended here.
bool Connects(const std::string& url) {
    PGconn* c = PQconnectdb((url + "?connect_timeout=5").c_str());
    const bool ok = PQstatus(c) == CONNECTION_OK;
    PQfinish(c);
    return ok;
}

TEST(PostgresInstance, ServesOnLoopbackWithItsPasswordAndLeavesNothingBehind) {
    std::string error;
    auto pg = test::PostgresInstance::Start(&error);
    ASSERT_TRUE(pg) << error;
    // Copied now, because the check after the reset needs the path when `pg` is gone.
    const std::filesystem::path folder = pg->Folder();
    EXPECT_TRUE(Connects(pg->Url()));
    EXPECT_TRUE(pg->CreateDatabase("cases", &error)) << error;
    EXPECT_TRUE(Connects(pg->Url("cases")));
    std::string wrong = pg->Url();
    // Swaps only the password, so the refusal cannot come from a different host, port or user.
    wrong.replace(wrong.find(pg->Password()), pg->Password().size(), "wrong");
    EXPECT_FALSE(Connects(wrong));
    ASSERT_TRUE(pg->Stop(&error)) << error;
    EXPECT_FALSE(Connects(pg->Url()));
    ASSERT_TRUE(pg->Resume(&error)) << error;
    EXPECT_TRUE(Connects(pg->Url("cases"))) << "the cluster outlives a stop";
    pg.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace zo

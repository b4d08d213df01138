// The core beside the HTTP front: sessions that expire from their last use and stay revoked, and
// devices committing one saved game at the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <latch>

#include "server/core_account.h"
#include "server/core_authenticate.h"
#include "server/core_storage.h"
#include "server_fixture.h"

namespace zo {
namespace {

using server::DbTransaction;
using server::Isolation;

// Times in these tests are plain integers in milliseconds: 24 * 60 * 60 * 1000.
constexpr std::int64_t kDay = 86'400'000;

TEST(ServerCore, ASessionLivesFromItsLastUseAndARevokedOneNeverComesBack) {
    server::DbPool& pool = test::SharedPool();
    const std::int64_t t = 1'800'000'000'000;
    const std::int64_t lifetime = 180 * kDay;
    auto authenticate = [&](const std::string& token, std::int64_t at) {
        return pool.Transact(Isolation::ReadCommitted,
                             [&](DbTransaction& tx) { return server::Authenticate(tx, token, at, lifetime); });
    };
    // ProfileOfDevice fills `account` through its pointer. The check after the first use compares
    // against it, and RevokeAll needs it later.
    std::int64_t device = 0, account = 0;
    const std::string token = pool.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
        device = server::CreateDevice(tx, t);
        server::ProfileOfDevice(tx, device, "Ana", t, &account);
        return server::IssueSession(tx, device, t);
    });
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(authenticate(token, t + lifetime - 1));
    EXPECT_EQ(authenticate(token, t + lifetime - 1)->accountId, account);
    // That use moved the start of its lifetime: it lives on past the first one.
    EXPECT_TRUE(authenticate(token, t + 2 * lifetime - 2));
    // The last successful use was at t + 2 * lifetime - 2, so by now the session has lain idle for
    // 2 * lifetime + 2.
    EXPECT_FALSE(authenticate(token, t + 4 * lifetime)) << "unused for longer than its lifetime";
    EXPECT_FALSE(authenticate(std::string(64, '0'), t)) << "a token never given";
    EXPECT_FALSE(authenticate(token.substr(1), t)) << "not a token's form";

    // The revocation comes 2 ms after the old token's last successful use, well inside its
    // lifetime. The refusal below can therefore only come from the revocation, not from expiry.
    // RevokeAll hands back a new token, which has to work at the very moment the old one fails.
    const std::string other = pool.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
        return server::RevokeAll(tx, account, device, t + 2 * lifetime);
    });
    EXPECT_TRUE(authenticate(other, t + 2 * lifetime + 1));
    EXPECT_FALSE(authenticate(token, t + 2 * lifetime + 1)) << "revoked";
}

TEST(ServerCore, CommitsOnOneVersionAtTheSameMomentEachGetAVersionAndOneWins) {
    server::DbPool& pool = test::SharedPool();
    std::int64_t account = 0;
    // Seeds version 1, the base that each racing commit names below.
    pool.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
        server::ProfileOfDevice(tx, server::CreateDevice(tx, 1), "Ana", 1, &account);
        SavedGameCommit first;
        first.Name = "RACE";
        first.Data = {1};
        server::CommitSavedGame(tx, account, first);
    });
    // As many devices as the pool has connections, each inside its transaction at the same moment.
    constexpr int kDevices = 4;
    std::latch together(kDevices);
    // std::launch::async gives each commit its own thread. A deferred one would first run inside
    // get(), and would then wait at the latch for commits that had not begun.
    std::vector<std::future<SavedGameCommitResult>> commits;
    for (int i = 0; i < kDevices; ++i)
        commits.push_back(std::async(std::launch::async, [&, i] {
            SavedGameCommit c;
            c.Name = "RACE";
            c.BaseVersion = 1;
            c.Data = {static_cast<std::uint8_t>(i)};
            c.PlayedMs = 1000 * (i + 1);
            return pool.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
                // A statement completes on this connection before the wait, so each transaction is
                // in use on the server when the latch opens.
                tx.Exec("SELECT 1");
                together.arrive_and_wait();
                return server::CommitSavedGame(tx, account, c);
            });
        }));
    int clean = 0;
    for (auto& f : commits) {
        const SavedGameCommitResult r = f.get();
        clean += r.Conflict ? 0 : 1;
    }
    const auto current = pool.Transact(
        Isolation::ReadCommitted, [&](DbTransaction& tx) { return server::CurrentSavedGame(tx, account, "RACE"); });
    const auto previous = pool.Transact(
        Isolation::ReadCommitted, [&](DbTransaction& tx) { return server::PreviousSavedGame(tx, account, "RACE"); });
    ASSERT_TRUE(current && previous);
    EXPECT_EQ(clean, 1) << "one commit found its base current; every other was a conflict";
    // The seed is version 1 and four commits follow, so the highest number must be 5. It is looked
    // for in both places because the last commit to be numbered may lose on played time and not
    // become the current one.
    EXPECT_EQ(std::max(current->Version, previous->Version), 1 + kDevices) << "no commit lost or numbered twice";
    EXPECT_EQ(current->PlayedMs, 1000 * kDevices) << "the longest game won, whatever the order";
}

}  // namespace
}  // namespace zo

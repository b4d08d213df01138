#pragma once
/// The semantics of a game-services store, written once as a table of cases and run against every
/// store: the local platform's SQLite file, the server's PostgreSQL store, and the game's remote
/// client talking to a live server. A test binary registers the table for its store:
///
///     const bool registered = zo::test::RegisterServicesStoreCases(
///         "SqliteServicesStoreCases", [] { return std::make_unique<MyBackend>(); });
///
/// Each case gets a fresh backend from the factory. Players are separate accounts; a case makes a
/// player's account with Profile() before it uses the player's id. Leaderboard ids are new in every
/// case, so a backend may keep one server or database for all of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/local/services_store.h"

namespace zo::test {

/// What a case acts through.
class ServicesStoreBackend {
public:
    virtual ~ServicesStoreBackend() = default;
    /// The store through which player `index` (0, 1, 2, ...) acts, on a device of its own named
    /// DeviceOf(index). Each index is a separate account once its Profile() is asked for.
    virtual ServicesStore& Player(int index) = 0;
    /// Whether the times given to Unlock, AddSteps and ReportScore are the times kept (false: the
    /// backend stamps its own clock, as a server does). Cases about time spans need given times.
    virtual bool KeepsGivenTimes() const { return true; }
    /// Whether a report's score ranks only once a verifier accepts its run (a server's store; a
    /// local store ranks what it is told at once and lists its runs as accepted).
    virtual bool VerifiesRuns() const { return false; }
    /// The bytes of a run that player `index` may report with `score`: a store that checks runs
    /// needs one bound to the player's account and session.
    virtual std::vector<std::uint8_t> RunOf(int /*index*/, std::int64_t score) {
        const std::string text = "run of " + std::to_string(score);
        return {text.begin(), text.end()};
    }
    /// Has every pending run accepted, oldest first, as a verifier that replayed them would.
    virtual void AcceptRuns() {}
};

using ServicesStoreBackendFactory = std::function<std::unique_ptr<ServicesStoreBackend>()>;

inline std::string DeviceOf(int index) { return "device-" + std::to_string(index); }

inline std::int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// 00:00 UTC of the day of `nowMs`, or of that week's Monday.
inline std::int64_t UtcSpanStartMs(std::int64_t nowMs, bool week) {
    constexpr std::int64_t kDay = 86'400'000;
    const std::int64_t day = (nowMs >= 0 ? nowMs : nowMs - kDay + 1) / kDay;  // days since Thursday 1970-01-01
    const std::int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
    return (week ? day - sinceMonday : day) * kDay;
}

/// A leaderboard id no other case (or earlier run against the same server) has used.
inline std::string FreshBoardId() {
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(getpid()));
    return "board." + std::to_string(random() % 1'000'000'000'000ull);
}

inline std::vector<std::uint8_t> CaseBytes(std::string_view text) { return {text.begin(), text.end()}; }

namespace cases {

/// The times a case hands to the store: given ones move on by `step`; with a backend that stamps
/// its own clock each one waits a few milliseconds so that the order of reports is the order of calls.
class Clock {
public:
    explicit Clock(const ServicesStoreBackend& backend, std::int64_t start = WallClockMs())
        : _given(backend.KeepsGivenTimes()), _now(start) {}
    std::int64_t Next(std::int64_t step = 1000) {
        if (!_given) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        _now += step;
        return _now;
    }
    bool given() const { return _given; }

private:
    bool _given;
    std::int64_t _now;
};

inline std::string Made(ServicesStoreBackend& b, int index, std::string_view name) {
    const auto profile = b.Player(index).Profile(name);
    EXPECT_TRUE(profile) << "player " << index << ": " << b.Player(index).LastError();
    return profile ? profile->PlayerId : std::string();
}

/// Player `index` reports `score` with a run of its own, and the run is verified.
inline bool Report(ServicesStoreBackend& b, int index, std::string_view board, std::string_view player,
                   std::int64_t score, std::int64_t at) {
    const bool ok = b.Player(index).ReportScore(board, player, score, at, b.RunOf(index, score));
    b.AcceptRuns();
    return ok;
}

inline void AccountIsMadeOnceAndKeepsItsFirstName(ServicesStoreBackend& b) {
    ServicesStore& ana = b.Player(0);
    const auto first = ana.Profile("Ana");
    ASSERT_TRUE(first) << ana.LastError();
    EXPECT_FALSE(first->PlayerId.empty());
    EXPECT_EQ(first->DisplayName, "Ana");
    EXPECT_GT(first->CreatedMs, 0);
    EXPECT_EQ(ana.Profile("Someone else"), first) << "the name of the account's first use stays";
    EXPECT_TRUE(ana.SetDisplayName(first->PlayerId, "Ana María")) << ana.LastError();
    EXPECT_EQ(ana.Profile("x")->DisplayName, "Ana María");
    const auto bea = b.Player(1).Profile("Bea");
    ASSERT_TRUE(bea);
    EXPECT_NE(bea->PlayerId, first->PlayerId);
    EXPECT_EQ(bea->DisplayName, "Bea");
    EXPECT_EQ(ana.Profile("x")->DisplayName, "Ana María") << "another account's name is its own";
}

inline void EachDeviceKeepsItsOwnPromptState(ServicesStoreBackend& b) {
    ServicesStore& a = b.Player(0);
    EXPECT_EQ(a.Device(DeviceOf(0)), DeviceState{}) << "an unknown device: all clear";
    EXPECT_TRUE(a.SetDevice(DeviceOf(0), {.PromptDismissed = true, .SignedIn = false})) << a.LastError();
    EXPECT_EQ(a.Device(DeviceOf(0)), (DeviceState{.PromptDismissed = true, .SignedIn = false}));
    EXPECT_TRUE(a.SetDevice(DeviceOf(0), {.PromptDismissed = false, .SignedIn = true}));
    EXPECT_EQ(a.Device(DeviceOf(0)), (DeviceState{.PromptDismissed = false, .SignedIn = true}));
    Made(b, 0, "Ana");
    EXPECT_EQ(a.Device(DeviceOf(0)), (DeviceState{.PromptDismissed = false, .SignedIn = true}))
        << "making the account keeps the device's state";
    EXPECT_EQ(b.Player(1).Device(DeviceOf(1)), DeviceState{});
}

inline void AnAchievementUnlocksOnceWithItsTime(ServicesStoreBackend& b) {
    ServicesStore& s = b.Player(0);
    const std::string me = Made(b, 0, "Ana");
    Clock clock(b);
    const std::int64_t at = clock.Next();
    bool failed = true;
    EXPECT_TRUE(s.Unlock(me, "first", at, &failed));
    EXPECT_FALSE(failed) << s.LastError();
    const auto once = s.Achievements(me);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_TRUE(once[0].Unlocked);
    EXPECT_EQ(once[0].AchievementId, "first");
    if (clock.given()) {
        EXPECT_EQ(once[0].UnlockedMs, at);
    }
    EXPECT_GT(once[0].UnlockedMs, 0);
    EXPECT_FALSE(s.Unlock(me, "first", clock.Next(), &failed)) << "already unlocked";
    EXPECT_FALSE(failed);
    EXPECT_EQ(s.Achievements(me), once) << "a second unlock keeps the first time";
    EXPECT_TRUE(b.Player(1).Achievements(Made(b, 1, "Bea")).empty()) << "another account has none";
}

inline void StepsAddUpToTheTotalAndUnlockOnce(ServicesStoreBackend& b) {
    ServicesStore& s = b.Player(0);
    const std::string me = Made(b, 0, "Ana");
    Clock clock(b);
    bool failed = true;
    EXPECT_FALSE(s.AddSteps(me, "steps", 3, 10, clock.Next(), &failed));
    EXPECT_FALSE(failed) << s.LastError();
    EXPECT_FALSE(s.AddSteps(me, "steps", -5, 10, clock.Next(), &failed)) << "steps never go down";
    ASSERT_EQ(s.Achievements(me).size(), 1u);
    EXPECT_EQ(s.Achievements(me)[0], (AchievementProgress{"steps", false, 0, 3}));
    const std::int64_t unlockAt = clock.Next();
    EXPECT_TRUE(s.AddSteps(me, "steps", 20, 10, unlockAt, &failed)) << "reaching the total unlocks";
    EXPECT_FALSE(s.AddSteps(me, "steps", 1, 10, clock.Next(), &failed)) << "it unlocks once";
    EXPECT_FALSE(s.Unlock(me, "steps", clock.Next(), &failed)) << "an achievement unlocked by steps is unlocked";
    EXPECT_FALSE(failed);
    // Without a total, steps add up and never unlock.
    EXPECT_FALSE(s.AddSteps(me, "open", 1'000'000, 0, clock.Next(), &failed));
    EXPECT_FALSE(s.AddSteps(me, "open", 1'000'000, 0, clock.Next(), &failed));
    const auto all = s.Achievements(me);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (AchievementProgress{"open", false, 0, 2'000'000})) << "ordered by id";
    EXPECT_EQ(all[1].AchievementId, "steps");
    EXPECT_TRUE(all[1].Unlocked);
    EXPECT_EQ(all[1].Steps, 10) << "capped at the total";
    if (clock.given()) {
        EXPECT_EQ(all[1].UnlockedMs, unlockAt) << "the time of the step that reached the total";
    }
}

inline void TheLeaderboardRanksEachPlayersBestAndTiesShareARank(ServicesStoreBackend& b) {
    const std::string board = FreshBoardId();
    const std::string other = FreshBoardId();
    const std::string ana = Made(b, 0, "Ana"), bea = Made(b, 1, "Bea"), cai = Made(b, 2, "Cai"),
                      dan = Made(b, 3, "Dan");
    Clock clock(b);
    const std::int64_t anaAt = clock.Next();
    ASSERT_TRUE(Report(b, 0, board, ana, 900, anaAt)) << b.Player(0).LastError();
    ASSERT_TRUE(Report(b, 0, board, ana, 400, clock.Next())) << "lower and later: kept for its day only";
    ASSERT_TRUE(Report(b, 1, board, bea, 900, clock.Next()));
    const std::int64_t caiAt = clock.Next();
    ASSERT_TRUE(Report(b, 2, board, cai, 1200, caiAt));
    ASSERT_TRUE(Report(b, 3, board, dan, 100, clock.Next()));
    ASSERT_TRUE(Report(b, 2, other, cai, 99999, clock.Next()));

    const auto all = b.Player(0).TopScores(board, 0, 10);
    ASSERT_EQ(all.size(), 4u) << b.Player(0).LastError();
    EXPECT_EQ(all[0].Rank, 1);
    EXPECT_EQ(all[0].PlayerId, cai);
    EXPECT_EQ(all[0].DisplayName, "Cai");
    EXPECT_EQ(all[0].Score, 1200);
    EXPECT_EQ(all[1].PlayerId, ana) << "a tie: the earlier report first";
    EXPECT_EQ(all[1].DisplayName, "Ana");
    EXPECT_EQ(all[1].Rank, 2);
    EXPECT_EQ(all[2].PlayerId, bea);
    EXPECT_EQ(all[2].Rank, 2) << "equal scores share a rank";
    EXPECT_EQ(all[3].Rank, 4) << "the next rank counts everyone above";
    EXPECT_EQ(all[3].Score, 100);
    if (clock.given()) {
        EXPECT_EQ(all[0].ReportedMs, caiAt);
        EXPECT_EQ(all[1].ReportedMs, anaAt) << "the time of the best report, not of the last";
    }
    EXPECT_EQ(b.Player(3).TopScores(board, 0, 1).size(), 1u) << "at most the limit";
    const auto others = b.Player(3).TopScores(other, 0, 10);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].Score, 99999);
    EXPECT_TRUE(b.Player(3).TopScores(FreshBoardId(), 0, 10).empty());
}

inline void SpansCountOnlyTheReportsMadeInThem(ServicesStoreBackend& b) {
    // Wednesday 2027-01-06 12:00 UTC; its week began on Monday the 4th.
    constexpr std::int64_t kHour = 3'600'000;
    const std::int64_t wednesdayNoon = 1'799'236'800'000;
    const std::int64_t week = UtcSpanStartMs(wednesdayNoon, true), day = UtcSpanStartMs(wednesdayNoon, false);
    ASSERT_EQ(week, wednesdayNoon - 2 * 24 * kHour - 12 * kHour);
    ASSERT_EQ(day, wednesdayNoon - 12 * kHour);
    const std::string board = FreshBoardId();
    const std::string ana = Made(b, 0, "Ana"), bea = Made(b, 1, "Bea");
    ServicesStore& a = b.Player(0);
    ASSERT_TRUE(Report(b, 0, board, ana, 5000, week - 1));  // Sunday 23:59:59.999, last week
    ASSERT_TRUE(Report(b, 0, board, ana, 3000, week));      // Monday 00:00, this week
    ASSERT_TRUE(Report(b, 0, board, ana, 1000, day + kHour));
    ASSERT_TRUE(Report(b, 1, board, bea, 2000, day + 2 * kHour));

    auto scores = [&](std::int64_t since) {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const LeaderboardEntry& e : a.TopScores(board, since, 10)) out.emplace_back(e.PlayerId, e.Score);
        return out;
    };
    using Rows = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(scores(0), (Rows{{ana, 5000}, {bea, 2000}}));
    EXPECT_EQ(scores(week), (Rows{{ana, 3000}, {bea, 2000}}));
    EXPECT_EQ(scores(day), (Rows{{bea, 2000}, {ana, 1000}}));
    // A higher report supersedes the earlier ones in every span it is in.
    ASSERT_TRUE(Report(b, 0, board, ana, 6000, day + 3 * kHour));
    EXPECT_EQ(scores(0), (Rows{{ana, 6000}, {bea, 2000}}));
    EXPECT_EQ(scores(day), (Rows{{ana, 6000}, {bea, 2000}}));
    EXPECT_EQ(a.TopScores(board, day, 10)[0].ReportedMs, day + 3 * kHour);
}

inline void ThePlayersOwnRowComesWithTheRowsAroundIt(ServicesStoreBackend& b) {
    const std::string board = FreshBoardId();
    const std::int64_t scores[] = {600, 500, 500, 400, 300, 200};
    std::vector<std::string> ids;
    Clock clock(b);
    for (int i = 0; i < 6; ++i) {
        ids.push_back(Made(b, i, "P" + std::to_string(i)));
        ASSERT_TRUE(Report(b, i, board, ids.back(), scores[i], clock.Next()));
    }
    auto ranks = [](const LeaderboardNeighbourhood& n) {
        std::vector<std::pair<std::int32_t, std::int64_t>> out;
        for (const LeaderboardEntry& e : n.Rows) out.emplace_back(e.Rank, e.Score);
        return out;
    };
    using Ranks = std::vector<std::pair<std::int32_t, std::int64_t>>;
    const auto around = b.Player(3).ScoresAround(board, ids[3], 0, 1);
    ASSERT_TRUE(around.Me) << b.Player(3).LastError();
    EXPECT_EQ(around.Me->Rank, 4);
    EXPECT_EQ(around.Me->PlayerId, ids[3]);
    EXPECT_EQ(around.Me->DisplayName, "P3");
    EXPECT_EQ(ranks(around), (Ranks{{2, 500}, {4, 400}, {5, 300}}));
    EXPECT_EQ(around.Rows[0].PlayerId, ids[2]) << "the row just above, of the tie the later report";
    EXPECT_EQ(ranks(b.Player(0).ScoresAround(board, ids[0], 0, 2)), (Ranks{{1, 600}, {2, 500}, {2, 500}}));
    EXPECT_EQ(ranks(b.Player(5).ScoresAround(board, ids[5], 0, 0)), (Ranks{{6, 200}}));
    EXPECT_EQ(b.Player(2).ScoresAround(board, ids[2], 0, 25).Rows.size(), 6u);
    EXPECT_EQ(b.Player(2).ScoresAround(board, ids[2], 0, 1).Me->Rank, 2) << "a tie's later report shares the rank";
    const std::string none = Made(b, 6, "P6");
    EXPECT_EQ(b.Player(6).ScoresAround(board, none, 0, 5), LeaderboardNeighbourhood{}) << "no report: no row";
}

inline void RunsAreKeptWithTheirScoresAndShownAsTheyMayBe(ServicesStoreBackend& b) {
    const std::string board = FreshBoardId();
    const std::string ana = Made(b, 0, "Ana"), bea = Made(b, 1, "Bea");
    ServicesStore& a = b.Player(0);
    Clock clock(b);
    const std::vector<std::uint8_t> bytes = b.RunOf(0, 700);
    ASSERT_TRUE(a.ReportScore(board, ana, 700, clock.Next(), bytes)) << a.LastError();
    const auto mine = a.PlayerRuns(ana, board, 10);
    ASSERT_EQ(mine.size(), 1u) << a.LastError();
    const std::string runId = mine[0].RunId;
    EXPECT_FALSE(runId.empty());
    EXPECT_EQ(mine[0].Score, 700);
    EXPECT_TRUE(mine[0].Data.empty()) << "a listing comes without the bytes";
    bool failed = true;
    if (b.VerifiesRuns()) {
        EXPECT_EQ(mine[0].Status, RunStatus::Pending);
        EXPECT_TRUE(a.TopScores(board, 0, 10).empty()) << "a pending run's score does not rank";
        const auto own = a.ReadRun(runId, ana, &failed);
        ASSERT_TRUE(own) << "its owner sees a pending run";
        EXPECT_EQ(own->Data, bytes);
        EXPECT_FALSE(b.Player(1).ReadRun(runId, bea, &failed)) << "another player does not";
        EXPECT_FALSE(failed);
        EXPECT_FALSE(b.Player(1).ReadRun(runId, "", &failed)) << "nor does anyone";
        b.AcceptRuns();
    } else {
        EXPECT_EQ(mine[0].Status, RunStatus::Accepted) << "a store without verifiers accepts what it is told";
    }
    const auto rows = a.TopScores(board, 0, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].RunId, runId) << "a row names the run that earned it";
    const auto watched = b.Player(1).ReadRun(runId, "", &failed);
    ASSERT_TRUE(watched) << "anyone may watch an accepted run: " << b.Player(1).LastError();
    EXPECT_FALSE(failed);
    EXPECT_EQ(watched->Status, RunStatus::Accepted);
    EXPECT_EQ(watched->Data, bytes);
    EXPECT_EQ(watched->Score, 700);
    EXPECT_EQ(watched->PlayerId, ana);
    EXPECT_EQ(watched->DisplayName, "Ana");
    EXPECT_EQ(watched->LeaderboardId, board);
    EXPECT_FALSE(watched->FirstBadFrame);

    // A lower report later: listed first, its run kept, the board's row still the best one's.
    ASSERT_TRUE(Report(b, 0, board, ana, 300, clock.Next()));
    const auto both = a.PlayerRuns(ana, board, 10);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].Score, 300) << "newest first";
    EXPECT_EQ(both[1].RunId, runId);
    EXPECT_EQ(a.PlayerRuns(ana, board, 1).size(), 1u) << "at most the limit";
    EXPECT_EQ(a.PlayerRuns(ana, "", 10).size(), 2u) << "every board";
    EXPECT_TRUE(a.PlayerRuns(ana, FreshBoardId(), 10).empty());
    EXPECT_TRUE(b.Player(1).PlayerRuns(bea, board, 10).empty()) << "another player's runs are theirs";
    EXPECT_EQ(a.TopScores(board, 0, 10)[0].RunId, runId);
    EXPECT_FALSE(a.ReadRun("r0000000000000000000", ana, &failed)) << "no such run";
    EXPECT_FALSE(failed);
}

inline void EachDeviceHasASessionIdOfItsOwn(ServicesStoreBackend& b) {
    Made(b, 0, "Ana");
    Made(b, 1, "Bea");
    const std::string one = b.Player(0).SessionId(DeviceOf(0));
    ASSERT_EQ(one.size(), 16u) << b.Player(0).LastError();
    EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(b.Player(0).SessionId(DeviceOf(0)), one) << "the same session, the same id";
    EXPECT_NE(b.Player(1).SessionId(DeviceOf(1)), one);
}

inline SavedGameCommit CaseCommit(std::string_view name, std::int64_t base, std::string_view data,
                                  std::int64_t playedMs) {
    SavedGameCommit c;
    c.Name = std::string(name);
    c.BaseVersion = base;
    c.Data = CaseBytes(data);
    c.PlayedMs = playedMs;
    c.ModifiedMs = 1'700'000'000'000 + base;
    return c;
}

inline void CommitsMakeVersionsThatKeepWhatTheyDoNotChange(ServicesStoreBackend& b) {
    ServicesStore& s = b.Player(0);
    const std::string me = Made(b, 0, "Ana");
    bool failed = true;
    EXPECT_FALSE(s.CurrentSavedGame(me, "SAVE", &failed)) << "never committed";
    EXPECT_FALSE(failed) << s.LastError();
    EXPECT_FALSE(s.PreviousSavedGame(me, "SAVE"));
    EXPECT_TRUE(s.SavedGames(me).empty());

    SavedGameCommit first = CaseCommit("SAVE", 0, "v1", 60'000);
    first.Cover = CaseBytes("png");
    first.Description = "first";
    const auto one = s.Commit(me, first);
    ASSERT_TRUE(one) << s.LastError();
    EXPECT_FALSE(one->Conflict);
    EXPECT_TRUE(one->Won);
    EXPECT_EQ(one->Current.Version, 1);
    EXPECT_EQ(one->Current.BaseVersion, 0);
    EXPECT_EQ(one->Current.Name, "SAVE");
    EXPECT_EQ(one->Current.ModifiedMs, first.ModifiedMs);
    EXPECT_FALSE(s.PreviousSavedGame(me, "SAVE")) << "nothing replaced yet";

    // A commit that changes only the data keeps the cover, description and played time of its base.
    SavedGameCommit dataOnly = CaseCommit("SAVE", 1, "v2", 0);
    dataOnly.PlayedMs.reset();
    const auto two = s.Commit(me, dataOnly);
    ASSERT_TRUE(two) << s.LastError();
    EXPECT_EQ(two->Current.Version, 2);
    EXPECT_EQ(two->Current.Cover, CaseBytes("png"));
    EXPECT_EQ(two->Current.Description, "first");
    EXPECT_EQ(two->Current.PlayedMs, 60'000);
    const auto current = s.CurrentSavedGame(me, "SAVE", &failed);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Data, CaseBytes("v2"));
    EXPECT_EQ(current->Version, 2);
    EXPECT_EQ(current->BaseVersion, 1);
    const auto previous = s.PreviousSavedGame(me, "SAVE");
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->Data, CaseBytes("v1")) << "the replaced version is kept beside it";
    EXPECT_EQ(previous->Version, 1);

    // Binary data, every byte value, survives the trip.
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    SavedGameCommit binary = CaseCommit("OTHER", 0, "", 5);
    binary.Data = bytes;
    ASSERT_TRUE(s.Commit(me, binary));
    const auto all = s.SavedGames(me);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Name, "OTHER") << "by name";
    EXPECT_EQ(all[0].Data, bytes);
    EXPECT_EQ(all[1].Name, "SAVE");
    EXPECT_EQ(all[1].Version, 2) << "each one's current version";
    EXPECT_TRUE(b.Player(1).SavedGames(Made(b, 1, "Bea")).empty()) << "another account has none";
}

inline void AConflictIsSettledByTheStrategyAndTheLoserKept(ServicesStoreBackend& b) {
    ServicesStore& s = b.Player(0);
    const std::string me = Made(b, 0, "Ana");
    bool failed = false;
    ASSERT_TRUE(s.Commit(me, CaseCommit("SAVE", 0, "v1", 100'000)));
    // Two devices opened version 1: the second commit's longer game wins, the first is kept beside it.
    ASSERT_TRUE(s.Commit(me, CaseCommit("SAVE", 1, "v2 short", 150'000)));
    const auto longer = s.Commit(me, CaseCommit("SAVE", 1, "v3 long", 400'000));
    ASSERT_TRUE(longer) << s.LastError();
    EXPECT_TRUE(longer->Conflict);
    EXPECT_TRUE(longer->Won);
    EXPECT_EQ(longer->Current.Version, 3);
    EXPECT_EQ(s.CurrentSavedGame(me, "SAVE", &failed)->Data, CaseBytes("v3 long"));
    EXPECT_EQ(s.PreviousSavedGame(me, "SAVE")->Data, CaseBytes("v2 short"));

    // A conflicting commit with less played time loses and is what is kept as the previous version.
    const auto shorter = s.Commit(me, CaseCommit("SAVE", 2, "v4 shorter", 200'000));
    ASSERT_TRUE(shorter);
    EXPECT_TRUE(shorter->Conflict);
    EXPECT_FALSE(shorter->Won);
    EXPECT_EQ(shorter->Current.Data, CaseBytes("v3 long"));
    EXPECT_EQ(shorter->Current.Version, 3);
    const auto kept = s.PreviousSavedGame(me, "SAVE");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Data, CaseBytes("v4 shorter"));
    EXPECT_EQ(kept->Version, 4) << "versions count every commit";
    EXPECT_EQ(kept->BaseVersion, 2);

    // An equal played time goes to the newer commit.
    const auto tie = s.Commit(me, CaseCommit("SAVE", 1, "v5 tie", 400'000));
    ASSERT_TRUE(tie);
    EXPECT_TRUE(tie->Won);
    EXPECT_EQ(tie->Current.Version, 5);

    SavedGameCommit original = CaseCommit("SAVE", 1, "v6 original", 999'999);
    original.Strategy = ConflictResolutionStrategy::UseOriginal;
    const auto kept6 = s.Commit(me, original);
    ASSERT_TRUE(kept6);
    EXPECT_TRUE(kept6->Conflict);
    EXPECT_FALSE(kept6->Won) << "UseOriginal keeps what is stored";
    EXPECT_EQ(kept6->Current.Version, 5);

    SavedGameCommit recent = CaseCommit("SAVE", 1, "v7 recent", 1);
    recent.Strategy = ConflictResolutionStrategy::UseMostRecentlySaved;
    const auto newest = s.Commit(me, recent);
    ASSERT_TRUE(newest);
    EXPECT_TRUE(newest->Won);
    EXPECT_EQ(s.CurrentSavedGame(me, "SAVE", &failed)->Data, CaseBytes("v7 recent"));
    EXPECT_EQ(s.PreviousSavedGame(me, "SAVE")->Version, 5);
    EXPECT_EQ(s.SavedGames(me).size(), 1u);
}

struct Case {
    const char* name;
    void (*run)(ServicesStoreBackend&);
    /// The case hands the store times of its own choosing.
    bool needsGivenTimes = false;
};

inline const std::vector<Case>& All() {
    static const std::vector<Case> all = {
        {"AnAccountIsMadeOnceAndKeepsItsFirstName", AccountIsMadeOnceAndKeepsItsFirstName},
        {"EachDeviceKeepsItsOwnPromptState", EachDeviceKeepsItsOwnPromptState},
        {"AnAchievementUnlocksOnceWithItsTime", AnAchievementUnlocksOnceWithItsTime},
        {"StepsAddUpToTheTotalAndUnlockOnce", StepsAddUpToTheTotalAndUnlockOnce},
        {"TheLeaderboardRanksEachPlayersBestAndTiesShareARank", TheLeaderboardRanksEachPlayersBestAndTiesShareARank},
        {"SpansCountOnlyTheReportsMadeInThem", SpansCountOnlyTheReportsMadeInThem, true},
        {"ThePlayersOwnRowComesWithTheRowsAroundIt", ThePlayersOwnRowComesWithTheRowsAroundIt},
        {"RunsAreKeptWithTheirScoresAndShownAsTheyMayBe", RunsAreKeptWithTheirScoresAndShownAsTheyMayBe},
        {"EachDeviceHasASessionIdOfItsOwn", EachDeviceHasASessionIdOfItsOwn},
        {"CommitsMakeVersionsThatKeepWhatTheyDoNotChange", CommitsMakeVersionsThatKeepWhatTheyDoNotChange},
        {"AConflictIsSettledByTheStrategyAndTheLoserKept", AConflictIsSettledByTheStrategyAndTheLoserKept},
    };
    return all;
}

class CaseTest : public ::testing::Test {
public:
    CaseTest(ServicesStoreBackendFactory factory, Case c) : _factory(std::move(factory)), _case(c) {}
    void TestBody() override {
        const std::unique_ptr<ServicesStoreBackend> backend = _factory();
        ASSERT_TRUE(backend) << "the backend cannot be made";
        if (_case.needsGivenTimes && !backend->KeepsGivenTimes()) GTEST_SKIP() << "the backend stamps its own times";
        _case.run(*backend);
    }

private:
    ServicesStoreBackendFactory _factory;
    Case _case;
};

}  // namespace cases

/// Registers every case as a test `suite.CaseName` run on a backend from `factory`. Call it before
/// the tests run (from a namespace-scope initialiser); returns true so that it can initialise one.
inline bool RegisterServicesStoreCases(const char* suite, ServicesStoreBackendFactory factory,
                                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    for (const cases::Case& c : cases::All())
        ::testing::RegisterTest(suite, c.name, nullptr, nullptr, file, line,
                                [factory, c]() -> ::testing::Test* { return new cases::CaseTest(factory, c); });
    return true;
}

}  // namespace zo::test

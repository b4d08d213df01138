#pragma once
/// The leaderboards' rank index: each leaderboard's bests per span as Redis sorted sets, so that a
/// rank and the rows around it cost O(log n) instead of a scan of every player's reports.
///
/// PostgreSQL stays the record of truth. A kept report is written to the index after its
/// transaction commits (Apply); a report whose write was lost (a node killed in between, Redis
/// away for a moment) is applied by the catch-up of every node (RankIndexKeeper), and an index
/// found empty (Redis restarted or flushed) is rebuilt from PostgreSQL. While a leaderboard is not
/// built, its reads answer nothing and the callers read PostgreSQL.
///
/// Keys, per leaderboard B: "zo:lb:B:all", "zo:lb:B:week:START", "zo:lb:B:day:START" (the sorted
/// sets: member "RRRRRRRRRRRR:ACCOUNT" with RRRR... the report time's distance from the end of
/// time in hex, so that equal scores list the earlier report first), the same names with ":who"
/// (account to member), and "zo:lb:B:built" once it was built. Week and day keys expire after
/// their span.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/time_util.h"

struct redisContext;

namespace zo::server {

/// One row of the index: the account, its best in the span and when it was reported, ranked.
struct IndexRow {
    std::int32_t rank = 0;
    std::int64_t accountId = 0;
    std::int64_t score = 0;
    std::int64_t reportedMs = 0;
};

struct IndexAround {
    /// Empty when the account has no report in the span.
    std::vector<IndexRow> rows;
    std::optional<std::size_t> me;
};

class RankIndex {
public:
    struct Options {
        /// redis://[:PASSWORD@]HOST:PORT[/DB]
        std::string url;
        std::chrono::milliseconds timeout{300};
        std::int32_t connections = 8;
    };
    /// Nothing (with `error`) when the URL is not one.
    static std::unique_ptr<RankIndex> Make(Options options, std::string* error);
    ~RankIndex();
    RankIndex(const RankIndex&) = delete;
    RankIndex& operator=(const RankIndex&) = delete;

    /// Writes a kept report into the spans that hold it (now: the clock of the spans). False when
    /// Redis failed; the catch-up applies it later.
    bool Apply(std::string_view board, std::int64_t accountId, std::int64_t score, std::int64_t reportedMs,
               std::int64_t nowMs);
    /// The top rows of a span; nothing when the board is not built or Redis failed.
    std::optional<std::vector<IndexRow>> Top(std::string_view board, Span span, std::int64_t nowMs, std::int32_t limit);
    /// The account's row and up to `radius` on either side; nothing as for Top.
    std::optional<IndexAround> Around(std::string_view board, Span span, std::int64_t nowMs, std::int64_t accountId,
                                      std::int32_t radius);

    // ---- For the keeper ----
    /// Whether the board's index is whole (false also when Redis cannot be asked).
    bool IsBuilt(std::string_view board);
    /// Takes the board's rebuild for a while (one node rebuilds at a time); false when another has it.
    bool TryLockRebuild(std::string_view board);
    /// One report of a rebuild or a catch-up; many at a time.
    struct Report {
        std::string board;
        std::int64_t accountId = 0;
        std::int64_t score = 0;
        std::int64_t reportedMs = 0;
    };
    /// Applies reports as Apply does, pipelined. False when Redis failed.
    bool ApplyMany(const std::vector<Report>& reports, std::int64_t nowMs);
    /// Empties the board's keys for a rebuild.
    bool Clear(std::string_view board);
    bool MarkBuilt(std::string_view board);
    /// The report number every node has applied up to (0 when unknown), and its raise.
    std::int64_t AppliedSeq();
    bool RaiseAppliedSeq(std::int64_t seq);
    bool Reachable();
    /// Holds the keeper's lease for `holder` (a node's own name) for 3 s: one node catches up at a
    /// time. True when `holder` holds it now.
    bool HoldKeeperLease(const std::string& holder);

private:
    explicit RankIndex(Options options);
    struct Lease;
    Lease Acquire_();
    void Release_(redisContext* context, bool broken);
    redisContext* Connect_();

    Options _options;
    std::string _host;
    int _port = 6379;
    std::string _password;
    int _db = 0;
    std::mutex _mutex;
    std::vector<redisContext*> _idle;
};

/// The keys of one board's span that holds `nowMs`, and how long they live (0: for ever).
struct SpanKeys {
    std::string set;
    std::string who;
    std::int64_t ttlMs = 0;
};
SpanKeys KeysOf(std::string_view board, Span span, std::int64_t nowMs);

}  // namespace zo::server

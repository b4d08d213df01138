/*
 * Turns leaderboard reads and writes into Redis commands and Lua scripts over a pool of blocking
 * connections. Writes meet in ApplyMany, which queues one script call per report and span, then
 * reads the replies; Top and Around check the built mark, run a script and decode its answer with
 * RowsOf. Each operation borrows a connection as a Lease, whose destructor pools it again or frees
 * it. Threads share the idle list under _mutex. A rebuild goes TryLockRebuild, Clear, ApplyMany,
 * MarkBuilt, in that order.
 */
#include "server/rank_index.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <cstdio>
#include <utility>

namespace zo::server {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
/// The end of time for the members' order: every report time is below it (year 10889).
constexpr std::int64_t kEndOfTimeMs = 0xFFFF'FFFF'FFFFLL;
/// How long one node holds a board's rebuild before another may take it.
constexpr std::int64_t kRebuildLockMs = 120'000;

// Keeps the account's best (the higher score; for an equal score, the later report, which is the
// one PostgreSQL keeps) and its member in the account map. KEYS: set, who. ARGV: account, score,
// member, reported ms, ttl ms.
constexpr const char* kApplyScript = R"lua(
local old = redis.call('HGET', KEYS[2], ARGV[1])
if old then
  local s = tonumber(redis.call('ZSCORE', KEYS[1], old))
  if s then
    local new = tonumber(ARGV[2])
    if s > new then return 0 end
    if s == new and old == ARGV[3] then return 0 end
    if s == new and tonumber(string.sub(old, 1, 12), 16) <= tonumber(string.sub(ARGV[3], 1, 12), 16) then return 0 end
  end
  redis.call('ZREM', KEYS[1], old)
end
redis.call('ZADD', KEYS[1], ARGV[2], ARGV[3])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
if tonumber(ARGV[5]) > 0 then
  redis.call('PEXPIRE', KEYS[1], ARGV[5])
  redis.call('PEXPIRE', KEYS[2], ARGV[5])
end
return 1
)lua";

// The rows around an account: {first index, rows strictly above the first row, members and
// scores}. KEYS: set, who. ARGV: account, radius.
constexpr const char* kAroundScript = R"lua(
local m = redis.call('HGET', KEYS[2], ARGV[1])
if not m then return {} end
local idx = redis.call('ZREVRANK', KEYS[1], m)
if not idx then return {} end
local r = tonumber(ARGV[2])
local from = idx - r
if from < 0 then from = 0 end
local rows = redis.call('ZREVRANGE', KEYS[1], from, idx + r, 'WITHSCORES')
local above = redis.call('ZCOUNT', KEYS[1], '(' .. rows[2], '+inf')
return {from, above, rows}
)lua";

// The top rows: {0, 0, members and scores}. KEYS: set. ARGV: limit.
constexpr const char* kTopScript = R"lua(
local rows = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
return {0, 0, rows}
)lua";

// Raises the shared applied report number, never lowers it. KEYS: the number. ARGV: seq.
constexpr const char* kRaiseScript = R"lua(
local now = tonumber(redis.call('GET', KEYS[1]) or '0')
if tonumber(ARGV[1]) > now then redis.call('SET', KEYS[1], ARGV[1]) end
return 1
)lua";

// One number for all boards. Its name has no colon after lb, so the pattern that Clear builds for
// a board does not match it.
constexpr const char* kAppliedKey = "zo:lb-applied-seq";

// Takes or keeps the keeper's lease. KEYS: the lease. ARGV: holder, ms.
constexpr const char* kLeaseScript = R"lua(
local now = redis.call('GET', KEYS[1])
if now == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 end
if not now then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end
return 0
)lua";

// Redis orders equal scores by the member's bytes, so the distance is padded to 12 hex digits to
// make byte order and number order agree. Account 42 at 1000 ms becomes fffffffffc17:42; at 2000
// ms it begins with fffffffff82f, which is smaller and so comes later in the descending reads.
// reportedMs must lie between 0 and kEndOfTimeMs, or the digits outgrow the 12 places.
std::string Member(std::int64_t accountId, std::int64_t reportedMs) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%012llx:%lld", static_cast<unsigned long long>(kEndOfTimeMs - reportedMs),
                  static_cast<long long>(accountId));
    return buffer;
}

// Undoes Member: 14 characters are the least that hold 12 digits, the colon and one digit of
// account. The outputs are written only once both numbers have parsed.
bool ParseMember(std::string_view member, std::int64_t* accountId, std::int64_t* reportedMs) {
    if (member.size() < 14 || member[12] != ':') return false;
    unsigned long long distance = 0;
    if (std::from_chars(member.data(), member.data() + 12, distance, 16).ec != std::errc{}) return false;
    long long account = 0;
    if (std::from_chars(member.data() + 13, member.data() + member.size(), account).ec != std::errc{}) return false;
    *reportedMs = kEndOfTimeMs - static_cast<std::int64_t>(distance);
    *accountId = account;
    return true;
}

bool ParseInt(std::string_view text, std::int64_t* value) {
    // Scores are whole numbers; Redis writes them without a fraction.
    long long v = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc{}) return false;
    *value = v;
    return true;
}

// freeReplyObject also frees the nested elements, so the str and element pointers taken from a
// reply are good only while its Reply lives.
struct ReplyDeleter {
    void operator()(redisReply* r) const {
        if (r) freeReplyObject(r);
    }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

Reply Command(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    return Reply(
        static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data())));
}

/// Rows from the {from, above, [member, score, ...]} answer of the around and top scripts.
std::optional<std::vector<IndexRow>> RowsOf(const redisReply* r) {
    std::vector<IndexRow> rows;
    if (r->type != REDIS_REPLY_ARRAY) return std::nullopt;
    // The around script answers an empty array for an account that is not in the set: a good
    // answer without rows, while nullopt means an unreadable one.
    if (r->elements == 0) return rows;
    if (r->elements != 3 || r->element[2]->type != REDIS_REPLY_ARRAY) return std::nullopt;
    const std::int64_t from = r->element[0]->integer;
    const std::int64_t above = r->element[1]->integer;
    const redisReply* list = r->element[2];
    std::int64_t previous = -1;
    std::int32_t rank = 0;
    // The list alternates member and score, so i / 2 is the row's offset from the first. With from
    // 3, above 2 and scores 90, 90, 80 the first row gets rank 3, the second shares it, and the
    // third, at i = 4, gets 3 + 2 + 1 = 6.
    for (std::size_t i = 0; i + 1 < list->elements; i += 2) {
        IndexRow row;
        std::int64_t score = 0;
        if (!ParseMember({list->element[i]->str, list->element[i]->len}, &row.accountId, &row.reportedMs) ||
            !ParseInt({list->element[i + 1]->str, list->element[i + 1]->len}, &score))
            return std::nullopt;
        row.score = score;
        // Equal scores share a rank: one more than the rows with a higher score.
        if (i == 0)
            rank = static_cast<std::int32_t>(above + 1);
        else if (score != previous)
            rank = static_cast<std::int32_t>(from + static_cast<std::int64_t>(i / 2) + 1);
        row.rank = rank;
        previous = score;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

SpanKeys KeysOf(std::string_view board, Span span, std::int64_t nowMs) {
    std::string base = "zo:lb:" + std::string(board);
    SpanKeys keys;
    switch (span) {
        case Span::All:
            keys.set = base + ":all";
            break;
        case Span::Week:
            keys.set = base + ":week:" + std::to_string(SpanStartMs(Span::Week, nowMs));
            // Counted from the span's start, so each write sets the same moment of expiry, one day
            // after the week ends. Written 3 days into the week, the key has 5 days left.
            keys.ttlMs = SpanStartMs(Span::Week, nowMs) + 8 * kDayMs - nowMs;
            break;
        case Span::Day:
            keys.set = base + ":day:" + std::to_string(SpanStartMs(Span::Day, nowMs));
            keys.ttlMs = SpanStartMs(Span::Day, nowMs) + 2 * kDayMs - nowMs;
            break;
    }
    keys.who = keys.set + ":who";
    return keys;
}

// Owns one connection for the length of a call. It can be moved but not copied, and a move empties
// the source, so the connection is given back exactly once.
struct RankIndex::Lease {
    RankIndex* index = nullptr;
    redisContext* context = nullptr;
    bool broken = false;
    Lease() = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease(Lease&& o) noexcept : index(o.index), context(std::exchange(o.context, nullptr)), broken(o.broken) {}
    ~Lease() {
        if (context) index->Release_(context, broken);
    }
    /// Runs a command; nothing (and the connection dropped) on a failure of the connection.
    Reply Run(const std::vector<std::string>& args) {
        Reply r = Command(context, args);
        if (!r || context->err) broken = true;
        // Redis refused the command but the connection still works, so it is not marked broken and
        // may be pooled. Callers see null for both kinds of failure.
        if (r && r->type == REDIS_REPLY_ERROR) return nullptr;
        return r;
    }
};

// Cuts the URL down piece by piece until the host is left: after the scheme, :pw@cache:6380/2
// gives password pw, database 2, port 6380 and host cache. Nothing connects here.
std::unique_ptr<RankIndex> RankIndex::Make(Options options, std::string* error) {
    std::unique_ptr<RankIndex> index(new RankIndex(std::move(options)));
    std::string_view rest = index->_options.url;
    if (rest.rfind("redis://", 0) != 0) {
        *error = "the rank index URL must begin with redis://";
        return nullptr;
    }
    rest.remove_prefix(8);
    // The last @ ends the credentials, so a password may contain one; cutting them off first also
    // keeps a slash or colon in the password away from the searches below.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view auth = rest.substr(0, at);
        if (const auto colon = auth.find(':'); colon != std::string_view::npos) auth.remove_prefix(colon + 1);
        index->_password = std::string(auth);
        rest.remove_prefix(at + 1);
    }
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        if (!db.empty() && std::from_chars(db.data(), db.data() + db.size(), index->_db).ec != std::errc{}) {
            *error = "the rank index URL's database is not a number";
            return nullptr;
        }
        rest = rest.substr(0, slash);
    }
    const auto colon = rest.rfind(':');
    index->_host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        if (std::from_chars(port.data(), port.data() + port.size(), index->_port).ec != std::errc{} ||
            index->_port <= 0 || index->_port > 65535) {
            *error = "the rank index URL's port is not a port";
            return nullptr;
        }
    }
    if (index->_host.empty()) {
        *error = "the rank index URL names no host";
        return nullptr;
    }
    return index;
}

RankIndex::RankIndex(Options options) : _options(std::move(options)) {}

// Frees only the idle connections. Calls must have ended before, as a Lease still out would return
// its connection to a destroyed index.
RankIndex::~RankIndex() {
    for (redisContext* c : _idle) redisFree(c);
}

redisContext* RankIndex::Connect_() {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(_options.timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((_options.timeout.count() % 1000) * 1000);
    redisContext* c = redisConnectWithTimeout(_host.c_str(), _port, tv);
    if (!c) return nullptr;
    if (c->err || redisSetTimeout(c, tv) != REDIS_OK) {
        redisFree(c);
        return nullptr;
    }
    auto ok = [&](const std::vector<std::string>& args) {
        Reply r = Command(c, args);
        return r && r->type != REDIS_REPLY_ERROR && !c->err;
    };
    // AUTH goes first, because a server that demands a password refuses SELECT before it. A
    // connection that fails either step is not handed out.
    if ((!_password.empty() && !ok({"AUTH", _password})) || (_db != 0 && !ok({"SELECT", std::to_string(_db)}))) {
        redisFree(c);
        return nullptr;
    }
    return c;
}

RankIndex::Lease RankIndex::Acquire_() {
    Lease lease;
    lease.index = this;
    {
        std::lock_guard lock(_mutex);
        if (!_idle.empty()) {
            lease.context = _idle.back();
            _idle.pop_back();
            return lease;
        }
    }
    lease.context = Connect_();
    return lease;
}

void RankIndex::Release_(redisContext* context, bool broken) {
    std::lock_guard lock(_mutex);
    if (broken || static_cast<std::int32_t>(_idle.size()) >= _options.connections) {
        redisFree(context);
        return;
    }
    _idle.push_back(context);
}

bool RankIndex::Apply(std::string_view board, std::int64_t accountId, std::int64_t score, std::int64_t reportedMs,
                      std::int64_t nowMs) {
    return ApplyMany({{std::string(board), accountId, score, reportedMs}}, nowMs);
}

// Queues the commands first and reads the replies after, which saves a round trip per script call.
// On failure some may already have taken effect; sending those again changes nothing, as the
// script leaves an equal or better entry alone.
bool RankIndex::ApplyMany(const std::vector<Report>& reports, std::int64_t nowMs) {
    if (reports.empty()) return true;
    Lease lease = Acquire_();
    if (!lease.context) return false;
    // Counts commands rather than reports: a report made yesterday but in this week sends two, for
    // All and Week.
    std::size_t sent = 0;
    for (const Report& report : reports) {
        const std::string member = Member(report.accountId, report.reportedMs);
        for (const Span span : {Span::All, Span::Week, Span::Day}) {
            // A report older than the span's start is not in that span.
            if (report.reportedMs < SpanStartMs(span, nowMs)) continue;
            const SpanKeys keys = KeysOf(report.board, span, nowMs);
            const std::vector<std::string> args = {"EVAL",
                                                   kApplyScript,
                                                   "2",
                                                   keys.set,
                                                   keys.who,
                                                   std::to_string(report.accountId),
                                                   std::to_string(report.score),
                                                   member,
                                                   std::to_string(report.reportedMs),
                                                   std::to_string(keys.ttlMs)};
            std::vector<const char*> argv;
            std::vector<size_t> lengths;
            for (const std::string& a : args) {
                argv.push_back(a.data());
                lengths.push_back(a.size());
            }
            if (redisAppendCommandArgv(lease.context, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
                REDIS_OK) {
                lease.broken = true;
                return false;
            }
            ++sent;
        }
    }
    bool ok = true;
    for (std::size_t i = 0; i < sent; ++i) {
        void* raw = nullptr;
        if (redisGetReply(lease.context, &raw) != REDIS_OK) {
            lease.broken = true;
            return false;
        }
        Reply r(static_cast<redisReply*>(raw));
        // An error reply does not end the loop: a reply left unread would answer the next user's
        // command.
        if (!r || r->type == REDIS_REPLY_ERROR) ok = false;
    }
    return ok;
}

// limit has to be at least 1: the script reads up to index limit - 1, and Redis takes -1 as the
// last row.
std::optional<std::vector<IndexRow>> RankIndex::Top(std::string_view board, Span span, std::int64_t nowMs,
                                                    std::int32_t limit) {
    if (!IsBuilt(board)) return std::nullopt;
    Lease lease = Acquire_();
    if (!lease.context) return std::nullopt;
    const SpanKeys keys = KeysOf(board, span, nowMs);
    Reply r = lease.Run({"EVAL", kTopScript, "1", keys.set, std::to_string(limit)});
    if (!r) return std::nullopt;
    return RowsOf(r.get());
}

// For an account at index 5 and radius 2 the script reads rows 3 to 7; at index 1 it starts at 0
// and reads rows 0 to 3.
std::optional<IndexAround> RankIndex::Around(std::string_view board, Span span, std::int64_t nowMs,
                                             std::int64_t accountId, std::int32_t radius) {
    if (!IsBuilt(board)) return std::nullopt;
    Lease lease = Acquire_();
    if (!lease.context) return std::nullopt;
    const SpanKeys keys = KeysOf(board, span, nowMs);
    Reply r =
        lease.Run({"EVAL", kAroundScript, "2", keys.set, keys.who, std::to_string(accountId), std::to_string(radius)});
    if (!r) return std::nullopt;
    std::optional<std::vector<IndexRow>> rows = RowsOf(r.get());
    if (!rows) return std::nullopt;
    IndexAround around;
    around.rows = std::move(*rows);
    for (std::size_t i = 0; i < around.rows.size(); ++i)
        if (around.rows[i].accountId == accountId) around.me = i;
    // Keeps rows and me together: both are set or both are empty.
    if (!around.me) around.rows.clear();
    return around;
}

bool RankIndex::IsBuilt(std::string_view board) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    Reply r = lease.Run({"EXISTS", "zo:lb:" + std::string(board) + ":built"});
    return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

// NX lets only the first caller set the key; the others get a nil reply instead of a status. PX
// ends the lock if its node dies.
bool RankIndex::TryLockRebuild(std::string_view board) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    Reply r = lease.Run(
        {"SET", "zo:lb:" + std::string(board) + ":rebuilding", "1", "NX", "PX", std::to_string(kRebuildLockMs)});
    return r && r->type == REDIS_REPLY_STATUS;
}

// The built mark matches the pattern and goes too, so reads turn to PostgreSQL until MarkBuilt.
bool RankIndex::Clear(std::string_view board) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    const std::string pattern = "zo:lb:" + std::string(board) + ":*";
    std::string cursor = "0";
    // SCAN begins and ends at cursor 0 and may return an empty page in between, so only the cursor
    // ends the loop, not the number of keys.
    do {
        Reply r = lease.Run({"SCAN", cursor, "MATCH", pattern, "COUNT", "1000"});
        if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 2) return false;
        cursor = std::string(r->element[0]->str, r->element[0]->len);
        const redisReply* keys = r->element[1];
        for (std::size_t i = 0; i < keys->elements; ++i) {
            const std::string key(keys->element[i]->str, keys->element[i]->len);
            // This is the caller's own lock: without it a second node could start the same
            // rebuild.
            if (key.ends_with(":rebuilding")) continue;
            if (!lease.Run({"UNLINK", key})) return false;
        }
    } while (cursor != "0");
    return true;
}

// The order matters: with the lock gone first, another node could find the board neither built nor
// locked and clear it again.
bool RankIndex::MarkBuilt(std::string_view board) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    const std::string base = "zo:lb:" + std::string(board);
    return lease.Run({"SET", base + ":built", "1"}) && lease.Run({"DEL", base + ":rebuilding"});
}

// A missing number and a failure both give 0, so the caller rereads old reports rather than
// skipping some.
std::int64_t RankIndex::AppliedSeq() {
    Lease lease = Acquire_();
    if (!lease.context) return 0;
    Reply r = lease.Run({"GET", kAppliedKey});
    std::int64_t seq = 0;
    if (r && r->type == REDIS_REPLY_STRING) ParseInt({r->str, r->len}, &seq);
    return seq;
}

bool RankIndex::RaiseAppliedSeq(std::int64_t seq) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    return static_cast<bool>(lease.Run({"EVAL", kRaiseScript, "1", kAppliedKey, std::to_string(seq)}));
}

// The script tests and sets in one step, so two nodes cannot both take a free lease. The holder
// must ask again within 3000 ms to keep it.
bool RankIndex::HoldKeeperLease(const std::string& holder) {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    Reply r = lease.Run({"EVAL", kLeaseScript, "1", "zo:lb-keeper", holder, "3000"});
    return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}

bool RankIndex::Reachable() {
    Lease lease = Acquire_();
    if (!lease.context) return false;
    Reply r = lease.Run({"PING"});
    return r && r->type == REDIS_REPLY_STATUS;
}

}  // namespace zo::server

#pragma once
/// Keeps the rank index in step with PostgreSQL, on a thread of every node: a board whose index is
/// not built (Redis restarted or flushed) is rebuilt from its reports by one node at a time, and
/// every second the reports made since the last look are applied again, so that a report whose
/// own write to the index was lost (its node killed after the commit, Redis away for a moment)
/// reaches the index within a few seconds. Applying a report twice changes nothing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/db.h"
#include "server/rank_index.h"

namespace zo::server {

class RankIndexKeeper {
public:
    RankIndexKeeper(DbPool& db, RankIndex& index);
    ~RankIndexKeeper();
    RankIndexKeeper(const RankIndexKeeper&) = delete;
    RankIndexKeeper& operator=(const RankIndexKeeper&) = delete;

    /// One round: rebuilds what is not built, then catches up. Called by the thread; tests call it
    /// to keep step by hand.
    void KeepStep();
    /// Rebuilds one board from PostgreSQL (the caller holds its rebuild lock); false on a failure.
    bool Rebuild(const std::string& board);

private:
    void Run_();
    void CatchUp_();

    DbPool& _db;
    RankIndex& _index;
    /// Reports up to this number are applied; the head seen at the previous round, which the next
    /// round reads from again (a report may commit a little after a later-numbered one).
    std::int64_t _cursor = -1;
    std::int64_t _previousHead = 0;
    /// This node's name for the keeper's lease.
    std::string _holder;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace zo::server

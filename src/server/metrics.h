#pragma once
/// The server's counters for /metrics, in Prometheus' text format: requests by route and status,
/// their latency as histograms by route, and the database pool's use.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "server/db.h"

namespace zo::server {

class Metrics {
public:
    /// One request done: its route's name (a fixed name, never the path), status and duration.
    void Record(const std::string& route, int status, double seconds);
    void CountRateLimited(const char* scope);
    void CountShed();
    /// Everything, with the pool's figures, as Prometheus text.
    std::string Render(const DbPoolStats& pool) const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1.0,  2.5,   5.0};
    struct Histogram {
        std::array<std::int64_t, kBuckets.size()> counts{};
        std::int64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex _mutex;
    std::map<std::pair<std::string, int>, std::int64_t> _requests;
    std::map<std::string, Histogram> _latency;
    std::map<std::string, std::int64_t> _rateLimited;
    std::int64_t _shed = 0;
};

}  // namespace zo::server

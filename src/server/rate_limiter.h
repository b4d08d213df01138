#pragma once
/// Token buckets by key (a client address, an account): each key may spend `burst` at once and
/// gets `perSecond` back every second. The buckets live in this process: each node of a cluster
/// limits on its own, so a client that reaches N nodes gets up to N times the rate.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zo::server {

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t maxKeys = 100'000);

    /// Takes one token; 0 when it was there, else the whole seconds until one is (for Retry-After).
    std::int32_t Take(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    void Prune_(std::chrono::steady_clock::time_point now);

    double _perSecond;
    double _burst;
    std::size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace zo::server

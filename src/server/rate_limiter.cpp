/*
 * Limits calls per key with token buckets. Take adds the tokens earned since the key's last call,
 * then spends one or answers how many seconds to wait. _mutex is held while the buckets are used,
 * and a new key that finds the map full first has Prune_ make room.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace zo::server {

// A burst below 1 could never hold a whole token.
RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxKeys)
    : _perSecond(perSecond), _burst(std::max(burst, 1.0)), _maxKeys(maxKeys) {}

std::int32_t RateLimiter::Take(const std::string& key) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(_mutex);
    auto found = _buckets.find(key);
    if (found == _buckets.end()) {
        if (_buckets.size() >= _maxKeys) Prune_(now);
        found = _buckets.emplace(key, Bucket{_burst, now}).first;
    }
    Bucket& b = found->second;
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(_burst, b.tokens + elapsed * _perSecond);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // At 0.5 tokens a second with 0.25 left, 0.75 / 0.5 = 1.5 rounds up to 2 s. The least is 1,
    // since 0 means allowed; _perSecond must be above zero.
    return static_cast<std::int32_t>(std::max(1.0, std::ceil((1.0 - b.tokens) / _perSecond)));
}

void RateLimiter::Prune_(std::chrono::steady_clock::time_point now) {
    // Buckets that have refilled are the same as no bucket.
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
        if (it->second.tokens + elapsed * _perSecond >= _burst)
            it = _buckets.erase(it);
        else
            ++it;
    }
    // Still full of busy keys: the oldest half goes (they are limited anew from full).
    if (_buckets.size() >= _maxKeys) {
        std::size_t n = 0;
        for (auto it = _buckets.begin(); it != _buckets.end() && n < _maxKeys / 2; ++n) it = _buckets.erase(it);
    }
}

}  // namespace zo::server

/*
 * Counts requests, latencies and refusals in memory and prints them as Prometheus text. Request
 * threads add to the maps and a scrape reads them, all under one mutex, so a scrape sees each
 * request's count and latency together. The database figures come from the caller as a separate
 * snapshot.
 */
#include "server/metrics.h"

#include <sstream>

namespace zo::server {

void Metrics::Record(const std::string& route, int status, double seconds) {
    std::lock_guard lock(_mutex);
    ++_requests[{route, status}];
    // The first request of a route creates its histogram with every count at zero.
    Histogram& h = _latency[route];
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++h.counts[i];
    ++h.count;
    h.sum += seconds;
}

void Metrics::CountRateLimited(const char* scope) {
    std::lock_guard lock(_mutex);
    // The key is a std::string made from `scope`, so equal texts share a counter even when their
    // pointers differ.
    ++_rateLimited[scope];
}

void Metrics::CountShed() {
    std::lock_guard lock(_mutex);
    ++_shed;
}

// Holds the lock while formatting, so recording waits for a scrape to finish.
std::string Metrics::Render(const DbPoolStats& pool) const {
    std::ostringstream out;
    std::lock_guard lock(_mutex);
    out << "# HELP zo_http_requests_total Requests answered, by route and status.\n"
           "# TYPE zo_http_requests_total counter\n";
    // Names go into the labels unescaped, so they must contain no quote, backslash or line break.
    // Series appear only once they have been counted.
    for (const auto& [key, n] : _requests)
        out << "zo_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} " << n << '\n';
    out << "# HELP zo_http_request_duration_seconds Time from a request's routing to its answer.\n"
           "# TYPE zo_http_request_duration_seconds histogram\n";
    for (const auto& [route, h] : _latency) {
        // The counts are already cumulative and are printed without summing. The +Inf bucket must
        // equal the total, so it prints `h.count`.
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            out << "zo_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i] << "\"} "
                << h.counts[i] << '\n';
        out << "zo_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << h.count << '\n'
            << "zo_http_request_duration_seconds_sum{route=\"" << route << "\"} " << h.sum << '\n'
            << "zo_http_request_duration_seconds_count{route=\"" << route << "\"} " << h.count << '\n';
    }
    out << "# HELP zo_rate_limited_total Requests refused with 429, by the limit they met.\n"
           "# TYPE zo_rate_limited_total counter\n";
    for (const auto& [scope, n] : _rateLimited) out << "zo_rate_limited_total{scope=\"" << scope << "\"} " << n << '\n';
    // Unlike the series by route or scope, these have a value from the start, even when it is
    // zero.
    out << "# HELP zo_http_shed_total Connections refused with 503 because every worker was busy.\n"
           "# TYPE zo_http_shed_total counter\n"
        << "zo_http_shed_total " << _shed << '\n'
        << "# HELP zo_db_pool_size The most database connections.\n# TYPE zo_db_pool_size gauge\n"
        << "zo_db_pool_size " << pool.size << '\n'
        << "# HELP zo_db_pool_in_use Database connections lent to requests now.\n# TYPE zo_db_pool_in_use gauge\n"
        << "zo_db_pool_in_use " << pool.inUse << '\n'
        << "# HELP zo_db_pool_waits_total Requests that waited for a connection.\n"
           "# TYPE zo_db_pool_waits_total counter\n"
        << "zo_db_pool_waits_total " << pool.waits << '\n'
        << "# HELP zo_db_pool_timeouts_total Requests that found no connection in time.\n"
           "# TYPE zo_db_pool_timeouts_total counter\n"
        << "zo_db_pool_timeouts_total " << pool.timeouts << '\n'
        << "# HELP zo_db_connects_total Connections made to the database.\n# TYPE zo_db_connects_total counter\n"
        << "zo_db_connects_total " << pool.connects << '\n'
        << "# HELP zo_db_connect_failures_total Connects that failed.\n"
           "# TYPE zo_db_connect_failures_total counter\n"
        << "zo_db_connect_failures_total " << pool.connectFailures << '\n';
    return out.str();
}

}  // namespace zo::server

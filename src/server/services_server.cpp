/*
 * Serves the HTTP API over a bounded set of threads, with checks before routing and one log line
 * and metric per request. A connection is a job in the pool, and one thread runs it, so
 * thread-local values carry the start time and the shedding flag from the pool and PreRoute_ to
 * the logger. PreRoute_ either answers a request itself or lets it go on to the routes that
 * Install_ registers. The constructor sets up everything, then Bind() must succeed before Serve(),
 * which blocks until Stop().
 */
#include "server/services_server.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <thread>

#include "server/api_routes.h"
#include "server/json_log.h"

namespace zo::server {

namespace {

using Clock = std::chrono::steady_clock;

// Set by PreRoute_ and cleared by the logger on the same thread. It is empty when a request fails
// before PreRoute_ runs, and the logger then records 0 seconds.
thread_local std::optional<Clock::time_point> tStarted;
/// The thread serves connections that found every worker busy: they are answered 503 at once.
thread_local bool tShedding = false;

/// httplib's task queue with a bound: `workers` threads serve connections; `queue` more wait;
/// beyond that a connection is handed to one shedding thread, which answers its request with 503
/// and closes it, instead of letting an unbounded queue grow.
class BoundedPool final : public httplib::TaskQueue {
public:
    // The threads start in the body, not in the initializer list, because they use members
    // declared after `_threads`, such as `_busy` and `_stopping`, which must be initialized first.
    BoundedPool(std::size_t workers, std::size_t queue, Metrics& metrics)
        : _workers(workers), _limit(queue), _metrics(metrics) {
        for (std::size_t i = 0; i < workers; ++i) _threads.emplace_back([this] { Work_(_jobs, false); });
        _threads.emplace_back([this] { Work_(_shed, true); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            // Waiting and running jobs are counted together, because a job can sit in `_jobs` for
            // a moment while a worker is still waking up. With 16 workers and a queue of 256, a
            // connection is accepted while the sum is below 272; with a queue of 0, up to 16 are
            // still served.
            std::lock_guard lock(_mutex);
            // Room: a worker free for it, or a place in the queue.
            if (_jobs.size() + _busy < _workers + _limit) {
                _jobs.push_back(std::move(fn));
            } else {
                _shed.push_back(std::move(fn));
                _metrics.CountShed();
            }
        }
        // Workers and the shedding thread wait on the same condition. Waking just one could pick a
        // thread whose own deque is empty, and the job would be left waiting.
        _cond.notify_all();
    }
    void shutdown() override {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _cond.notify_all();
        // Joined without the mutex, which the threads need to finish. They return only when their
        // deque is empty, so jobs already queued are still run.
        for (std::thread& t : _threads) t.join();
    }

private:
    void Work_(std::deque<std::function<void()>>& jobs, bool shedding) {
        tShedding = shedding;
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(_mutex);
                _cond.wait(lock, [&] { return !jobs.empty() || _stopping; });
                // Reached with an empty deque only when the pool is stopping.
                if (jobs.empty()) return;
                fn = std::move(jobs.front());
                jobs.pop_front();
                // Raised under the same lock as the pop, so the sum that enqueue checks does not
                // dip while a job moves from waiting to running.
                if (!shedding) ++_busy;
            }
            fn();
            if (!shedding) {
                std::lock_guard lock(_mutex);
                --_busy;
            }
        }
    }

    std::size_t _workers;
    std::size_t _limit;
    Metrics& _metrics;
    // Guards both deques, `_busy` and `_stopping`. Jobs run without it, or only one connection
    // could be served at a time.
    std::mutex _mutex;
    std::condition_variable _cond;
    std::deque<std::function<void()>> _jobs, _shed;
    std::vector<std::thread> _threads;
    /// Workers serving a connection now.
    std::size_t _busy = 0;
    bool _stopping = false;
};

DbPool::Options PoolOptions(const ServerSettings& s) {
    DbPool::Options o;
    o.url = s.databaseUrl;
    o.size = s.dbPool;
    o.connectTimeout = o.queryTimeout = std::chrono::milliseconds(s.dbTimeoutMs);
    // Waiting for a free connection gets three quarters of the statement limit: 1500 ms gives 1125
    // ms.
    o.acquireTimeout = std::chrono::milliseconds(s.dbTimeoutMs * 3 / 4);
    return o;
}

// Returns null both when no Redis URL is set and when the index cannot be made. The second case is
// logged, and the server starts without the index.
std::unique_ptr<RankIndex> MakeRankIndex(const ServerSettings& s) {
    if (s.redisUrl.empty()) return nullptr;
    RankIndex::Options o;
    o.url = s.redisUrl;
    o.connections = s.threads;
    std::string error;
    std::unique_ptr<RankIndex> index = RankIndex::Make(o, &error);
    if (!index) LogEvent(LogLevel::Error, "rank_index_unusable", {{"reason", error}});
    return index;
}

}  // namespace

// Members are initialized in the order the header declares them, and they read `_settings` because
// the parameter has been moved from. `_api` gets a raw pointer to the index, so `_rankIndex` must
// stay declared before it to outlive it; `_keeper` likewise is destroyed before the index and pool
// it uses.
ServicesServer::ServicesServer(ServerSettings settings)
    : _settings(std::move(settings)),
      _pool(PoolOptions(_settings)),
      _rankIndex(MakeRankIndex(_settings)),
      _api(_settings, _pool, _metrics) {
    _api.rankIndex = _rankIndex.get();
    if (_rankIndex) _keeper = std::make_unique<RankIndexKeeper>(_pool, *_rankIndex);
    Install_();
}

ServicesServer::~ServicesServer() = default;

// An exact comparison: a different scheme, port or letter case is another origin, and an empty
// list allows none.
bool ServicesServer::AllowedOrigin_(const std::string& origin) const {
    return std::find(_settings.corsOrigins.begin(), _settings.corsOrigins.end(), origin) != _settings.corsOrigins.end();
}

// Handled ends the request with the reply made here; Unhandled passes it on to the routes. The
// order matters: the cheap refusals come first, and the CORS headers are set before the rate limit
// so that a page from an allowed origin can read that refusal.
httplib::Server::HandlerResponse ServicesServer::PreRoute_(const httplib::Request& req, httplib::Response& res) {
    using R = httplib::Server::HandlerResponse;
    tStarted = Clock::now();
    SetCurrentRoute("other");
    if (tShedding) {
        SetCurrentRoute("shed");
        // A single thread does all the shedding, so an idle kept-alive connection would hold up
        // the others waiting for their 503.
        res.set_header("Connection", "close");
        ReplyError(res, {503, "unavailable", "the server is busy; try again later", 1});
        return R::Handled;
    }
    // A body announced over the bound is refused before any of it is read (httplib would read it
    // to its end, or wait for it until its read timeout, to discard it), and the connection closed.
    if (const std::string length = req.get_header_value("Content-Length"); !length.empty()) {
        std::uint64_t bytes = 0;
        const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), bytes);
        const bool whole = end == length.data() + length.size();
        // A length too large for 64 bits leaves `bytes` at 0, so it is recognized by its error
        // code. Malformed lengths are left to httplib, and a body sent without a length is bounded
        // by the payload limit set in Install_.
        if ((ec == std::errc() && whole && bytes > kMaxBody) || ec == std::errc::result_out_of_range) {
            SetCurrentRoute("too_large");
            res.set_header("Connection", "close");
            ReplyError(res, {413, "too_large", "the body is over 4 MiB"});
            return R::Handled;
        }
    }
    const std::string origin = req.get_header_value("Origin");
    const bool allowed = !origin.empty() && AllowedOrigin_(origin);
    if (allowed) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Expose-Headers", "Retry-After");
    }
    // Sent for refused origins too, since the reply depends on the Origin header and a cache must
    // not give one origin's answer to another.
    if (!origin.empty()) res.set_header("Vary", "Origin");
    // Preflights end here, before the rate limit. One without an Origin header is refused as well,
    // because `allowed` is then false.
    if (req.method == "OPTIONS") {
        SetCurrentRoute("preflight");
        if (!allowed) {
            ReplyError(res, {403, "forbidden", "this origin may not call the API"});
            return R::Handled;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
        return R::Handled;
    }
    if (req.path == "/healthz" || req.path == "/metrics") return R::Unhandled;
    try {
        // Caught here to keep the error's own status; the general exception handler would answer
        // 500.
        _api.LimitAddress(_api.ClientAddress(req));
    } catch (const ApiError& e) {
        SetCurrentRoute("rate_limited");
        ReplyError(res, e);
        return R::Handled;
    }
    return R::Unhandled;
}

void ServicesServer::Install_() {
    const std::size_t workers = static_cast<std::size_t>(_settings.threads);
    const std::size_t queue = static_cast<std::size_t>(_settings.queue);
    // httplib calls this when serving starts and owns the pool it gets, so no worker thread exists
    // before Serve().
    _http.new_task_queue = [this, workers, queue] { return new BoundedPool(workers, queue, _metrics); };
    // A kept-alive connection occupies its worker even between requests; this count and the
    // timeout below limit how long.
    _http.set_keep_alive_max_count(static_cast<std::size_t>(_settings.keepAliveRequests));
    _http.set_keep_alive_timeout(_settings.keepAliveSeconds);
    _http.set_read_timeout(10);
    _http.set_write_timeout(10);
    _http.set_payload_max_length(kMaxBody);
    _http.set_tcp_nodelay(true);

    _http.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return PreRoute_(req, res); });
    // Answers httplib makes by itself (no such route, a body over the bound, a request it cannot
    // read) get the API's error shape.
    _http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A reply that already has a body came from a handler and is kept as it is.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        switch (res.status) {
            case 404:
                ReplyError(res, {404, "not_found", "no such route"});
                break;
            case 413:
                ReplyError(res, {413, "too_large", "the body is over 4 MiB"});
                break;
            default:
                ReplyError(res,
                           {res.status, res.status >= 500 ? "internal" : "bad_request", "the request was refused"});
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    _http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ReplyError(res, {500, "internal", "the request failed on the server"});
    });
    _http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        // Logged in milliseconds with two decimals: 0.0123456 s becomes 1234.56, rounds to 1235
        // and gives 12.35.
        const double seconds = tStarted ? std::chrono::duration<double>(Clock::now() - *tStarted).count() : 0.0;
        tStarted.reset();
        const std::string route = CurrentRoute();
        // Put back, like `tStarted`, so that a request which never reaches PreRoute_ does not
        // inherit the previous one's label on this thread.
        SetCurrentRoute("other");
        _metrics.Record(route, res.status, seconds);
        // The path names no secret (tokens and codes travel in headers and bodies), the query is left out.
        LogEvent(res.status >= 500 ? LogLevel::Warning : LogLevel::Info, "request",
                 {{"method", req.method},
                  {"route", route},
                  {"path", req.path},
                  {"status", res.status},
                  {"ms", std::round(seconds * 1e5) / 100},
                  {"address", _api.ClientAddress(req)}});
    });

    Routes routes(_http);
    routes.Get("/healthz", "healthz", [this](const httplib::Request&, httplib::Response& res) {
        // The "ok" is written only after a real round trip to the database has returned.
        _pool.Transact(Isolation::ReadCommitted, [](DbTransaction& tx) { tx.Exec("SELECT 1"); });
        Reply(res, 200, {{"status", "ok"}});
    });
    routes.Get("/metrics", "metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(_metrics.Render(_pool.Stats()), "text/plain; version=0.0.4");
    });
    AddAccountRoutes(_api, routes);
    AddAuthenticateRoutes(_api, routes);
    AddAchievementRoutes(_api, routes);
    AddLeaderboardRoutes(_api, routes);
    AddStorageRoutes(_api, routes);
}

int ServicesServer::Bind() {
    // bind_to_any_port returns the chosen port or -1 itself, while bind_to_port only says whether
    // it worked.
    if (_settings.port == 0) return _http.bind_to_any_port(_settings.listen);
    return _http.bind_to_port(_settings.listen, _settings.port) ? _settings.port : -1;
}

bool ServicesServer::Serve() { return _http.listen_after_bind(); }

// Meant to be called from another thread, as Serve() blocks its own.
void ServicesServer::Stop() { _http.stop(); }

}  // namespace zo::server

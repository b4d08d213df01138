#pragma once
/// How the remote game-services client reaches its server: one request at a time, answered later.
///
/// A transport sends requests in the order they are given and hands each answer back on the main
/// thread, from Poll. The desktop's transport (HttpServicesTransport) makes its requests on a
/// worker thread of its own; one on a platform without threads (the browser's fetch) answers from
/// its own callbacks. Either way no request ever makes the caller wait.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zo {

/// One request of the services API (docs/services-api.md).
struct ServicesRequest {
    /// "GET", "POST" or "PUT".
    std::string method;
    /// The path under the server's address, with its query ("/v1/leaderboards/x?span=day").
    std::string path;
    /// JSON text; empty for none.
    std::string body;
};

/// The server's answer, or why none came.
struct ServicesResponse {
    /// The HTTP status; 0 when no answer came (no connection, a timeout, a refused certificate).
    std::int32_t status = 0;
    std::string body;
    /// Why no answer came, in one line (for the log).
    std::string failure;
    /// Seconds a 429 asks the client to wait (its Retry-After), 0 otherwise.
    std::int64_t retryAfterSeconds = 0;

    bool Ok() const { return status >= 200 && status < 300; }
};

class ServicesTransport {
public:
    using Done = std::function<void(ServicesResponse)>;
    virtual ~ServicesTransport() = default;

    /// Queues `request`, sent with `token` as its bearer credential (empty: none). `done` is called
    /// once, on the main thread, from a later Poll; requests still waiting when the transport is
    /// destroyed are dropped without it.
    virtual void Send(ServicesRequest request, std::string token, Done done) = 0;
    /// Main thread: calls the `done` of every request answered since the last call, in the order
    /// they were sent. Returns how many it called.
    virtual std::size_t Poll() = 0;
    /// Requests sent whose `done` has not been called yet.
    virtual std::size_t InFlight() const = 0;
};

}  // namespace zo

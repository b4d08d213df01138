#pragma once
/// The services API from a web page: the browser's own HTTP (emscripten_fetch over
/// XMLHttpRequest), which has no threads to wait on. Requests go out one at a time in the order
/// given; the browser answers in its event loop, between frames, and the answers are handed back
/// from Poll, as the desktop's transport does.
///
/// The page's origin must be one the server answers with CORS headers (zeltaorvo-server
/// --cors-origin); its session token travels as a bearer credential, never as a cookie.
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "platform/services/remote/services_transport.h"
#include "platform/services/services_url.h"

struct emscripten_fetch_t;

namespace zo {

class FetchServicesTransport final : public ServicesTransport {
public:
    FetchServicesTransport(ServicesUrl url, std::chrono::milliseconds requestTimeout);
    /// Breaks off the request under way; answers not yet polled are dropped.
    ~FetchServicesTransport() override;
    FetchServicesTransport(const FetchServicesTransport&) = delete;
    FetchServicesTransport& operator=(const FetchServicesTransport&) = delete;

    void Send(ServicesRequest request, std::string token, Done done) override;
    std::size_t Poll() override;
    std::size_t InFlight() const override { return _waiting.size() + _answered.size() + (_current ? 1 : 0); }

    struct Job;

private:
    /// Starts the next waiting request when none is under way.
    void StartNext_();
    static void Finished_(::emscripten_fetch_t* fetch);

    std::string _base;  // scheme://host[:port] and the server's path, without a final slash
    std::chrono::milliseconds _timeout;
    std::deque<std::unique_ptr<Job>> _waiting;
    std::unique_ptr<Job> _current;
    std::deque<std::unique_ptr<Job>> _answered;
};

}  // namespace zo

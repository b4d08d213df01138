#pragma once
/// The services API over HTTP/1.1 (cpp-httplib with OpenSSL): a connection for one thread
/// (HttpServicesConnection), and the transport that runs one on a worker thread of its own
/// (HttpServicesTransport).
///
/// https verifies the server's certificate and host name, against the system's certificate store or
/// the one CA file the settings name.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/remote/services_transport.h"
#include "platform/services/services_url.h"

namespace httplib {
class Client;
}

namespace zo {

struct HttpServicesSettings {
    ServicesUrl url;
    /// A PEM file of the CA that signs the server's certificate; empty: the system's store.
    std::string caFile;
    std::chrono::milliseconds connectTimeout{3000};
    /// The longest wait for each read or write of a request once connected.
    std::chrono::milliseconds requestTimeout{10000};
    /// How long closing the transport lets the requests already sent finish (a saved game committed
    /// just before the player quits), before it breaks them off.
    std::chrono::milliseconds closingGrace{2000};
};

/// Makes requests on the calling thread, keeping its connection alive between them. One thread at
/// a time; Stop may be called from another to end a request under way.
class HttpServicesConnection {
public:
    explicit HttpServicesConnection(HttpServicesSettings settings);
    ~HttpServicesConnection();
    HttpServicesConnection(const HttpServicesConnection&) = delete;
    HttpServicesConnection& operator=(const HttpServicesConnection&) = delete;

    /// Sends `request` and waits for the answer (or the timeouts). With `idempotencyKey`, a request
    /// sent again with the same key is done once by the server (docs/services-api.md).
    ServicesResponse Exchange(const ServicesRequest& request, std::string_view token,
                              std::string_view idempotencyKey = {});
    /// Breaks off the request under way (its Exchange answers with no status).
    void Stop();

private:
    HttpServicesSettings _settings;
    std::unique_ptr<httplib::Client> _client;
};

class HttpServicesTransport final : public ServicesTransport {
public:
    explicit HttpServicesTransport(HttpServicesSettings settings);
    /// Lets the requests sent finish for at most the closing grace, then breaks off the one under
    /// way and waits for the worker to end; answers not yet polled are dropped.
    ~HttpServicesTransport() override;
    HttpServicesTransport(const HttpServicesTransport&) = delete;
    HttpServicesTransport& operator=(const HttpServicesTransport&) = delete;

    void Send(ServicesRequest request, std::string token, Done done) override;
    std::size_t Poll() override;
    std::size_t InFlight() const override;

private:
    struct Job {
        ServicesRequest request;
        std::string token;
        Done done;
        ServicesResponse response;
    };
    void Work_();

    std::chrono::milliseconds _closingGrace;
    HttpServicesConnection _connection;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _waiting;   // to send, oldest first
    std::deque<Job> _answered;  // to hand back
    std::size_t _inFlight = 0;  // main thread only
    bool _busy = false;         // the worker is making a request
    bool _stopping = false;
    std::thread _worker;
};

}  // namespace zo

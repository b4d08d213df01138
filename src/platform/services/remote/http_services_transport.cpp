/*
 * Carries requests over HTTP on a worker thread, so that the thread which calls Send and Poll does
 * not wait for the network. Send queues a job, Work_ takes the oldest and runs it through Exchange
 * without holding the lock, and Poll later calls the handlers on its own caller's thread. _mutex
 * guards both queues, _busy and _stopping, while _inFlight belongs to the calling thread alone.
 * One condition variable serves both the worker waiting for jobs and the destructor waiting for
 * them to end.
 */
#include "platform/services/remote/http_services_transport.h"

#include <httplib.h>

#include <charconv>

namespace zo {

namespace {

// Only a value that is a positive number from end to end counts: "120" gives 120, while "120s", a
// date or a missing header gives 0.
std::int64_t RetryAfter(const httplib::Response& response) {
    const std::string text = response.get_header_value("Retry-After");
    std::int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return ec == std::errc() && end == text.data() + text.size() && seconds > 0 ? seconds : 0;
}

std::string Failure(httplib::Error error) {
    switch (error) {
        case httplib::Error::Connection:
            return "cannot connect to the server";
        case httplib::Error::Read:
            return "the server's answer did not come in time (or broke off)";
        case httplib::Error::Write:
            return "the request could not be sent in time";
        case httplib::Error::SSLConnection:
            return "the TLS connection failed";
        case httplib::Error::SSLServerVerification:
            return "the server's certificate is not trusted (or names another host)";
        case httplib::Error::Canceled:
            return "the request was broken off";
        default:
            return "the request failed (" + httplib::to_string(error) + ")";
    }
}

}  // namespace

HttpServicesConnection::HttpServicesConnection(HttpServicesSettings settings) : _settings(std::move(settings)) {
    _client = std::make_unique<httplib::Client>(_settings.url.Origin());
    using namespace std::chrono;
    // The client takes whole seconds and the remaining microseconds separately: 2500 ms becomes 2
    // s and 500000 µs.
    auto seconds = [](milliseconds ms) { return static_cast<time_t>(ms.count() / 1000); };
    auto micros = [](milliseconds ms) { return static_cast<time_t>((ms.count() % 1000) * 1000); };
    _client->set_connection_timeout(seconds(_settings.connectTimeout), micros(_settings.connectTimeout));
    _client->set_read_timeout(seconds(_settings.requestTimeout), micros(_settings.requestTimeout));
    _client->set_write_timeout(seconds(_settings.requestTimeout), micros(_settings.requestTimeout));
    _client->set_keep_alive(true);
    // Small requests go out at once instead of waiting for the answer to a previous packet.
    _client->set_tcp_nodelay(true);
    // A redirect comes back as its 3xx status, so the bearer token is not sent on to the address
    // it names.
    _client->set_follow_location(false);
    if (_settings.url.https) {
        _client->enable_server_certificate_verification(true);
        if (!_settings.caFile.empty()) _client->set_ca_cert_path(_settings.caFile);
    }
}

HttpServicesConnection::~HttpServicesConnection() = default;

void HttpServicesConnection::Stop() { _client->stop(); }

// Any answer from the server, an error status included, fills status and body; only a request that
// got no answer sets failure instead.
ServicesResponse HttpServicesConnection::Exchange(const ServicesRequest& request, std::string_view token,
                                                  std::string_view idempotencyKey) {
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + std::string(token));
    if (!idempotencyKey.empty()) headers.emplace("Idempotency-Key", std::string(idempotencyKey));
    const std::string path = _settings.url.prefix + request.path;
    // A POST or PUT without a body sends an empty JSON object, to match its declared content type.
    // The reference keeps the temporary string alive until the end of the function.
    const std::string& body = request.body.empty() && request.method != "GET" ? std::string("{}") : request.body;
    httplib::Result result = request.method == "POST"  ? _client->Post(path, headers, body, "application/json")
                             : request.method == "PUT" ? _client->Put(path, headers, body, "application/json")
                                                       : _client->Get(path, headers);
    ServicesResponse response;
    if (!result) {
        response.failure = Failure(result.error());
        return response;
    }
    response.status = result->status;
    response.body = std::move(result->body);
    response.retryAfterSeconds = RetryAfter(*result);
    return response;
}

// The members are initialized in the order the header declares them: the grace is copied before
// the settings are moved away, and the worker starts last, when the mutex and queues it uses
// exist.
HttpServicesTransport::HttpServicesTransport(HttpServicesSettings settings)
    : _closingGrace(settings.closingGrace), _connection(std::move(settings)), _worker([this] { Work_(); }) {}

HttpServicesTransport::~HttpServicesTransport() {
    {
        std::unique_lock lock(_mutex);
        // The wait ends early once nothing is queued or under way. Both must hold, as a job being
        // sent has already left _waiting.
        _wake.wait_for(lock, _closingGrace, [this] { return _waiting.empty() && !_busy; });
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        _stopping = true;
        _waiting.clear();
    }
    _wake.notify_all();
    // Ends an exchange still under way, so that the join does not have to sit out its timeouts.
    _connection.Stop();
    _worker.join();
}

void HttpServicesTransport::Send(ServicesRequest request, std::string token, Done done) {
    {
        std::lock_guard lock(_mutex);
        _waiting.push_back(Job{std::move(request), std::move(token), std::move(done), {}});
    }
    ++_inFlight;
    _wake.notify_one();
}

std::size_t HttpServicesTransport::Poll() {
    std::deque<Job> answered;
    {
        std::lock_guard lock(_mutex);
        // Taking the whole queue at once lets the handlers run without the lock, so they may call
        // Send. Answers that arrive meanwhile wait for the next Poll.
        answered.swap(_answered);
    }
    for (Job& job : answered) {
        // Lowered before the handler runs, so InFlight no longer counts the request being handed
        // back.
        --_inFlight;
        if (job.done) job.done(std::move(job.response));
    }
    return answered.size();
}

std::size_t HttpServicesTransport::InFlight() const { return _inFlight; }

void HttpServicesTransport::Work_() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_waiting.empty(); });
        if (_stopping) return;
        Job job = std::move(_waiting.front());
        _waiting.pop_front();
        // Set under the same lock as the removal from _waiting, so the destructor never sees a job
        // as neither waiting nor under way.
        _busy = true;
        lock.unlock();
        job.response = _connection.Exchange(job.request, job.token);
        lock.lock();
        _busy = false;
        // Wakes the destructor, which may be waiting for this job to end.
        _wake.notify_all();
        // Once the transport is closing nobody will poll, so the answer is dropped.
        if (_stopping) return;
        _answered.push_back(std::move(job));
    }
}

}  // namespace zo

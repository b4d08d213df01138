/*
 * Sends requests through the browser one at a time and hands the answers back on the caller's
 * terms. A job moves from _waiting to _current to _answered: Send queues it, StartNext_ starts it,
 * Finished_ fills in its response and starts the next one, and Poll calls its Done. Handlers
 * therefore run only inside Poll, never from the browser's callback. The browser holds a bare
 * pointer to the current job, so that job has to outlive the transport if the transport goes
 * first.
 */
#include "platform/services/remote/fetch_services_transport.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

namespace zo {

// Held by unique_ptr in all three places, so its address stays the same while it moves between
// them; the fetch's userData and the body pointer rely on that.
struct FetchServicesTransport::Job {
    FetchServicesTransport* owner = nullptr;  // none once the transport is gone
    ServicesRequest request;
    std::string url;
    std::string authorization;
    Done done;
    ServicesResponse response;
};

namespace {

// The Retry-After of a 429, in seconds (0 when there is none or it is not a number); the server
// exposes the header to pages (Access-Control-Expose-Headers).
std::int64_t RetryAfterSeconds(emscripten_fetch_t* fetch) {
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0) return 0;
    // One more than the length, for the terminating null.
    std::vector<char> text(length + 1);
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    char** headers = emscripten_fetch_unpack_response_headers(text.data());
    std::int64_t seconds = 0;
    // The unpacked list alternates names and values and ends with a null pointer, hence the steps
    // of two.
    for (char** h = headers; h && h[0] && h[1]; h += 2) {
        std::string name = h[0];
        // Header names are case-insensitive, so they are compared in lower case.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name != "retry-after") continue;
        std::string_view value = h[1];
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // A value that does not start with a number, such as a date, leaves seconds at 0; "30"
        // gives 30.
        std::from_chars(value.data(), value.data() + value.size(), seconds);
        break;
    }
    // Freed only after parsing, because value points into this list.
    emscripten_fetch_free_unpacked_response_headers(headers);
    return std::max<std::int64_t>(0, seconds);
}

}  // namespace

FetchServicesTransport::FetchServicesTransport(ServicesUrl url, std::chrono::milliseconds requestTimeout)
    : _base(url.Origin() + url.prefix), _timeout(requestTimeout) {}

// Jobs still waiting or already answered are destroyed with their queues, and their Done is never
// called.
FetchServicesTransport::~FetchServicesTransport() {
    // The browser still answers the request under way; its job frees itself then.
    if (_current) _current.release()->owner = nullptr;
}

void FetchServicesTransport::Send(ServicesRequest request, std::string token, Done done) {
    auto job = std::make_unique<Job>();
    job->owner = this;
    job->url = _base + request.path;
    if (!token.empty()) job->authorization = "Bearer " + token;
    job->request = std::move(request);
    job->done = std::move(done);
    _waiting.push_back(std::move(job));
    StartNext_();
}

void FetchServicesTransport::StartNext_() {
    // Called after each Send and each answer; this check is what keeps a second request from
    // starting beside the first.
    if (_current || _waiting.empty()) return;
    _current = std::move(_waiting.front());
    _waiting.pop_front();
    Job& job = *_current;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // The attributes were zeroed by the init call, so copying one byte less than the size leaves
    // the method null-terminated.
    std::strncpy(attr.requestMethod, job.request.method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // At least 1, because a timeout of 0 means no limit to XMLHttpRequest.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max<std::int64_t>(1, _timeout.count()));
    // No cookies: the session is the bearer token alone.
    attr.withCredentials = EM_FALSE;
    // Names and values alternate, and the null pushed last ends the list.
    std::vector<const char*> headers{"Accept", "application/json"};
    if (!job.request.body.empty()) {
        headers.push_back("Content-Type");
        headers.push_back("application/json");
        // The body is not copied: it must stay unchanged in the job until the fetch has finished.
        attr.requestData = job.request.body.data();
        attr.requestDataSize = job.request.body.size();
    }
    if (!job.authorization.empty()) {
        headers.push_back("Authorization");
        headers.push_back(job.authorization.c_str());
    }
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();  // copied by emscripten_fetch
    attr.userData = &job;
    attr.onsuccess = Finished_;
    attr.onerror = Finished_;
    emscripten_fetch(&attr, job.url.c_str());
}

// Serves success and error alike, since an HTTP error status is still an answer to pass on. The
// body and headers must be read before the fetch is closed, which frees them.
void FetchServicesTransport::Finished_(emscripten_fetch_t* fetch) {
    auto* job = static_cast<Job*>(fetch->userData);
    FetchServicesTransport* owner = job->owner;
    ServicesResponse& response = job->response;
    response.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0)
        response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (response.status == 0)
        response.failure = "no answer from " + job->url + " (no connection, a timeout, or its origin not allowed)";
    else if (response.status == 429)
        response.retryAfterSeconds = RetryAfterSeconds(fetch);
    emscripten_fetch_close(fetch);
    if (!owner) {  // the transport is gone
        delete job;
        return;
    }
    // The move leaves _current empty, which StartNext_ needs before it will start another request.
    owner->_answered.push_back(std::move(owner->_current));
    owner->StartNext_();
}

std::size_t FetchServicesTransport::Poll() {
    std::size_t called = 0;
    while (!_answered.empty()) {
        std::unique_ptr<Job> job = std::move(_answered.front());
        // Taken off the queue before its handler runs, so the handler may call Send or Poll
        // itself.
        _answered.pop_front();
        ++called;
        if (job->done) job->done(std::move(job->response));
    }
    return called;
}

}  // namespace zo

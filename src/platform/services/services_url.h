#pragma once
/// The address of a services server, as --services-url gives it. Plain http is accepted only for a
/// server on this machine (a loopback address or "localhost"): elsewhere it would carry the
/// device's session token in the clear.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

/// A server's address: "http://127.0.0.1:8080", "https://services.example.org/zo".
struct ServicesUrl {
    bool https = false;
    std::string host;
    std::int32_t port = 0;
    /// Put before every request's path ("" or "/zo"; never ends with "/").
    std::string prefix;

    /// "scheme://host:port" (what a connection opens).
    std::string Origin() const;
    /// Reads `text`: http or https, a host, an optional port and path; no user, query or fragment.
    /// Nothing, with `error` set to one line, when it is not such an address or is plain http to
    /// another machine.
    static std::optional<ServicesUrl> Parse(std::string_view text, std::string* error);
};

}  // namespace zo

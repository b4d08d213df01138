/*
 * Turns the text of a server address into scheme, host, port and path prefix, and writes the first
 * three back as an origin. Parse cuts the text at the first slash after the scheme, reads host and
 * port from the left part and the prefix from the right, and applies the rule for plain http last.
 * The first failed check ends the parse with its own message.
 */
#include "platform/services/services_url.h"

#include <algorithm>
#include <charconv>

namespace zo {

namespace {

// The names are compared exactly, so LOCALHOST does not match; an IPv6 host is expected without
// brackets, as Parse stores it.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    for (std::size_t i = 0; i <= host.size(); ++parts) {
        const std::size_t dot = std::min(host.find('.', i), host.size());
        int value = -1;
        const auto [end, ec] = std::from_chars(host.data() + i, host.data() + dot, value);
        // The number must end exactly at the dot, or 1x would pass as 1.
        if (ec != std::errc() || end != host.data() + dot || dot == i || value > 255) return false;
        i = dot + 1;
    }
    return parts == 4;
}

bool IsHostText(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

bool IsPathText(std::string_view path) {
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~' || c == '/';
    });
}

}  // namespace

std::string ServicesUrl::Origin() const {
    // Parse strips the brackets from an IPv6 host; they return here to keep its colons apart from
    // the port's, so ::1 with port 443 gives [::1]:443.
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return (https ? "https://" : "http://") + shownHost + ":" + std::to_string(port);
}

std::optional<ServicesUrl> ServicesUrl::Parse(std::string_view text, std::string* error) {
    auto bad = [&](std::string why) -> std::optional<ServicesUrl> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    ServicesUrl url;
    std::string_view rest = text;
    if (rest.starts_with("https://")) {
        url.https = true;
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else {
        return bad("a services address starts with https:// (or http:// for a server on this machine)");
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (authority.find('@') != std::string_view::npos) return bad("a services address names no user");
    std::string_view portText;
    // Colons inside an IPv6 address would look like the start of a port, so such a host must be
    // bracketed: [::1]:8080 gives host ::1 and portText 8080.
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return bad("a services address has a broken [IPv6] host");
        url.host = std::string(authority.substr(1, close - 1));
        if (!std::all_of(url.host.begin(), url.host.end(), [](char c) {
                return c == ':' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                       (c >= 'A' && c <= 'F');
            }))
            return bad("a services address has a broken [IPv6] host");
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(":")) return bad("a services address has a broken [IPv6] host");
        if (!after.empty()) portText = after.substr(1);
        if (after == ":") return bad("a services address has an empty port");
    } else {
        const std::size_t colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return bad("a services address has an empty port");
        }
        if (!IsHostText(url.host)) return bad("a services address needs a host name or address");
    }
    url.port = url.https ? 443 : 80;
    // An empty portText here means that no colon was given, since a bare colon was refused above;
    // the scheme's default port then stays.
    if (!portText.empty()) {
        std::int32_t port = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
            return bad("a services address's port is 1 to 65535");
        url.port = port;
    }
    if (path.find_first_of("?#") != std::string_view::npos) return bad("a services address has no query or fragment");
    // Double slashes are refused before the trimming below, which turns /zo/ into /zo and a lone /
    // into an empty prefix.
    if (!IsPathText(path) || path.find("//") != std::string_view::npos || path.find("/../") != std::string_view::npos ||
        path.ends_with("/.."))
        return bad("a services address's path is letters, digits and - . _ ~ between slashes");
    while (path.ends_with("/")) path.remove_suffix(1);
    url.prefix = std::string(path);
    // Needs the finished host with its brackets gone, so that ::1 qualifies.
    if (!url.https && !IsLoopbackHost(url.host))
        return bad(
            "plain http is only for a server on this machine (it would send the session in the clear): use "
            "https://");
    return url;
}

}  // namespace zo

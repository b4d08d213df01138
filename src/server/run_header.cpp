#include "server/run_header.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

namespace zo::server {

namespace {

/// The header ends within the first few KiB of the text: a run whose header goes on is refused.
constexpr std::size_t kHeaderBytes = 8192;
constexpr std::string_view kMagic = "zeltaorvo-run 1";

/// The first `limit` bytes (or fewer) of the gzip stream's data; nothing when it is broken.
std::optional<std::string> InflatePrefix(std::span<const std::uint8_t> data, std::size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    std::string out(limit, '\0');
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0) status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = out.size() - z.avail_out;
    inflateEnd(&z);
    // Z_BUF_ERROR with output: the prefix is full, or the input ended early (a cut stream is found
    // by the verifier); nothing read at all is no stream.
    if (status != Z_STREAM_END && !(status == Z_OK || status == Z_BUF_ERROR)) return std::nullopt;
    if (got == 0) return std::nullopt;
    out.resize(got);
    return out;
}

bool IsWordOrDash(std::string_view v, std::size_t digits) { return v == "-" || IsLowerHex(v, digits); }

}  // namespace

bool IsLowerHex(std::string_view text, std::size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<RunHeader> ReadRunHeader(std::span<const std::uint8_t> data, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RunHeader> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (data.size() < 18 || data[0] != 0x1f || data[1] != 0x8b) return fail("the run is not gzip-compressed");
    const std::optional<std::string> text = InflatePrefix(data, kHeaderBytes);
    if (!text) return fail("the run's gzip stream is broken");
    std::string_view rest = *text;
    std::map<std::string, std::string, std::less<>> header;
    bool first = true, ended = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // a line cut by the prefix
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kMagic) return fail("the run does not start with \"zeltaorvo-run 1\"");
            first = false;
            continue;
        }
        if (line.empty()) {
            ended = true;
            break;
        }
        const std::size_t space = line.find(' ');
        const std::string key(line.substr(0, space));
        const std::string value(space == std::string_view::npos ? std::string_view{} : line.substr(space + 1));
        if (!header.emplace(key, value).second) return fail("the run's header gives " + key + " twice");
    }
    if (first) return fail("the run does not start with \"zeltaorvo-run 1\"");
    if (!ended) return fail("the run's header does not end within its first 8 KiB");
    auto get = [&](std::string_view key) -> std::string {
        const auto it = header.find(key);
        return it == header.end() ? std::string() : it->second;
    };
    RunHeader out;
    out.build = get("build");
    if (!IsLowerHex(out.build, 16)) return fail("the run's build is not 16 hexadecimal digits");
    const std::string score = get("score");
    const auto parsed = std::from_chars(score.data(), score.data() + score.size(), out.score);
    if (score.empty() || parsed.ec != std::errc() || parsed.ptr != score.data() + score.size() || out.score < 0)
        return fail("the run's score is not a whole number");
    out.account = get("account");
    out.session = get("session");
    out.nonce = get("nonce");
    // A player id is what the server made (p and 20 hex digits, or the form of older accounts):
    // one word of [A-Za-z0-9_.-] is all the check needs, since it is compared with the poster's.
    const bool accountOk = !out.account.empty() && out.account.size() <= 64 &&
                           std::all_of(out.account.begin(), out.account.end(), [](char c) {
                               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                      c == '_' || c == '.' || c == '-';
                           });
    if (!accountOk) return fail("the run names no account");
    if (!IsWordOrDash(out.session, 16)) return fail("the run's session is not 16 hexadecimal digits");
    if (!IsWordOrDash(out.nonce, 16)) return fail("the run's nonce is not 16 hexadecimal digits");
    return out;
}

}  // namespace zo::server

// Latency of the services server's busiest requests, one client in a loop on one kept-alive
// connection: a sign-in on a new device (POST /v1/devices, then POST /v1/profile), a score post,
// and a saved-game commit of a progress record with its cover. Prints p50, p99 and the mean of
// each, in milliseconds.
//
//     build/release/bench/server_latency http://127.0.0.1:PORT [COUNT]
//
// scripts/services-bench.sh starts a throwaway server and runs it.
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One row of the final table: the label printed for a kind of request and one elapsed time per
// timed call, in milliseconds and in call order.
struct Figures {
    const char* name;
    std::vector<double> ms;
};

// Nearest-rank percentile: p is scaled onto the indexes 0 to size - 1 and rounded, so 500 samples
// give index 250 for p = 0.5 and 494 for p = 0.99. The vector is taken by value, so sorting leaves
// the caller's samples in call order. It must not be empty, because size() - 1 would wrap; main
// ensures this by requiring a count of at least 1.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

// A result converts to false when no response arrived, so it is tested before its status is read.
// The message then shows either the status and body or the transport error.
bool Ok(const httplib::Result& r, int status, const char* what) {
    if (r && r->status == status) return true;
    std::fprintf(stderr, "server_latency: %s failed: %s\n", what,
                 r ? (std::to_string(r->status) + " " + r->body).c_str() : httplib::to_string(r.error()).c_str());
    return false;
}

std::string Base64(const std::string& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Comparing i + 2 with the size, rather than subtracting from it, keeps inputs shorter than
    // three bytes from wrapping the unsigned length.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte such as 0x89 would otherwise sign-extend
        // and spoil the bits above it.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int s : {18, 12, 6, 0}) out += k[(v >> s) & 63];
    }
    // One byte is left: its top six bits, then its low two bits moved up by four. "M" (77) gives
    // indexes 19 and 16, so "TQ==".
    if (i + 1 == bytes.size())
        out += std::string(1, k[static_cast<unsigned char>(bytes[i]) >> 2]) +
               k[(static_cast<unsigned char>(bytes[i]) & 3) << 4] + "==";
    // Two bytes are left: 16 bits split into 6, 6 and 4, the last group padded with two zero bits.
    // "Ma" gives indexes 19, 22 and 4, so "TWE=".
    if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
        out += std::string(1, k[v >> 10]) + k[(v >> 4) & 63] + k[(v << 2) & 63] + "=";
    }
    return out;
}

/// gzip of `text`.
std::string Gzip(const std::string& text) {
    // Zeroing the stream leaves its allocator fields null, which makes zlib use its default
    // allocators.
    z_stream z{};
    // 15 is the largest window (32 KB); adding 16 makes zlib write a gzip header and trailer
    // instead of its own wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the parameters set above, so it is asked for after the init. A buffer
    // of this size lets a single Z_FINISH call complete the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // avail_out now counts the unused bytes, so this cuts the buffer to the compressed length.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

/// A score report as the game sends it: the score with a run bound to the player and session, a
/// nonce of its own (`n`). No recorded game: its build is one no verifier holds.
std::string ScoreBody(std::int64_t score, const std::string& player, const std::string& session, int n) {
    // Sixteen hex digits and the terminating null; n = 10 becomes "000000000000000a".
    char nonce[17];
    std::snprintf(nonce, sizeof nonce, "%016x", static_cast<unsigned>(n));
    const std::string run = "zeltaorvo-run 1\nbuild 0000000000000000\nversion 0\nseed 1\nship starter_ship\nscore " +
                            std::to_string(score) + "\ncoins 0\nwaves 0\nkills 0\nover 1\nframes 1\naccount " + player +
                            "\nsession " + session + "\nnonce " + nonce +
                            "\nplayed -\ncontrol touch\nkeys {}\nads off\nstart 0\nclock 0000000000000000\n"
                            "realtime 0000000000000000\ntimescale 3f800000\nscreen 540 960\n"
                            "safe 00000000 00000000 44070000 44700000\n\nframe 1 quit\n";
    // The same score goes into the JSON field and the run text, so the two agree.
    return json{{"score", score}, {"run", Base64(Gzip(run))}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: server_latency http://HOST:PORT [COUNT]\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, which the next check turns into exit code 2.
    const int count = argc == 3 ? std::atoi(argv[2]) : 500;
    if (count < 1) return 2;
    httplib::Client client(argv[1]);
    client.set_keep_alive(true);
    // Without it a body sent after its headers waits for the server's delayed ACK (40 ms).
    client.set_tcp_nodelay(true);
    // Timeouts are in seconds. A request that exceeds one comes back without a response, and Ok
    // then ends the benchmark.
    client.set_connection_timeout(5);
    client.set_read_timeout(10);

    // Times everything the callable does, including building bodies and parsing answers inside it.
    // A failed call is recorded too, but the caller exits before any figures are printed.
    auto timed = [](std::vector<double>& into, const std::function<bool()>& request) {
        const auto start = Clock::now();
        const bool ok = request();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return ok;
    };

    Figures signIn{"sign-in (device + profile)", {}}, score{"score post", {}}, commit{"saved-game commit", {}};
    // Overwritten by each sign-in, so after the first loop they hold the last device's identity,
    // which the score posts and commits then use.
    std::string token, player, session;
    for (int i = 0; i < count; ++i) {
        // Both requests form one sample, since the profile call needs the token that the device
        // call returns.
        const bool ok = timed(signIn.ms, [&] {
            const auto made = client.Post("/v1/devices", "", "application/json");
            if (!Ok(made, 201, "POST /v1/devices")) return false;
            const json device = json::parse(made->body);
            token = device["token"];
            session = device["device"].value("sessionId", "");
            const auto profile =
                client.Post("/v1/profile", {{"Authorization", "Bearer " + token}},
                            json{{"defaultName", "Bench " + std::to_string(i)}}.dump(), "application/json");
            if (!Ok(profile, 200, "POST /v1/profile")) return false;
            player = json::parse(profile->body).value("playerId", "");
            return true;
        });
        if (!ok) return 1;
    }
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    for (int i = 0; i < count; ++i)
        if (!timed(score.ms, [&] {
                // Scores rise by one from 1000, and i doubles as the nonce, so no two reports in
                // this loop share one.
                return Ok(client.Post("/v1/leaderboards/bench/scores", auth, ScoreBody(1000 + i, player, session, i),
                                      "application/json"),
                          202, "POST scores");
            }))
            return 1;
    // About what the game commits: a progress record of a few kilobytes and a small PNG cover.
    std::string record = R"({"Score": 123456, "Coins": 7890, "Ships": [)";
    while (record.size() < 3000) record += R"({"Id": "ship", "Level": 3}, )";
    // The loop leaves a trailing comma, so an empty object closes the array and keeps the text
    // valid JSON.
    record += "{}]}";
    // Encoded once, outside the timed calls. The cover's 20,480 bytes become 27,308 characters;
    // putting both strings into the request's JSON is still timed.
    const std::string data = Base64(record), cover = Base64(std::string(20 * 1024, '\x89'));
    // Each commit names the version the previous answer returned, starting from 0, so the commits
    // form a chain and must run in order.
    std::int64_t version = 0;
    for (int i = 0; i < count; ++i) {
        const bool ok = timed(commit.ms, [&] {
            const auto r = client.Post("/v1/saved-games/ZELTAORVO_SAVE_FILE/commits", auth,
                                       json{{"baseVersion", version},
                                            {"data", data},
                                            {"cover", cover},
                                            {"description", "bench"},
                                            {"playedMs", 1000 * i},
                                            {"modifiedMs", 1'800'000'000'000 + i}}
                                           .dump(),
                                       "application/json");
            if (!Ok(r, 200, "POST commits")) return false;
            version = json::parse(r->body)["current"]["version"];
            return true;
        });
        if (!ok) return 1;
    }
    std::printf("%-28s %8s %8s %8s  (%d requests each, ms)\n", "request", "p50", "p99", "mean", count);
    // Any failed request has already ended the program, so each vector holds exactly count samples
    // and the mean never divides by zero.
    for (const Figures* f : {&signIn, &score, &commit}) {
        double sum = 0;
        for (double v : f->ms) sum += v;
        std::printf("%-28s %8.2f %8.2f %8.2f\n", f->name, Percentile(f->ms, 0.5), Percentile(f->ms, 0.99),
                    sum / static_cast<double>(f->ms.size()));
    }
    return 0;
}

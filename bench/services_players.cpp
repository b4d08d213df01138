// services_players: simulated players of the services server, each a device of the game's own
// services connection (HttpServicesConnection), playing whole sessions: sign in, post a score,
// unlock an achievement, commit a saved game, read the board around them.
//
//   services_players --url URL [--ca FILE] [--players N] [--seconds S] [--threads T]
//                    [--log FILE] [--tokens-out FILE] [--leaderboard ID] [--retries R]
//                    [--run-build ID]
//
// A score is posted with a run, as the game posts it: a run file whose header is bound to the
// player's account and session, with a nonce of its own and the score it claims, so the report's
// checks pass and a verification job is queued. It is no recorded game: its build is --run-build
// (default 0000000000000000, which no verifier holds: each is recorded as unverifiable at once).
// --tokens-out gets one line per player: its token, player id and session id.
//
// A request whose answer is lost (no answer, or 502/503/504) is sent again, with the same
// Idempotency-Key, up to R times (default 5, 200 ms apart); only a 2xx answer is acknowledged.
// --log gets one line per acknowledged write, for the fault checks:
//   score PLAYER_ID SCORE
//   save PLAYER_ID VERSION SHA256_OF_DATA
//   unlock PLAYER_ID ACHIEVEMENT_ID
// It prints one line per operation: "OP name count rps p50 p99 p999 status=n,..." (milliseconds),
// and exits 0 (1 when no player could sign in, 2 on a bad option). Load stays on the address given;
// the run is bounded by --seconds.
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/remote/http_services_transport.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Settings {
    std::string url;
    std::string ca;
    int players = 2000;
    double seconds = 30;
    int threads = 16;
    int retries = 5;
    std::string log;
    std::string tokensOut;
    std::string leaderboard = "CgkIv5m2zoRtEAIQEQ";
    std::string runBuild = "0000000000000000";
};

struct Player {
    std::string token;
    std::string playerId;
    std::string sessionId;
    std::int64_t version = 0;
    std::int64_t playedMs = 0;
    std::int64_t best = 0;
};

/// One operation's answers: latencies of the acknowledged ones, counts by status (0: no answer).
struct OpStats {
    std::vector<double> ms;
    std::map<int, std::int64_t> statuses;
};

const char* kOps[] = {"sign_in", "score_post", "unlock", "save_commit", "board_read"};

std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += "0123456789abcdef"[bytes[i] >> 4];
        out += "0123456789abcdef"[bytes[i] & 15];
    }
    return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], table[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += {table[v >> 18], table[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += {table[v >> 18], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
    }
    return out;
}

std::vector<std::uint8_t> Gzip(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

/// A run file bound to the player, claiming `score` (see the top of this file).
std::string RunOf(const Player& p, std::int64_t score, const std::string& build, std::mt19937_64& random) {
    char nonce[17];
    std::snprintf(nonce, sizeof nonce, "%016llx", static_cast<unsigned long long>(random()));
    const std::string text = "zeltaorvo-run 1\nbuild " + build + "\nversion 0\nseed 1\nship starter_ship\nscore " +
                             std::to_string(score) + "\ncoins 0\nwaves 0\nkills 0\nover 1\nframes 1\naccount " +
                             p.playerId + "\nsession " + p.sessionId + "\nnonce " + nonce +
                             "\nplayed -\ncontrol touch\nkeys {}\nads off\nstart 0\nclock 0000000000000000\n"
                             "realtime 0000000000000000\ntimescale 3f800000\nscreen 540 960\n"
                             "safe 00000000 00000000 44070000 44700000\n\nframe 1 quit\n";
    return Base64(Gzip(text));
}

class Simulation {
public:
    explicit Simulation(Settings s) : _s(std::move(s)) {
        if (!_s.log.empty()) _log.open(_s.log, std::ios::app);
    }

    /// One worker: its own connection and its share of the players.
    void Work(int worker, std::vector<Player>& players, bool signInOnly, Clock::time_point end) {
        zo::HttpServicesSettings hs;
        std::string error;
        hs.url = *zo::ServicesUrl::Parse(_s.url, &error);
        hs.caFile = _s.ca;
        hs.connectTimeout = std::chrono::milliseconds(2000);
        hs.requestTimeout = std::chrono::milliseconds(5000);
        zo::HttpServicesConnection connection(hs);
        std::mt19937_64 random(static_cast<std::uint64_t>(worker) * 7919 + 17);
        std::map<std::string, OpStats> stats;
        std::int64_t keys = 0;
        auto key = [&] {
            return "sim-" + std::to_string(worker) + "-" + std::to_string(_run) + "-" + std::to_string(++keys);
        };
        // Sends until an answer comes that is not a lost one; the answer (status 0: none).
        auto send = [&](const char* op, const zo::ServicesRequest& request, const std::string& token,
                        const std::string& idempotencyKey = {}) {
            const auto started = Clock::now();
            zo::ServicesResponse r;
            for (int attempt = 0; attempt <= _s.retries; ++attempt) {
                r = connection.Exchange(request, token, idempotencyKey);
                if (r.status != 0 && r.status != 502 && r.status != 503 && r.status != 504) break;
                if (attempt < _s.retries) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            OpStats& st = stats[op];
            ++st.statuses[r.status];
            if (r.Ok()) st.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            return r;
        };
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& p = players[i];
            if (!p.token.empty()) continue;
            const zo::ServicesResponse device = send("sign_in", {"POST", "/v1/devices", "{}"}, "");
            if (!device.Ok()) continue;
            const json made = json::parse(device.body);
            const std::string token = made.value("token", "");
            const std::string sessionId = made.contains("device") ? made["device"].value("sessionId", "") : "";
            const zo::ServicesResponse profile =
                send("sign_in",
                     {"POST", "/v1/profile",
                      json{{"defaultName", "sim " + std::to_string(worker) + "-" + std::to_string(i)}}.dump()},
                     token);
            if (!profile.Ok()) continue;
            p.token = token;
            p.playerId = json::parse(profile.body).value("playerId", "");
            p.sessionId = sessionId;
        }
        if (!signInOnly) {
            std::size_t next = 0;
            while (Clock::now() < end && !players.empty()) {
                Player& p = players[next++ % players.size()];
                if (p.token.empty()) continue;
                // A game's end: its score, an achievement, the saved record, a look at the board.
                const std::int64_t score = static_cast<std::int64_t>(random() % 5'000'000);
                zo::ServicesRequest post{"POST", "/v1/leaderboards/" + _s.leaderboard + "/scores",
                                         json{{"score", score}, {"run", RunOf(p, score, _s.runBuild, random)}}.dump()};
                if (send("score_post", post, p.token, key()).Ok())
                    Acknowledge("score " + p.playerId + " " + std::to_string(score));
                const std::string achievement = "sim_" + std::to_string(random() % 16);
                if (send("unlock", {"POST", "/v1/achievements/" + achievement + "/unlock", "{}"}, p.token, key()).Ok())
                    Acknowledge("unlock " + p.playerId + " " + achievement);
                std::vector<std::uint8_t> data(512 + random() % 1024);
                for (auto& b : data) b = static_cast<std::uint8_t>(random());
                p.playedMs += 60'000 + static_cast<std::int64_t>(random() % 60'000);
                const json commit = {{"baseVersion", p.version}, {"data", Base64(data)},
                                     {"description", "sim"},     {"playedMs", p.playedMs},
                                     {"modifiedMs", p.playedMs}, {"strategy", "UseLongestPlaytime"}};
                const zo::ServicesResponse saved =
                    send("save_commit", {"POST", "/v1/saved-games/ZELTAORVO_SAVE_FILE/commits", commit.dump()}, p.token,
                         key());
                if (saved.Ok()) {
                    const json answer = json::parse(saved.body);
                    if (answer.value("won", false)) {
                        p.version = answer["current"].value("version", p.version);
                        unsigned char digest[SHA256_DIGEST_LENGTH];
                        SHA256(data.data(), data.size(), digest);
                        Acknowledge("save " + p.playerId + " " + std::to_string(p.version) + " " +
                                    Hex(digest, sizeof digest));
                    }
                }
                send("board_read", {"GET", "/v1/leaderboards/" + _s.leaderboard + "/around-me?span=all&radius=5", ""},
                     p.token);
            }
        }
        std::lock_guard lock(_mutex);
        for (auto& [op, st] : stats) {
            OpStats& all = _stats[op];
            all.ms.insert(all.ms.end(), st.ms.begin(), st.ms.end());
            for (auto [status, n] : st.statuses) all.statuses[status] += n;
        }
    }

    void Acknowledge(const std::string& line) {
        if (!_log.is_open()) return;
        std::lock_guard lock(_mutex);
        _log << line << '\n';
    }

    void Report(double seconds, double signInSeconds) const {
        for (const char* op : kOps) {
            const auto found = _stats.find(op);
            if (found == _stats.end()) continue;
            std::vector<double> ms = found->second.ms;
            std::sort(ms.begin(), ms.end());
            auto at = [&](double q) {
                return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
            };
            std::string statuses;
            std::int64_t count = 0;
            for (auto [status, n] : found->second.statuses) {
                statuses += (statuses.empty() ? "" : ",") + std::to_string(status) + "=" + std::to_string(n);
                count += n;
            }
            std::printf("OP %s %lld %.1f %.2f %.2f %.2f %s\n", op, static_cast<long long>(count),
                        static_cast<double>(ms.size()) / (std::string(op) == "sign_in" ? signInSeconds : seconds),
                        at(0.5), at(0.99), at(0.999), statuses.c_str());
        }
    }

    void Flush() {
        if (_log.is_open()) _log.flush();
    }

private:
    Settings _s;
    std::int64_t _run = std::chrono::system_clock::now().time_since_epoch().count();
    std::mutex _mutex;
    std::ofstream _log;
    std::map<std::string, OpStats> _stats;
};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "services_players: %s\nusage: services_players --url URL [--ca FILE] [--players N] [--seconds S] "
                 "[--threads T] [--log FILE] [--tokens-out FILE] [--leaderboard ID] [--retries R] [--run-build ID]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("missing value for " + arg).c_str());
        const std::string v = argv[++i];
        try {
            if (arg == "--url")
                s.url = v;
            else if (arg == "--ca")
                s.ca = v;
            else if (arg == "--players")
                s.players = std::stoi(v);
            else if (arg == "--seconds")
                s.seconds = std::stod(v);
            else if (arg == "--threads")
                s.threads = std::stoi(v);
            else if (arg == "--retries")
                s.retries = std::stoi(v);
            else if (arg == "--log")
                s.log = v;
            else if (arg == "--tokens-out")
                s.tokensOut = v;
            else if (arg == "--leaderboard")
                s.leaderboard = v;
            else if (arg == "--run-build")
                s.runBuild = v;
            else
                return Usage(("unknown option " + arg).c_str());
        } catch (const std::exception&) {
            return Usage(("bad value for " + arg).c_str());
        }
    }
    std::string error;
    if (!zo::ServicesUrl::Parse(s.url, &error)) return Usage(error.c_str());
    if (s.runBuild.size() != 16 || s.runBuild.find_first_not_of("0123456789abcdef") != std::string::npos)
        return Usage("--run-build takes 16 lower-case hex digits");
    if (s.players < 1 || s.players > 1'000'000 || s.threads < 1 || s.threads > 1024 || s.seconds < 0 ||
        s.seconds > 3600 || s.retries < 0 || s.retries > 100)
        return Usage("players 1..1000000, threads 1..1024, seconds 0..3600, retries 0..100");

    Simulation sim(s);
    std::vector<std::vector<Player>> shares(static_cast<std::size_t>(s.threads));
    for (int i = 0; i < s.players; ++i) shares[static_cast<std::size_t>(i % s.threads)].emplace_back();
    auto run = [&](bool signInOnly, Clock::time_point end) {
        std::vector<std::thread> threads;
        for (int t = 0; t < s.threads; ++t)
            threads.emplace_back([&, t] { sim.Work(t, shares[static_cast<std::size_t>(t)], signInOnly, end); });
        for (std::thread& t : threads) t.join();
    };
    const auto signInStarted = Clock::now();
    run(true, signInStarted);
    const double signInSeconds = std::max(1e-3, std::chrono::duration<double>(Clock::now() - signInStarted).count());
    std::int64_t signedIn = 0;
    std::ofstream tokens;
    if (!s.tokensOut.empty()) tokens.open(s.tokensOut);
    for (const auto& share : shares)
        for (const Player& p : share)
            if (!p.token.empty()) {
                ++signedIn;
                if (tokens.is_open()) tokens << p.token << ' ' << p.playerId << ' ' << p.sessionId << '\n';
            }
    if (signedIn == 0) {
        std::fprintf(stderr, "services_players: no player could sign in at %s\n", s.url.c_str());
        return 1;
    }
    const auto started = Clock::now();
    if (s.seconds > 0)
        run(false, started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds)));
    const double seconds = std::max(1e-3, std::chrono::duration<double>(Clock::now() - started).count());
    sim.Flush();
    std::printf("PLAYERS %lld\n", static_cast<long long>(signedIn));
    sim.Report(seconds, signInSeconds);
    return 0;
}

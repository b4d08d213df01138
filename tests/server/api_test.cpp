// The server through real HTTP against a real PostgreSQL: every request authorised, a token
// reaching its own account only, bounds and limits refused with their status and nothing stored,
// link codes, revoking, CORS, the client's address behind a proxy, a graceful stop and a
// database that goes away and comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "server/api_common.h"
#include "server/core_account.h"
#include "server/core_authenticate.h"
#include "server_fixture.h"

namespace zo {
namespace {

using nlohmann::json;
using test::AcceptPendingRuns;
using test::Body;
using test::CaseRunBytes;
using test::Device;
using test::GzipBytes;
using test::ServerProcess;

// A request that got no answer at all reads as -1, so an expectation fails with a plain number
// instead of dereferencing an empty result. The stop test counts on this value to show that a
// connection was not taken.
int Status(const httplib::Result& r) { return r ? r->status : -1; }

/// One server for the tests that need no settings of their own.
const ServerProcess& SharedServer() {
    // Started on the first call and kept until the test process ends, so the tests that use it
    // share its log, its counters and its stored rows. That is why they sign in devices of their
    // own and name leaderboards of their own. The rates are set far above what these tests send,
    // so that no 429 takes the place of the status under test.
    static ServerProcess server({"--rate-address", "100000", "--rate-account", "100000", "--rate-devices", "100000"});
    return server;
}

// Standard base64 with padding. "ok" is 0x6F 0x6B: no full group of three, so the tail path yields
// the indexes 27, 54 and 44 and one pad, giving "b2s=".
std::string Base64(std::string_view text) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Declared outside the loop because the tail below needs to know where the full groups ended.
    std::size_t i = 0;
    // Written as i + 2 < size and not i < size - 2, since the size is unsigned and would wrap
    // round for text shorter than two bytes.
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) | static_cast<unsigned char>(text[i + 2]);
        for (int s : {18, 12, 6, 0}) out += k[(v >> s) & 63];
    }
    // One or two bytes are left over. One byte gives two digits and "==", two bytes give three
    // digits and "=".
    if (i < text.size()) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < text.size() ? k[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A commit that is valid in each field it sets, so that a test can spoil one field and know what
// was refused. Base version 0 is for a name with nothing stored yet; the first commit then becomes
// version 1.
json Commit(std::int64_t base, std::string_view data) {
    return {{"baseVersion", base}, {"data", Base64(data)}, {"modifiedMs", 1000}, {"playedMs", 10}};
}

// Two accounts on one server: one stores a saved game, then the other account, a set of wrong
// credentials and a client with none try to reach it. What is stored is read back at the end,
// because a 401 alone does not show that nothing was written.
TEST(ServerApi, ATokenReachesOnlyItsOwnAccount) {
    const ServerProcess& server = SharedServer();
    ASSERT_TRUE(server.Listening());
    Device ana(server), bea(server);
    const json anaProfile = ana.SignIn("Ana");
    bea.SignIn("Bea");
    ASSERT_EQ(Status(ana.Post("/v1/saved-games/SAVE/commits", Commit(0, "ana's progress"))), 200);

    // Bea's token reads Bea's saved games: Ana's is not there, whatever the path says.
    EXPECT_EQ(Status(bea.Get("/v1/saved-games/SAVE")), 404);
    // The list has to be empty too, or it would give away the name that the direct read above
    // hides.
    EXPECT_EQ(Body(bea.Get("/v1/saved-games"))["savedGames"], json::array());
    // A player id in the query must not change whose saved games are read: the account comes from
    // the token.
    EXPECT_EQ(Status(bea.Get("/v1/saved-games/SAVE?playerId=" + anaProfile["playerId"].get<std::string>())), 404);

    // Tokens that are not ones the server gave, or none, reach nothing and store nothing.
    auto forged = server.Client();
    // As long as a real token, so it is refused for being unknown and not for its length.
    const std::string fake(64, 'a');
    std::string flipped = ana.token;
    // Changes the last character whatever it was: '0' becomes '1' and anything else becomes '0'.
    // The result differs from the real token in exactly one place.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    for (const std::string& header :
         {"Bearer " + fake, "Bearer " + flipped, "Bearer " + ana.token + "0", "Basic " + ana.token, std::string()}) {
        // The empty string in the list stands for a request without an Authorization header.
        httplib::Headers headers;
        if (!header.empty()) headers.emplace("Authorization", header);
        const auto got = forged->Get("/v1/saved-games/SAVE", headers);
        EXPECT_EQ(Status(got), 401) << header;
        EXPECT_EQ(Body(got)["error"], "unauthorized");
        // Base version 1 is the version really stored, so a commit let through by mistake would
        // fit and raise it to 2. With a stale base, a conflict could hide the mistake.
        EXPECT_EQ(Status(forged->Post("/v1/saved-games/SAVE/commits", headers, Commit(1, "forged").dump(),
                                      "application/json")),
                  401);
        // This body also lacks a run, which a signed-in device is told with a 400. Getting 401
        // shows that the token is looked at first.
        EXPECT_EQ(
            Status(forged->Post("/v1/leaderboards/forged/scores", headers, R"({"score": 5})", "application/json")),
            401);
    }
    EXPECT_EQ(Body(ana.Get("/v1/saved-games/SAVE"))["version"], 1) << "no forged commit stored";
    EXPECT_EQ(Body(server.Client()->Get("/v1/leaderboards/forged"))["rows"], json::array());

    // The leaderboard is public, and shows names and scores only.
    ASSERT_EQ(Status(ana.Report("public.board", 77)), 202);
    // A reported run stays pending, and off the leaderboard, until it is accepted. Without this
    // step the rows below would be empty.
    AcceptPendingRuns();
    const json rows = Body(server.Client()->Get("/v1/leaderboards/public.board"))["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["displayName"], "Ana");
    // Counting the fields makes the test fail when a new one is added to a public row, so that
    // someone decides whether it may be shown.
    EXPECT_EQ(rows[0].size(), 6u) << rows.dump();
    EXPECT_EQ(Status(server.Client()->Get("/v1/leaderboards/public.board/around-me")), 401);
}

// Table of requests with one thing wrong in each, sent by a signed-in device, so a refusal comes
// from the bound and not from the token. The reads after the loop show that no refused request
// left a trace.
TEST(ServerApi, BoundsAreRefusedWithTheirStatusAndNothingStored) {
    const ServerProcess& server = SharedServer();
    Device d(server);
    d.SignIn("Ana");
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        int status;
        const char* code;
    };
    // One byte over 1 MiB: 1048577 bytes. As base64 that is 349526 groups of four, 1398104
    // characters, which stays well below the 4 MiB body limit. The 413 therefore comes from the
    // limit on the field and not from the one on the body.
    const std::string mib(1024 * 1024 + 1, 'x');
    const std::vector<Case> cases = {
        {"a body over 4 MiB", "/v1/saved-games/SAVE/commits", std::string(5 * 1024 * 1024, ' '), 413, "too_large"},
        {"data over 1 MiB", "/v1/saved-games/SAVE/commits", Commit(0, mib).dump(), 413, "too_large"},
        {"a cover over 1 MiB", "/v1/saved-games/SAVE/commits",
         [&] {
             // The data is small and valid here, so the cover alone can be the reason for the
             // refusal.
             json c = Commit(0, "ok");
             c["cover"] = Base64(mib);
             return c.dump();
         }(),
         413, "too_large"},
        {"data that is not base64", "/v1/saved-games/SAVE/commits",
         json{{"baseVersion", 0}, {"data", "not base64!"}, {"modifiedMs", 1}}.dump(), 400, "bad_field"},
        {"a long description", "/v1/saved-games/SAVE/commits",
         [&] {
             json c = Commit(0, "ok");
             c["description"] = std::string(1001, 'd');
             return c.dump();
         }(),
         400, "bad_field"},
        {"a negative played time", "/v1/saved-games/SAVE/commits",
         [&] {
             json c = Commit(0, "ok");
             c["playedMs"] = -1;
             return c.dump();
         }(),
         400, "bad_field"},
        {"an unknown strategy", "/v1/saved-games/SAVE/commits",
         [&] {
             json c = Commit(0, "ok");
             // A string of the right type whose value the server does not take: the value is
             // checked as well as the type.
             c["strategy"] = "UseMine";
             return c.dump();
         }(),
         400, "bad_field"},
        {"a bad saved-game name", "/v1/saved-games/SA%20VE/commits", Commit(0, "ok").dump(), 400, "bad_name"},
        {"a name of 101 characters", "/v1/saved-games/" + std::string(101, 'n') + "/commits", Commit(0, "ok").dump(),
         400, "bad_name"},
        {"not JSON", "/v1/saved-games/SAVE/commits", "{\"baseVersion\": 0,", 400, "bad_json"},
        {"not an object", "/v1/saved-games/SAVE/commits", "[1, 2]", 400, "bad_json"},
        {"text that is not UTF-8", "/v1/saved-games/SAVE/commits",
         "{\"baseVersion\": 0, \"data\": \"\", \"modifiedMs\": 1, \"description\": \"\xff\"}", 400, "bad_json"},
        {"a negative score", "/v1/leaderboards/bounds/scores", R"({"score": -1})", 400, "bad_field"},
        {"a score past 2^53-1", "/v1/leaderboards/bounds/scores", R"({"score": 9007199254740992})", 400, "bad_field"},
        {"a fractional score", "/v1/leaderboards/bounds/scores", R"({"score": 1.5})", 400, "bad_field"},
        {"a bad leaderboard id", "/v1/leaderboards/bo*rds/scores", R"({"score": 1})", 400, "bad_id"},
        {"too many steps", "/v1/achievements/a1/steps", R"({"steps": 1000001, "totalSteps": 0})", 400, "bad_field"},
        {"negative steps", "/v1/achievements/a1/steps", R"({"steps": -1})", 400, "bad_field"},
        {"an id of 65 characters", "/v1/achievements/" + std::string(65, 'a') + "/unlock", "{}", 400, "bad_id"},
    };
    // The bodies go out as raw text through the plain client, because some of them are not JSON at
    // all. The first one is 5 MiB of spaces: it gets 413 and not bad_json, so its size counts
    // before its content.
    for (const Case& c : cases) {
        const auto r = d.client->Post(c.path, {{"Authorization", "Bearer " + d.token}}, c.body, "application/json");
        EXPECT_EQ(Status(r), c.status) << c.what;
        EXPECT_EQ(Body(r)["error"], c.code) << c.what << ": " << (r ? r->body : "");
    }
    // Reading the same name that the commits used: 404 means that not even a first version was
    // made.
    EXPECT_EQ(Status(d.Get("/v1/saved-games/SAVE")), 404) << "nothing committed";
    EXPECT_EQ(Body(d.Get("/v1/achievements"))["achievements"], json::array());
    EXPECT_EQ(Body(server.Client()->Get("/v1/leaderboards/bounds"))["rows"], json::array());

    // A name by the rule of `services rename`.
    for (const std::string& bad : {std::string(), std::string("   "), std::string(65, 'n'), std::string("tab\there"),
                                   std::string("bell\x07"), std::string("\xc3\x28")}) {
        std::string body = "{\"displayName\": \"" + bad + "\"}";  // text that is not UTF-8 as it is
        // The JSON library throws when it has to write out text that is not UTF-8. For that one
        // name the body put together by hand above is kept and sent. The others are replaced by a
        // properly escaped body, so a tab or a bell reaches the server as a character of the name
        // and not as broken JSON.
        try {
            body = json{{"displayName", bad}}.dump();
        } catch (const json::exception&) {
        }
        const auto r =
            d.client->Put("/v1/profile/name", {{"Authorization", "Bearer " + d.token}}, body, "application/json");
        EXPECT_EQ(Status(r), 400) << bad;
    }
    // The name from signing in is still there after six refused changes.
    EXPECT_EQ(Body(d.Get("/v1/profile"))["displayName"], "Ana");
    // Letters outside ASCII and an emoji are allowed, so the rule is not simply plain ASCII.
    EXPECT_EQ(Status(d.Put("/v1/profile/name", {{"displayName", "Ana María 🚀"}})), 200);
    EXPECT_EQ(Body(d.Get("/v1/profile"))["displayName"], "Ana María 🚀");

    // Query values are held to bounds as the bodies are: an unknown span, a limit of 101 and a
    // radius of 26 are refused, not quietly brought back into range.
    EXPECT_EQ(Status(d.Get("/v1/leaderboards/bounds?span=month")), 400);
    EXPECT_EQ(Status(d.Get("/v1/leaderboards/bounds?limit=101")), 400);
    EXPECT_EQ(Status(d.Get("/v1/leaderboards/bounds/around-me?radius=26")), 400);
    EXPECT_EQ(Body(d.Get("/v1/nowhere"))["error"], "not_found");
}

// Making a device needs no token, so this limit can go by address alone. With the rate at 12 three
// devices are made at once and the fourth is refused. The test needs a server of its own, since
// the shared one has its limits lifted.
TEST(ServerApi, AFloodIsRefusedWith429AndRetryAfter) {
    ServerProcess server({"--rate-account", "60", "--rate-devices", "12"});
    ASSERT_TRUE(server.Listening());
    // New devices from one address.
    std::vector<int> made;
    auto client = server.Client();
    for (int i = 0; i < 4; ++i) made.push_back(Status(client->Post("/v1/devices", "", "application/json")));
    EXPECT_EQ(made, (std::vector<int>{201, 201, 201, 429}));
    const auto refused = client->Post("/v1/devices", "", "application/json");
    EXPECT_EQ(Body(refused)["error"], "rate_limited");
    // The result is tested first, so a lost connection fails the expectation instead of crashing
    // the test.
    EXPECT_TRUE(refused && !refused->get_header_value("Retry-After").empty());
}

// Sends reports faster than the account's rate allows and compares what was answered with what was
// stored. The scores rise with each report, so the last accepted one is also the highest, and a
// refused report that was stored after it would show as a higher score.
TEST(ServerApi, AnAccountsFloodIsRefusedAndStoresNothing) {
    ServerProcess server({"--rate-account", "60"});
    Device d(server);
    // The run's account and session from the answers the device has, not from more requests.
    const std::string me = d.SignIn()["playerId"], session = d.sessionId;
    // Starts below the lowest score sent, so a run in which nothing was accepted cannot match a
    // stored row by chance.
    int ok = 0, limited = 0, best = -1;
    std::string retryAfter;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) {
        const auto r = d.Post("/v1/leaderboards/flood/scores",
                              {{"score", i}, {"run", server::Base64Encode(CaseRunBytes(me, session, i))}});
        if (Status(r) == 202) {
            ++ok;
            best = i;
        }
        if (Status(r) == 429) {
            ++limited;
            retryAfter = r->get_header_value("Retry-After");
        }
    }
    // A rate of 60 a minute gives a burst of 60 / 6 = 10. The floor is one lower, to leave a
    // little room.
    EXPECT_GE(ok, 9);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The allowance refills while the loop runs, so the ceiling grows with the time taken: a loop
    // of 2.5 seconds may see up to 11 + 2 = 13 accepted.
    EXPECT_LE(ok, 11 + static_cast<int>(seconds)) << "a burst of a sixth of the minute's rate, then one a second";
    // No third kind of answer: a report is either taken or told to wait.
    EXPECT_EQ(ok + limited, 40);
    EXPECT_FALSE(retryAfter.empty());
    // Accepts whatever was stored, so a report that was refused but kept all the same would now
    // reach the leaderboard.
    AcceptPendingRuns();
    const json rows = Body(server.Client()->Get("/v1/leaderboards/flood"))["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["score"], best) << "the refused reports were not kept";
    EXPECT_TRUE(server.LogShows("\"status\":429"));
}

// Follows codes through their life: made, typed in by a person, used up, replaced by a newer one,
// and guessed at until the limit closes. The addresses of the devices matter, because wrong codes
// count against them.
TEST(ServerApi, ALinkCodeJoinsAnotherDeviceOnceAndWrongCodesAreLimited) {
    // Wrong codes are counted per address in the database: each device comes from its own.
    ServerProcess server({"--trusted-proxy", "127.0.0.1"});
    Device phone(server, "198.18.1.1"), browser(server, "198.18.1.2"), other(server, "198.18.1.3");
    const json account = phone.SignIn("Ana");
    EXPECT_EQ(Status(browser.Post("/v1/link-codes")), 404) << "a device without an account has no code to give";
    ASSERT_EQ(Status(phone.Post("/v1/saved-games/SAVE/commits", Commit(0, "from the phone"))), 200);

    const auto made = phone.Post("/v1/link-codes");
    ASSERT_EQ(Status(made), 201);
    const std::string code = Body(made)["code"];
    ASSERT_EQ(code.size(), 8u);
    // Checks that the code has no character from outside the server's alphabet.
    EXPECT_EQ(code.find_first_not_of(server::kLinkCodeAlphabet), std::string::npos) << code;
    EXPECT_GT(Body(made)["expiresMs"].get<std::int64_t>(), 0);

    // Entered as a person types it: lower case, with a dash.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto joined = browser.Post("/v1/link-codes/redeem", {{"code", typed}});
    ASSERT_EQ(Status(joined), 200) << (joined ? joined->body : "");
    EXPECT_EQ(Body(joined)["playerId"], account["playerId"]);
    // The joined device reads the commit made on the phone, so it shares the account's data and
    // not just its player id.
    EXPECT_EQ(Body(browser.Get("/v1/saved-games/SAVE"))["data"], Base64("from the phone"));
    EXPECT_EQ(Status(other.Post("/v1/link-codes/redeem", {{"code", code}})), 404) << "a code is used once";

    // A new code replaces the older unused one.
    const std::string first = Body(phone.Post("/v1/link-codes"))["code"];
    const std::string second = Body(phone.Post("/v1/link-codes"))["code"];
    // The older code stops working as soon as the newer one is made, though nobody used it. This
    // is the second 404 for this device, still below the five that bring the limit, so it can
    // redeem the right code further down.
    EXPECT_EQ(Status(other.Post("/v1/link-codes/redeem", {{"code", first}})), 404);

    // Five wrong codes, then even the right one is refused for a while.
    Device guesser(server, "198.18.1.4");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Status(guesser.Post("/v1/link-codes/redeem", {{"code", "AAAAAAAA"}})), 404);
    // Five characters where a code has eight. It still counts as the fifth wrong try, so badly
    // formed guesses are not free.
    EXPECT_EQ(Status(guesser.Post("/v1/link-codes/redeem", {{"code", "0O1IL"}})), 404);
    // A valid code that nobody has used, so the 429 can come only from the count of wrong tries.
    const auto limited = guesser.Post("/v1/link-codes/redeem", {{"code", second}});
    EXPECT_EQ(Status(limited), 429);
    EXPECT_FALSE(limited->get_header_value("Retry-After").empty());
    EXPECT_EQ(Status(guesser.Get("/v1/profile")), 404) << "not joined";
    // The limit counts the address too: another device from it is refused.
    Device neighbour(server, "198.18.1.4");
    EXPECT_EQ(Status(neighbour.Post("/v1/link-codes/redeem", {{"code", second}})), 429);
    // Redeeming succeeds after two refused tries with the same code, so a try turned away by the
    // limit does not use the code up.
    EXPECT_EQ(Status(other.Post("/v1/link-codes/redeem", {{"code", second}})), 200) << "others are not limited";
    // Read at the end, when this code has been made, refused and redeemed, so the log covers all
    // three.
    EXPECT_EQ(server.Log().find(second), std::string::npos) << "codes are never logged";
    EXPECT_EQ(server.Log().find(phone.token), std::string::npos) << "tokens are never logged";
}

// Calls the account functions directly with times of its own choosing, so ten minutes pass without
// waiting.
TEST(ServerApi, ALinkCodeExpiresAfterTenMinutes) {
    server::DbPool& pool = test::SharedPool();
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::int64_t account = 0;
    // Makes the owner's device with its account, a code for that account, and a second device that
    // will join, in a single transaction. The code and the joining device come back as a pair.
    const auto made = pool.Transact(server::Isolation::ReadCommitted, [&](server::DbTransaction& tx) {
        const std::int64_t owner = server::CreateDevice(tx, now);
        server::ProfileOfDevice(tx, owner, "Ana", now, &account);
        return std::make_pair(server::NewLinkCode(tx, account, now), server::CreateDevice(tx, now));
    });
    // Plain names, not a structured binding: lambdas below use them.
    const auto& code = made.first;
    const std::int64_t joiner = made.second;
    // Ten minutes in milliseconds, 600000, counted from the time passed in and not from the clock.
    EXPECT_EQ(code.expiresMs, now + 10 * 60 * 1000);
    auto redeem = [&](const std::string& text, std::int64_t at) {
        return pool.Transact(server::Isolation::ReadCommitted, [&](server::DbTransaction& tx) {
            return server::RedeemLinkCode(tx, joiner, "192.0.2.1", text, at, nullptr);
        });
    };
    // The last valid moment is one millisecond before expiresMs; at expiresMs itself the code is
    // refused. The next step redeems the same code at expiresMs - 1, which also shows that the
    // refused try did not use it up.
    EXPECT_EQ(redeem(code.code, code.expiresMs), server::Redeem::BadCode) << "expired at its time";
    std::int64_t joined = 0;
    pool.Transact(server::Isolation::ReadCommitted, [&](server::DbTransaction& tx) {
        EXPECT_EQ(server::RedeemLinkCode(tx, joiner, "192.0.2.2", code.code, code.expiresMs - 1, &joined),
                  server::Redeem::Joined);
    });
    EXPECT_EQ(joined, account);
}

// Joins two devices to one account, revokes from one of them, and checks that both old tokens stop
// working while the caller gets a new one in the answer.
TEST(ServerApi, RevokingEverySessionSignsOutEveryDevice) {
    const ServerProcess& server = SharedServer();
    Device phone(server), tablet(server);
    const json account = phone.SignIn("Ana");
    // Sets signedIn to true first, so that finding it false after the revoking means that it was
    // reset.
    ASSERT_EQ(Status(phone.Put("/v1/device", {{"promptDismissed", false}, {"signedIn", true}})), 200);
    const std::string code = Body(phone.Post("/v1/link-codes"))["code"];
    ASSERT_EQ(Status(tablet.Post("/v1/link-codes/redeem", {{"code", code}})), 200);

    const json before = Body(phone.Get("/v1/device"));
    ASSERT_EQ(before["sessionId"].get<std::string>().size(), 16u);
    const auto revoked = phone.Post("/v1/sessions/revoke-all");
    ASSERT_EQ(Status(revoked), 200);
    const std::string fresh = Body(revoked)["token"];
    EXPECT_EQ(fresh.size(), 64u);
    EXPECT_EQ(Status(tablet.Get("/v1/profile")), 401) << "the other device must join again";
    EXPECT_EQ(Status(phone.Get("/v1/profile")), 401) << "the old token is gone too";
    // The device has to carry on with the new token; with the old one the requests below would get
    // 401.
    phone.token = fresh;
    const json device = Body(phone.Get("/v1/device"));
    EXPECT_EQ(device["signedIn"], false);
    EXPECT_EQ(device["promptDismissed"], false);
    EXPECT_NE(device["sessionId"], before["sessionId"]) << "a new session, a new id";
    // Revoking ends the sessions but leaves the device tied to its account: signing in again, even
    // under another name, gives the same player id.
    EXPECT_EQ(phone.SignIn("Other")["playerId"], account["playerId"]) << "still bound to the account";
}

// Plays the part of a browser: first the OPTIONS request it sends before a cross-origin PUT, then
// plain reads. Two origins are listed, to show that each is answered with its own name.
TEST(ServerApi, BrowsersOfListedOriginsOnlyMayCall) {
    ServerProcess server({"--cors-origin", "https://play.example", "--cors-origin", "http://127.0.0.1:8000"});
    auto c = server.Client();
    const auto preflight = c->Options("/v1/device", {{"Origin", "https://play.example"},
                                                     {"Access-Control-Request-Method", "PUT"},
                                                     {"Access-Control-Request-Headers", "authorization,content-type"}});
    ASSERT_EQ(Status(preflight), 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    // The request asked in lower case, but this search is case-sensitive: the answer has to spell
    // the header as "Authorization".
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
    const auto other =
        c->Options("/v1/device", {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "PUT"}});
    EXPECT_EQ(Status(other), 403);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    // The second listed origin gets itself back and not the first one, because the header can name
    // just one origin.
    const auto read = c->Get("/v1/leaderboards/cors", {{"Origin", "http://127.0.0.1:8000"}});
    EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8000");
    // Without this header a browser keeps the answer from the page that asked for it.
    EXPECT_FALSE(c->Get("/v1/leaderboards/cors", {{"Origin", "https://evil.example"}})
                     ->has_header("Access-Control-Allow-Origin"));
}

// Sends the same kind of request to two servers that differ in the trusted proxy alone, and tells
// from the 429s which address was counted.
TEST(ServerApi, TheClientsAddressComesFromATrustedProxyOnly) {
    // A burst of 3 new devices per address shows which address the server counted.
    ServerProcess direct({"--rate-devices", "12"});
    ServerProcess proxied({"--rate-devices", "12", "--trusted-proxy", "127.0.0.1"});
    // Opens a new client for each request, so the counting cannot depend on a kept connection.
    auto post = [](const ServerProcess& s, const std::string& forwarded) {
        httplib::Headers h;
        if (!forwarded.empty()) h.emplace("X-Forwarded-For", forwarded);
        return Status(s.Client()->Post("/v1/devices", h, "", "application/json"));
    };
    // Not behind a trusted proxy: a client's own X-Forwarded-For changes nothing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post(direct, "198.51.100." + std::to_string(i)), 201);
    // Four different addresses were claimed, but all four requests count against the real one, so
    // the fourth is refused.
    EXPECT_EQ(post(direct, "198.51.100.9"), 429);
    // Behind one: each client address has its own limit; what a client wrote before the proxy's
    // entry is not believed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post(proxied, "203.0.113.7"), 201);
    EXPECT_EQ(post(proxied, "203.0.113.7"), 429);
    EXPECT_EQ(post(proxied, "10.9.9.9, 203.0.113.7"), 429) << "the spoofed left part is ignored";
    // Another client behind the same proxy has its full allowance, so the proxy's own address is
    // not the one counted.
    EXPECT_EQ(post(proxied, "203.0.113.8"), 201);
    EXPECT_TRUE(proxied.LogShows("\"address\":\"203.0.113.8\""));
}

TEST(ServerApi, HealthAndMetricsTellTheStateWithoutSecrets) {
    const ServerProcess& server = SharedServer();
    Device d(server);
    // Signing in makes the server handle a profile.make request, which has to happen before the
    // metrics are read, or its lines would be missing.
    d.SignIn();
    auto c = server.Client();
    EXPECT_EQ(Body(c->Get("/healthz"))["status"], "ok");
    const auto metrics = c->Get("/metrics");
    ASSERT_EQ(Status(metrics), 200);
    // The space at the end of the pool names makes the whole name match, not just the start of a
    // longer one.
    for (const char* line : {"zo_http_requests_total{route=\"profile.make\",status=\"200\"}",
                             "zo_http_request_duration_seconds_bucket{route=\"profile.make\",le=\"+Inf\"}",
                             "zo_db_pool_size ", "zo_db_pool_in_use "})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line;
    EXPECT_EQ(metrics->body.find(d.token), std::string::npos);
    EXPECT_EQ(metrics->body.find(test::MigratedPostgres()->Password()), std::string::npos);
    EXPECT_EQ(server.Log().find(test::MigratedPostgres()->Password()), std::string::npos);
    const std::string log = server.Log();
    // Cuts the log into lines. "x\ny" gives "x" and then "y": when no newline is left, the rest is
    // taken whole and the loop ends. The views point into the copy held in log, which has to
    // outlive them.
    for (std::string_view rest = log; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) {
            EXPECT_TRUE(json::accept(line)) << "every log line is one JSON object: " << line;
        }
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
}

// Holds a commit open halfway through its body, asks the server to stop, and then lets the body go
// on. The order is kept by two signals: begun tells the test that the first half has been written,
// and rest lets the second half go.
TEST(ServerApi, SigtermLetsTheRequestsUnderWayFinishThenExitsZero) {
    // Idle connections end after one second, so a kept-alive one does not hold up the stop for
    // long. With four threads a busy worker is not what keeps the later health request from an
    // answer.
    ServerProcess server({"--threads", "4", "--keep-alive-seconds", "1"});
    Device d(server);
    d.SignIn();
    // A commit whose body is half sent when the signal arrives: the server reads the rest, stores
    // it and answers before it exits.
    const std::string body = Commit(0, std::string(600 * 1024, 'z')).dump();
    std::promise<void> begun;
    std::atomic<bool> rest{false};
    auto commit = std::async(std::launch::async, [&] {
        return Status(d.client->Post(
            "/v1/saved-games/SAVE/commits", d.Headers(), body.size(),
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // The client calls this again until the whole body is written. The promise may be
                // fulfilled once only, a second set_value would throw, so it is tied to the call
                // at offset 0.
                if (offset == 0) {
                    sink.write(body.data(), body.size() / 2);
                    begun.set_value();
                    return true;
                }
                while (!rest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Sends from where the first half ended, and no more than the client asked for.
                sink.write(body.data() + offset, std::min(length, body.size() - offset));
                return true;
            },
            "application/json"));
    });
    begun.get_future().wait();
    // The first half has been handed to the socket, but the server may not have read it yet. This
    // gives it time to start on the request before the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // On a thread of its own, because the server exits after the commit is answered, and the
    // commit waits for rest, which is set further down here. Waiting for the exit at this point
    // would block for good.
    auto exited = std::async(std::launch::async, [&] { return server.Terminate(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // An EXPECT and not an ASSERT: leaving the test here would skip setting rest, and the futures
    // would then wait in their destructors for a commit that cannot end.
    EXPECT_EQ(Status(server.Client()->Get("/healthz")), -1) << "no new connections once stopping";
    rest = true;
    EXPECT_EQ(commit.get(), 200) << "the request under way is answered";
    EXPECT_EQ(exited.get(), 0) << server.Log();
    EXPECT_TRUE(server.LogShows("\"event\":\"stopped\""));
    EXPECT_TRUE(server.LogShows("\"route\":\"saved_games.commit\",\"status\":200"));
}

// Stops the database under a running server and checks three things: a quick 503 in place of a
// hang, a health check that says so, and recovery without restarting the server.
TEST(ServerApi, ADatabaseThatGoesAwayIsA503InTimeAndServiceComesBack) {
    test::PostgresInstance* pg = test::MigratedPostgres();
    ServerProcess server;
    Device d(server);
    d.SignIn();
    // A request that works first, so the server has already used the database when it goes away.
    ASSERT_EQ(Status(d.Get("/v1/profile")), 200);
    ASSERT_TRUE(pg->Stop());
    // Repeated because the tries may fail in different ways: first on a connection that has gone
    // dead, later on opening a new one. Both have to answer within two seconds.
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const auto r = d.Get("/v1/profile");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(Status(r), 503);
        EXPECT_EQ(Body(r)["error"], "unavailable");
        EXPECT_LT(took, std::chrono::seconds(2));
    }
    EXPECT_EQ(Status(server.Client()->Get("/healthz")), 503);
    ASSERT_TRUE(pg->Resume());
    int status = 0;
    // Recovery may take a moment, so the request is repeated up to 50 times with 100 ms between
    // tries, about five seconds of waiting in all. One 200 ends the loop.
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = Status(d.Get("/v1/profile"));
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200) << "service comes back by itself";
    EXPECT_EQ(Status(server.Client()->Get("/healthz")), 200);
}

// Unlike a stopped database, a frozen one refuses nothing, so no error comes back by itself. The
// 503 has to come from the server's own time limits.
TEST(ServerApi, ADatabaseThatStopsAnsweringIsA503InTime) {
    test::PostgresInstance* pg = test::MigratedPostgres();
    ServerProcess server;
    Device d(server);
    d.SignIn();
    ASSERT_EQ(Status(d.Get("/v1/profile")), 200);
    // Connections are taken and nothing is answered: the kept connection and a new one both time out.
    ASSERT_TRUE(pg->Freeze(true));
    for (int i = 0; i < 2; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const auto r = d.Get("/v1/profile");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(Status(r), 503);
        EXPECT_LT(took, std::chrono::seconds(2));
    }
    // Has to come before the retries below, since nothing can be answered while the database is
    // frozen.
    ASSERT_TRUE(pg->Freeze(false));
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = Status(d.Get("/v1/profile"));
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
}

// Fills the server with a single idle connection and checks that the next one is told 503 with a
// Retry-After, and is not left waiting or dropped.
TEST(ServerApi, ConnectionsBeyondTheWorkersAndTheQueueAreAnswered503) {
    ServerProcess server({"--threads", "1", "--queue", "0", "--keep-alive-seconds", "3"});
    // One kept-alive connection holds the only worker; the next connection finds no room.
    auto holder = server.Client();
    // Waiting for the answer makes sure that the worker has taken this connection. It then keeps
    // it for up to three seconds without a request, which is the time the next client has to be
    // refused in.
    ASSERT_EQ(Status(holder->Get("/healthz")), 200);
    auto late = server.Client();
    const auto refused = late->Get("/healthz");
    EXPECT_EQ(Status(refused), 503);
    EXPECT_EQ(Body(refused)["error"], "unavailable");
    EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
    holder.reset();  // the worker is free again once its connection closes
    auto after = server.Client();
    int status = 0;
    // The worker is not free the instant the connection closes, so the first tries may still be
    // refused.
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = Status(after->Get("/healthz"));
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
    const std::string metrics = after->Get("/metrics")->body;  // on the connection that holds the worker
    // The leading newline ties the match to the start of a line, so a comment line that mentions
    // the name is passed over. The text searched for is 20 characters long with its newline and
    // final space, hence the + 20 that leads to the number.
    const auto shed = metrics.find("\nzo_http_shed_total ");
    ASSERT_NE(shed, std::string::npos);
    // At least one and not exactly one, because the retries above may have been refused and
    // counted as well.
    EXPECT_GE(std::stoi(metrics.substr(shed + 20)), 1) << "the refusal is counted";
}

// Posts reports whose run does not fit what is claimed: the wrong form, the wrong score, the wrong
// player or the wrong session. Then one good run is sent twice. The list of the player's own runs
// shows what was kept.
TEST(ServerRuns, AReportsRunIsCheckedAtOnceAndNothingOfARefusedOneIsKept) {
    const ServerProcess& server = SharedServer();
    Device ana(server), bea(server), anaElsewhere(server);
    ana.SignIn("Ana");
    bea.SignIn("Bea");
    // A second device of Ana's account: the same player, another session.
    const std::string code = Body(ana.Post("/v1/link-codes"))["code"];
    ASSERT_EQ(Status(anaElsewhere.Post("/v1/link-codes/redeem", {{"code", code}})), 200);
    const std::string me = ana.PlayerId(), session = ana.SessionId();
    // The player id has to be the same on both devices, or the case with the other session would
    // be refused for its player instead.
    ASSERT_EQ(anaElsewhere.PlayerId(), me);
    const std::string board = "runs.checked";
    const auto run = [](const std::vector<std::uint8_t>& bytes) { return server::Base64Encode(bytes); };
    struct Case {
        const char* what;
        json body;
        int status;
        const char* code;
    };
    // The run over 1 MiB is 1048577 bytes, about 1.4 million characters of base64, so the body as
    // a whole stays under 4 MiB and gets run_too_large, not too_large. The cases that follow the
    // gzip ones hold a run built for this test with one thing changed, such as a score of 11
    // reported with a run made for 10.
    const std::vector<Case> cases = {
        {"no run", {{"score", 10}}, 400, "run_required"},
        {"a run that is no string", {{"score", 10}, {"run", 5}}, 400, "bad_field"},
        {"a run that is not base64", {{"score", 10}, {"run", "not base64!"}}, 400, "bad_field"},
        {"a run over 1 MiB",
         {{"score", 10}, {"run", run(std::vector<std::uint8_t>((1 << 20) + 1, 7))}},
         413,
         "run_too_large"},
        {"a run that is not gzip", {{"score", 10}, {"run", run({'h', 'e', 'l', 'l', 'o'})}}, 400, "bad_run"},
        {"gzip of something else", {{"score", 10}, {"run", run(GzipBytes("GIF89a and so on\n\n"))}}, 400, "bad_run"},
        {"a raised score", {{"score", 11}, {"run", run(CaseRunBytes(me, session, 10))}}, 400, "bad_run"},
        {"another player's run",
         {{"score", 10}, {"run", run(CaseRunBytes(bea.PlayerId(), session, 10))}},
         400,
         "bad_run"},
        {"a run of the account's other session",
         {{"score", 10}, {"run", run(CaseRunBytes(me, anaElsewhere.SessionId(), 10))}},
         400,
         "bad_run"},
        {"a run played signed out", {{"score", 10}, {"run", run(CaseRunBytes("-", "-", 10, "-"))}}, 400, "bad_run"},
        {"a build that is no id",
         {{"score", 10}, {"run", run(CaseRunBytes(me, session, 10, "", "../../etc"))}},
         400,
         "bad_run"},
    };
    for (const Case& c : cases) {
        const auto r = ana.Post("/v1/leaderboards/" + board + "/scores", c.body);
        EXPECT_EQ(Status(r), c.status) << c.what;
        EXPECT_EQ(Body(r)["error"], c.code) << c.what << ": " << (r ? r->body : "");
    }
    // Has to be read before the good run below is posted, while the list should still be empty.
    EXPECT_EQ(Body(ana.Get("/v1/me/runs"))["runs"], json::array()) << "nothing of a refused report is kept";

    // A run posted twice: its nonce is taken once.
    const json twice = ana.ScoreBody(10, "00000000000000aa");
    // The same body both times, so the nonce in the run is the same. The first report is taken;
    // the second is refused although nothing else about it is wrong.
    EXPECT_EQ(Status(ana.Post("/v1/leaderboards/" + board + "/scores", twice)), 202);
    const auto again = ana.Post("/v1/leaderboards/" + board + "/scores", twice);
    EXPECT_EQ(Status(again), 400);
    EXPECT_EQ(Body(again)["error"], "bad_run");
    // Exactly one: the first post was kept and the repeat added nothing.
    EXPECT_EQ(Body(ana.Get("/v1/me/runs"))["runs"].size(), 1u);
}

// Looks at one run through three pairs of eyes, its owner, another player and a client without a
// token, before and after it is accepted.
TEST(ServerRuns, APendingRunIsItsOwnersAndAnAcceptedOneEveryones) {
    const ServerProcess& server = SharedServer();
    Device ana(server), bea(server);
    ana.SignIn("Ana");
    bea.SignIn("Bea");
    const std::string board = "runs.shown";
    // Kept in a variable so that the run handed out later can be compared with the one sent.
    const json body = ana.ScoreBody(420);
    const auto posted = ana.Post("/v1/leaderboards/" + board + "/scores", body);
    ASSERT_EQ(Status(posted), 202);
    const json answer = Body(posted);
    EXPECT_EQ(answer["kept"], false);
    EXPECT_TRUE(answer["rank"].is_null());
    EXPECT_EQ(answer["status"], "pending");
    const std::string runId = answer["runId"];
    auto anyone = server.Client();
    EXPECT_EQ(Body(anyone->Get("/v1/leaderboards/" + board))["rows"], json::array()) << "pending: not ranked";
    // The same 404 as for an id that does not exist, so the answer does not tell a stranger that
    // there is a pending run.
    EXPECT_EQ(Status(anyone->Get("/v1/runs/" + runId)), 404);
    EXPECT_EQ(Status(bea.Get("/v1/runs/" + runId)), 404) << "another player";
    const json own = Body(ana.Get("/v1/runs/" + runId));
    EXPECT_EQ(own["status"], "pending");
    EXPECT_EQ(own["run"], body["run"]);
    // Filtered by leaderboard, so the single row expected next is the run just posted.
    const json mine = Body(ana.Get("/v1/me/runs?leaderboard=" + board + "&limit=5"));
    ASSERT_EQ(mine["runs"].size(), 1u);
    EXPECT_EQ(mine["runs"][0]["runId"], runId);
    EXPECT_EQ(mine["runs"][0]["status"], "pending");
    EXPECT_TRUE(mine["runs"][0]["firstBadFrame"].is_null());
    EXPECT_EQ(Status(anyone->Get("/v1/me/runs")), 401);
    EXPECT_EQ(Status(ana.Get("/v1/me/runs?limit=0")), 400);
    EXPECT_EQ(Status(ana.Get("/v1/me/runs?leaderboard=b*d")), 400);

    // From here on the run is public: the client without a token that got 404 above now gets the
    // run, its score and the player's name.
    AcceptPendingRuns();
    const json watched = Body(anyone->Get("/v1/runs/" + runId));
    EXPECT_EQ(watched["status"], "accepted");
    EXPECT_EQ(watched["run"], body["run"]);
    EXPECT_EQ(watched["score"], 420);
    EXPECT_EQ(watched["displayName"], "Ana");
    EXPECT_EQ(watched["leaderboardId"], board);
    const json rows = Body(anyone->Get("/v1/leaderboards/" + board))["rows"];
    ASSERT_EQ(rows.size(), 1u);
    // The row carries the run's id, so whoever sees a score can fetch the run behind it.
    EXPECT_EQ(rows[0]["runId"], runId);
    EXPECT_EQ(Body(ana.Get("/v1/leaderboards/" + board + "/around-me"))["me"]["runId"], runId);
    // The id has to match as a whole; one more character at the end finds nothing.
    EXPECT_EQ(Status(anyone->Get("/v1/runs/" + runId + "x")), 404);
    // The encoded slash makes the id look like a path to a parent folder. It is answered as an
    // unknown run.
    EXPECT_EQ(Status(anyone->Get("/v1/runs/..%2f..")), 404);
}

}  // namespace
}  // namespace zo

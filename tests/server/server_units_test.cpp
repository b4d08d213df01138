// The server's small parts: the leaderboards' UTC spans, base64, link codes as people type them,
// settings from flags, the environment and the secret file, token buckets, and migrations that
// several nodes apply at once; a run's header as the report reads it, and the verdict line of
// `zeltaorvo verify` as a verifier reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "server/api_common.h"
#include "server/core_authenticate.h"
#include "server/migrations.h"
#include "server/rate_limiter.h"
#include "server/run_header.h"
#include "server/server_settings.h"
#include "server/time_util.h"
#include "server/verifier.h"
#include "server_fixture.h"

namespace zo {
namespace {

using namespace server;

std::int64_t Utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    const sys_days day = year(y) / month(m) / d;
    return duration_cast<milliseconds>((day + hours(hour) + minutes(minute)).time_since_epoch()).count();
}

TEST(ServerSpans, WeeksBeginOnMondayAndDaysAtMidnightUtc) {
    struct Case {
        std::int64_t now;
        std::int64_t week;
        std::int64_t day;
    };
    const Case cases[] = {
        {Utc(2027, 1, 6, 12), Utc(2027, 1, 4), Utc(2027, 1, 6)},        // a Wednesday
        {Utc(2027, 1, 4, 0), Utc(2027, 1, 4), Utc(2027, 1, 4)},         // Monday 00:00 begins its week
        {Utc(2027, 1, 4, 0) - 1, Utc(2026, 12, 28), Utc(2027, 1, 3)},   // Sunday 23:59:59.999
        {Utc(2027, 1, 10, 23, 59), Utc(2027, 1, 4), Utc(2027, 1, 10)},  // Sunday evening
        {Utc(2028, 3, 1, 6), Utc(2028, 2, 28), Utc(2028, 3, 1)},        // across a leap day
        {Utc(1970, 1, 1, 5), Utc(1969, 12, 29), Utc(1970, 1, 1)},       // the epoch was a Thursday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpanStartMs(Span::Week, c.now), c.week) << c.now;
        EXPECT_EQ(SpanStartMs(Span::Day, c.now), c.day) << c.now;
        EXPECT_EQ(SpanStartMs(Span::All, c.now), 0);
    }
    EXPECT_EQ(ParseSpan("week"), Span::Week);
    EXPECT_FALSE(ParseSpan("Week"));
    EXPECT_FALSE(ParseSpan(""));
}

TEST(ServerBase64, RoundTripsEveryLengthAndRefusesAnythingElse) {
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 70; ++n) {
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n;
        bytes.push_back(static_cast<std::uint8_t>(n * 37 + 250));
    }
    EXPECT_EQ(Base64Encode(std::vector<std::uint8_t>{'h', 'i'}), "aGk=");
    for (const char* bad : {"aGk", "aGk==", "aG=k", "a Gk=", "aGk=\n", "aGl=", "aR==", "====", "aGk=aGk="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(ServerLinkCodes, AreReadAsPeopleTypeThem) {
    EXPECT_EQ(NormalizeLinkCode("abcd-2345"), "ABCD2345");
    EXPECT_EQ(NormalizeLinkCode(" AB CD 23 45 "), "ABCD2345");
    for (const char* bad : {"ABCD234", "ABCD23456", "ABCD0345", "ABCDI345", "ABCD 23_5", "", "ABCD2345\n"})
        EXPECT_FALSE(NormalizeLinkCode(bad)) << bad;
    EXPECT_EQ(kLinkCodeAlphabet.size(), 31u);
    EXPECT_TRUE(IsTokenForm(std::string(64, 'f')));
    EXPECT_FALSE(IsTokenForm(std::string(64, 'F')));
    EXPECT_FALSE(IsTokenForm(std::string(63, 'f')));
}

class ServerSettingsTest : public ::testing::Test {
protected:
    SettingsParse Parse(std::vector<std::string> args, std::vector<std::string> env = {}) {
        std::vector<char*> argv = {const_cast<char*>("zeltaorvo-server")};
        for (std::string& a : args) argv.push_back(a.data());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        return ParseServerSettings(static_cast<int>(argv.size()), argv.data(), envp.data());
    }
    test::TempDir dir{"server_settings"};
    std::string urlFile = [this] {
        const auto path = dir / "url";
        std::ofstream(path) << "postgresql://zo:secret@127.0.0.1:5432/zo\n";
        return path.string();
    }();
};

TEST_F(ServerSettingsTest, FlagsWinOverTheEnvironmentAndTheUrlComesFromItsFile) {
    const auto parsed =
        Parse({"--database-url-file", urlFile, "--port=9000", "--cors-origin", "https://a.example"},
              {"ZO_SERVER_PORT=7000", "ZO_SERVER_THREADS=3",
               "ZO_SERVER_CORS_ORIGIN=https://b.example,https://c.example", "ZO_SERVER_TRUSTED_PROXY=10.0.0.1,::1"});
    ASSERT_TRUE(parsed.settings) << parsed.error;
    EXPECT_EQ(parsed.settings->port, 9000);
    EXPECT_EQ(parsed.settings->threads, 3);
    EXPECT_EQ(parsed.settings->databaseUrl, "postgresql://zo:secret@127.0.0.1:5432/zo");
    EXPECT_EQ(parsed.settings->corsOrigins, std::vector<std::string>{"https://a.example"});
    EXPECT_EQ(parsed.settings->trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
    const auto help = Parse({"--help"});
    EXPECT_TRUE(help.exitNow);
    for (const char* flag : {"--database-url-file", "--trusted-proxy", "--cors-origin", "--rate-account"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
}

TEST_F(ServerSettingsTest, BadSettingsAreOneLineThatNamesThem) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* names;
    };
    const std::vector<Case> cases = {
        {{}, {}, "--database-url-file"},
        {{"--database-url-file", (dir / "missing").string()}, {}, "cannot read"},
        {{"--database-url-file", urlFile, "--port", "70000"}, {}, "--port"},
        {{"--database-url-file", urlFile, "--threads", "0"}, {}, "--threads"},
        {{"--database-url-file", urlFile, "--trusted-proxy", "proxy.example"}, {}, "--trusted-proxy"},
        {{"--database-url-file", urlFile, "--cors-origin", "https://a.example/path"}, {}, "--cors-origin"},
        {{"--database-url-file", urlFile, "--nonsense"}, {}, "--nonsense"},
        {{"--database-url-file", urlFile, "--port"}, {}, "--port"},
        {{"--database-url-file", urlFile}, {"ZO_SERVER_DB_POOL=many"}, "ZO_SERVER_DB_POOL"},
    };
    for (const Case& c : cases) {
        const auto parsed = Parse(c.args, c.env);
        EXPECT_FALSE(parsed.settings) << c.names;
        EXPECT_NE(parsed.error.find(c.names), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
        EXPECT_EQ(parsed.error.find("secret"), std::string::npos) << "the password is never shown";
    }
}

TEST(ServerRateLimiter, SpendsTheBurstThenWaitsForTheRefill) {
    RateLimiter limiter(/*perSecond=*/0.5, /*burst=*/3, /*maxKeys=*/4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a"), 0);
    EXPECT_EQ(limiter.Take("a"), 2) << "one token back in two seconds";
    EXPECT_EQ(limiter.Take("b"), 0) << "keys are limited apart";
    for (int i = 0; i < 10; ++i) limiter.Take("k" + std::to_string(i));  // past the bound of keys
    EXPECT_EQ(limiter.Take("k9"), 0) << "a bounded table still limits the newest keys";
    EXPECT_GT(limiter.Take("k9") + limiter.Take("k9") + limiter.Take("k9"), 0);
}

TEST(ServerMigrations, NodesStartingAtOnceApplyEachMigrationOnce) {
    test::PostgresInstance* pg = test::MigratedPostgres();
    ASSERT_TRUE(pg);
    std::string error;
    ASSERT_TRUE(pg->CreateDatabase("fresh_nodes", &error)) << error;
    std::vector<std::future<std::vector<std::int32_t>>> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(std::async(std::launch::async,
                                   [&] { return ApplyMigrations(pg->Url("fresh_nodes"), std::chrono::seconds(5)); }));
    std::size_t applied = 0;
    for (auto& n : nodes) applied += n.get().size();
    EXPECT_EQ(applied, Migrations().size()) << "each migration by one node";
    EXPECT_TRUE(ApplyMigrations(pg->Url("fresh_nodes"), std::chrono::seconds(5)).empty());
    EXPECT_EQ(Migrations().front().version, 1);
}

TEST(RunHeaders, OnlyTheHeadersStartIsReadAndItsValuesAreChecked) {
    std::string why;
    const auto header = ReadRunHeader(test::CaseRunBytes("pabc", "00112233445566ff", 1200, "aa00aa00aa00aa00"), &why);
    ASSERT_TRUE(header) << why;
    EXPECT_EQ(header->score, 1200);
    EXPECT_EQ(header->account, "pabc");
    EXPECT_EQ(header->session, "00112233445566ff");
    EXPECT_EQ(header->nonce, "aa00aa00aa00aa00");
    EXPECT_EQ(header->build, "0123456789abcdef");
    // A header that goes on past its bound, with the run's whole text far larger than it.
    std::string endless = "zeltaorvo-run 1\nbuild 0123456789abcdef\nscore 1\n";
    for (int i = 0; endless.size() < 200'000; ++i) endless += "padding" + std::to_string(i) + " x\n";
    EXPECT_FALSE(ReadRunHeader(test::GzipBytes(endless), &why));
    EXPECT_NE(why.find("8 KiB"), std::string::npos) << why;
    for (const char* text : {"zeltaorvo-run 2\nbuild 0123456789abcdef\n\n", "zeltaorvo-run 1\nscore 1\nscore 2\n\n",
                             "zeltaorvo-run 1\nbuild 0123456789ABCDEF\nscore 1\naccount p\nsession -\nnonce -\n\n",
                             "zeltaorvo-run 1\nbuild 0123456789abcdef\nscore -1\naccount p\nsession -\nnonce -\n\n"})
        EXPECT_FALSE(ReadRunHeader(test::GzipBytes(text), &why)) << text;
}

TEST(VerifyLines, OnlyAWholeVerdictThatAgreesWithItsStatusIsTaken) {
    const std::string accepted = R"({"verdict":"accepted","claimed":{"score":50},"seconds":0.1})"
                                 "\n";
    ASSERT_TRUE(ParseVerifyLine(accepted, 0, 50));
    EXPECT_EQ(ParseVerifyLine(accepted, 0, 50)->status, RunStatus::Accepted);
    const auto rejected = ParseVerifyLine(R"({"verdict":"rejected","reason":"check at frame 60\u0007","bad_frame":60})"
                                          "\n",
                                          1, 50);
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->status, RunStatus::Rejected);
    EXPECT_EQ(rejected->firstBadFrame, 60);
    EXPECT_EQ(rejected->reason, "check at frame 60?") << "kept printable";
    EXPECT_EQ(ParseVerifyLine(R"({"verdict":"unverifiable","reason":"build"})"
                              "\n",
                              1, 50)
                  ->status,
              RunStatus::Unverifiable);
    struct Case {
        const char* what;
        std::string output;
        int status;
    };
    const std::vector<Case> refused = {
        {"accepted with a failing status", accepted, 1},
        {"rejected with status 0", "{\"verdict\":\"rejected\"}\n", 0},
        {"another status", "{\"verdict\":\"rejected\"}\n", 3},
        {"another run's score",
         R"({"verdict":"accepted","claimed":{"score":51}})"
         "\n",
         0},
        {"no claim", "{\"verdict\":\"accepted\"}\n", 0},
        {"pending", "{\"verdict\":\"pending\"}\n", 1},
        {"a second line", accepted + accepted, 0},
        {"no line end", accepted.substr(0, accepted.size() - 1), 0},
        {"not JSON", "accepted\n", 0},
        {"a bad frame that is no number", "{\"verdict\":\"rejected\",\"bad_frame\":\"x\"}\n", 1},
        {"nothing", "", 1},
    };
    for (const Case& c : refused) EXPECT_FALSE(ParseVerifyLine(c.output, c.status, 50)) << c.what;
}

}  // namespace
}  // namespace zo

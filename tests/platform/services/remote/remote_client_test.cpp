// The services server's client without a server: addresses, the API's encodings, the session file,
// and what the game gets when no answer comes (no connection, no reply in time), frames later and
// without a frame waiting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/core/world.h"
#include "platform/services/remote/http_services_transport.h"
#include "platform/services/remote/remote_game_services_client.h"
#include "platform/services/remote/services_json.h"
#include "support/fake_services_presenter.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

// Plain http is accepted for loopback hosts, while https may name any host.
TEST(ServicesUrl, TakesServersAndRefusesWhatIsNoneOrWouldSendTheSessionInTheClear) {
    // Rows that are refused leave `origin` and `prefix` empty, since the loop does not compare
    // them.
    struct Case {
        std::string_view text;
        bool ok;
        std::string_view origin = "";
        std::string_view prefix = "";
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080"},
        {"http://localhost", true, "http://localhost:80"},
        {"http://[::1]:9000/", true, "http://[::1]:9000"},
        {"https://services.example.org/zo/", true, "https://services.example.org:443", "/zo"},
        {"https://10.0.0.5:8443", true, "https://10.0.0.5:8443"},
        {"http://example.org", false},  // the token would cross the network in the clear
        {"http://127.0.0.1.example.org", false},
        {"http://10.0.0.5:80", false},
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:8080", false},
        {"https://user:pw@example.org", false},
        {"https://example.org/?q=1", false},
        {"https://example.org/a/../b", false},
        {"https://example.org:0", false},
        {"https://example.org:65536", false},
        {"https://example.org:", false},
        {"https://", false},
        {"https://exa mple.org", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto url = ServicesUrl::Parse(c.text, &error);
        EXPECT_EQ(url.has_value(), c.ok) << c.text << ": " << error;
        // A refusal has to say why, so the error text must not be empty; there is no URL to
        // compare then.
        if (!url || !c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(url->Origin(), c.origin) << c.text;
        EXPECT_EQ(url->prefix, c.prefix) << c.text;
    }
}

TEST(ServicesJson, Base64RoundTripsAndRefusesWhatIsNotStrictBase64) {
    // The lengths 0 to 6 meet each padding: one byte over a group of three ends in "==", two in
    // "=", and a full group in none.
    for (std::string_view text : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\x00\x80"}) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        const auto back = services_json::FromBase64(services_json::Base64(bytes));
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, bytes);
    }
    // A fixed answer, since a round trip alone would also pass with a wrong alphabet used both
    // ways: "foo" gives "Zm9v" and the lone "b" gives "Yg==".
    EXPECT_EQ(services_json::Base64({'f', 'o', 'o', 'b'}), "Zm9vYg==");
    // In order: a length that is no multiple of four, a character outside the alphabet, a letter
    // after padding, padding in front, data after padding, and a trailing newline.
    for (std::string_view bad : {"Zm9", "Zm9v!A==", "Zg=a", "=Zg=", "Zg==Zg==", "Zm9v\n"})
        EXPECT_FALSE(services_json::FromBase64(bad)) << bad;
}

TEST(ServicesJson, AnswersOfTheWrongShapeAreRefused) {
    // The accepted shape comes first; the next two change one field each, an empty id and a name
    // that is a number.
    EXPECT_TRUE(services_json::Profile(R"({"playerId": "p1", "displayName": "Ana", "createdMs": 5})"));
    EXPECT_FALSE(services_json::Profile(R"({"playerId": "", "displayName": "Ana", "createdMs": 5})"));
    EXPECT_FALSE(services_json::Profile(R"({"playerId": "p1", "displayName": 7, "createdMs": 5})"));
    EXPECT_FALSE(services_json::Profile("not json"));
    EXPECT_FALSE(services_json::Token(R"({"token": "abc"})"));
    // The same shape with 64 characters in place of three is accepted, so it is the token's form
    // that is checked.
    EXPECT_TRUE(services_json::Token(R"({"token": ")" + std::string(64, 'a') + "\"}"));
    EXPECT_FALSE(services_json::Rows(R"({"rows": [{"rank": 0, "playerId": "p", "displayName": "A", "score": 1,
                                                   "reportedMs": 1}]})"))
        << "ranks start at 1";
    EXPECT_FALSE(services_json::Rows(R"({"rows": [{"rank": 1, "playerId": "p", "displayName": "A", "score": -1,
                                                   "reportedMs": 1}]})"));
    EXPECT_FALSE(services_json::Version(R"({"name": "../x", "version": 1, "baseVersion": 0, "data": "",
                                            "playedMs": 0, "modifiedMs": 0})"));
    // A null cover is accepted, and the data arrives decoded: "Zm9v" is the three bytes of "foo".
    const auto version = services_json::Version(R"({"name": "SAVE", "version": 2, "baseVersion": 1, "data": "Zm9v",
                                                    "cover": null, "playedMs": 7, "modifiedMs": 9})");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->Data, (std::vector<std::uint8_t>{'f', 'o', 'o'}));
    // A device's public session id: 16 lower-case hex digits, beside the device's state or in it.
    EXPECT_EQ(services_json::SessionId(R"({"token": "t", "sessionId": "0123456789abcdef"})"), "0123456789abcdef");
    EXPECT_EQ(services_json::SessionId(R"({"device": {"signedIn": true, "sessionId": "00000000000000ff"}})"),
              "00000000000000ff");
    // Upper-case digits, 15 digits in place of 16, a number, no id and text that is not JSON each
    // give an empty string, which callers can take as no id.
    for (std::string_view bad : {R"({"sessionId": "0123456789ABCDEF"})", R"({"sessionId": "0123456789abcde"})",
                                 R"({"sessionId": 7})", R"({})", "not json"})
        EXPECT_EQ(services_json::SessionId(bad), "") << bad;
}

TEST(SessionToken, IsKeptForItsOwnerOnlyAndReplacedWhole) {
    test::TempDir dir("session");
    const SessionTokenFile file(dir / "services-session");
    // Before the first Write there is no file, which reads as no session and not as a failure.
    EXPECT_FALSE(file.Read());
    const std::string token(64, 'c');
    ASSERT_TRUE(file.Write(token));
    struct stat info {};
    ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type; 0600 lets the owner read and
    // write and gives nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(file.Read(), token);
    ASSERT_TRUE(file.Write(std::string(64, 'd')));
    EXPECT_EQ(file.Read(), std::string(64, 'd'));
    // No "services-session.new" may stay beside the file after a second Write, since it could hold
    // a token too.
    EXPECT_FALSE(std::filesystem::exists(dir / "services-session.new"));
    // Opening the stream empties the file first, so the token from the last Write is gone and just
    // the damaged text is left.
    std::ofstream(file.Path()) << "not a token\n";
    EXPECT_FALSE(file.Read()) << "a damaged file counts as no session";
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(std::filesystem::exists(file.Path()));
}

/// A loopback port: listening without ever answering, or (closed) refusing connections.
class Listener {
public:
    explicit Listener(bool listen) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then
        // tells which, in network byte order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        // A listening socket that is not accepted from still lets clients connect, as the system
        // finishes the handshake and queues them, so a request goes out and gets no reply. Closing
        // the socket after its port was read leaves an address where connections are refused.
        if (listen) {
            ::listen(_fd, 8);
        } else {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Listener() {
        // After the constructor closed the socket _fd is -1, so the number is not closed twice.
        if (_fd >= 0) ::close(_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    int _fd = -1;
};

// A catalogue with one achievement and one leaderboard; the map ties the key "board" to the id
// "ID_BOARD", by which a test below reports its score.
ServicesCatalogue OneOfEach() {
    std::string error;
    auto catalogue = ServicesCatalogue::Parse(
        R"({"achievements": [{"key": "first", "name": "First", "description": "d", "icon": "i"}],
            "leaderboards": [{"key": "board", "name": "Best"}]})",
        "catalogue.json", {{"first", "ID_FIRST"}, {"board", "ID_BOARD"}}, &error);
    EXPECT_TRUE(catalogue) << error;
    return catalogue.value_or(ServicesCatalogue{});
}

// One device with its own folder, world and client. The client is declared last and so destroyed
// first, while the world whose queue it was given and the folder of its session file still exist.
struct RemoteDevice {
    RemoteDevice(const std::string& url, std::chrono::milliseconds timeout) {
        HttpServicesSettings settings;
        settings.url = *ServicesUrl::Parse(url, nullptr);
        // One limit serves both connecting and waiting for the answer, so a test sets how long
        // either kind of silence lasts.
        settings.connectTimeout = timeout;
        settings.requestTimeout = timeout;
        settings.closingGrace = std::chrono::milliseconds(200);
        RemoteServicesOptions options;
        options.sessionFile = dir / "services-session";
        auto owned = std::make_unique<test::FakeServicesPresenter>();
        // Taken before the move below empties `owned`; the tests read the presenter through this
        // plain pointer, which owns nothing.
        presenter = owned.get();
        client = std::make_unique<RemoteGameServicesClient>(world.platformQueue(),
                                                            std::make_unique<HttpServicesTransport>(settings),
                                                            OneOfEach(), std::move(owned), std::move(options));
        client->Activate({.enableSavedGames = true});
    }
    /// Steps frames until `done` (at most 20 s of wall time); the frames it took.
    template <class F>
    int StepUntil(F done) {
        // Running out of time is not reported, so callers check their own result afterwards.
        // `done` is asked before each step: if it holds at the start, no frame runs and 0 comes
        // back. The pause of 1 ms leaves the request time to proceed between frames.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < end) {
            world.Step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    test::TempDir dir{"remote_device"};
    World world;
    test::FakeServicesPresenter* presenter = nullptr;
    std::unique_ptr<RemoteGameServicesClient> client;
};

TEST(RemoteClient, NoServerIsANetworkErrorFramesLater) {
    Listener closed(false);
    RemoteDevice device(closed.Url(), std::chrono::milliseconds(2000));
    std::optional<SignInStatus> status;
    device.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { status = s; });
    // The callback must not run inside SignIn itself; the answer comes while the frames are
    // stepped.
    EXPECT_FALSE(status) << "never inside the request";
    device.StepUntil([&] { return status.has_value(); });
    EXPECT_EQ(status, SignInStatus::NetworkError);
    EXPECT_FALSE(device.client->IsSignedIn());
    // The failure comes before the player is asked anything, and no session file is left behind.
    EXPECT_EQ(device.presenter->prompts, 0);
    EXPECT_FALSE(std::filesystem::exists(device.dir / "services-session"));
}

TEST(RemoteClient, AServerThatNeverAnswersTimesOutWhileTheFramesGoOn) {
    Listener silent(true);
    RemoteDevice device(silent.Url(), std::chrono::milliseconds(400));
    std::optional<SignInStatus> status;
    device.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { status = s; });
    // Five steps without a pause should take far less than the 400 ms limit, so the request must
    // still be open after them.
    for (int i = 0; i < 5; ++i) device.world.Step();
    EXPECT_FALSE(status) << "the frames went on while the request waited";
    EXPECT_GT(device.client->Pending(), 0u);
    device.StepUntil([&] { return status.has_value(); });
    EXPECT_EQ(status, SignInStatus::NetworkError);
}

TEST(RemoteClient, AClientGoingWhileARequestWaitsWaitsOnlyItsGrace) {
    Listener silent(true);
    // Held by pointer so that its destruction can be timed. The limit of 60 s is far longer than
    // the 200 ms grace, which makes it plain which of the two ended the wait.
    auto device = std::make_unique<RemoteDevice>(silent.Url(), std::chrono::milliseconds(60000));
    bool called = false;
    device->client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus) { called = true; });
    for (int i = 0; i < 3; ++i) device->world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the request is under way
    const auto before = std::chrono::steady_clock::now();
    device.reset();  // would wait a minute if the request were not broken off after the grace
    // 30 s leaves a slow machine ample room above the grace and is still half of the request's own
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    // The callback of a request that is broken off is dropped, not called with an error.
    EXPECT_FALSE(called);
}

TEST(RemoteClient, RequestsWhileSignedOutFailAtOnceWithoutTheNetwork) {
    // Nothing listens here, so an attempt to connect would end as a network error and not as the
    // AuthenticationError expected below.
    Listener closed(false);
    RemoteDevice device(closed.Url(), std::chrono::milliseconds(2000));
    std::optional<bool> reported;
    std::optional<SavedGameRequestStatus> opened;
    device.client->ReportScore(10, "ID_BOARD", {1, 2, 3}, [&](bool ok) { reported = ok; });
    device.client->OpenWithAutomaticConflictResolution(
        "SAVE", DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
        [&](SavedGameRequestStatus s, const SavedGameMetadata&) { opened = s; });
    // A single frame has to be enough to deliver both answers.
    device.world.Step();
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(reported, false);
    EXPECT_EQ(opened, SavedGameRequestStatus::AuthenticationError);
    EXPECT_EQ(device.client->Pending(), 0u);
}

}  // namespace
}  // namespace zo

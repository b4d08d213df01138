// The game's client (RemoteGameServicesClient) against a live server: the prompt and the device's
// session, a second device joining with a link code, reports with their toast, the leaderboard
// view with other players and the player's own rank, saved games with a conflict, the sign-out of
// every device, and what the server refuses (a forged session, another account's saved game, a
// body over the bound, a bad name, a flood) reaching the game as the failures it handles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "live_fixture.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/remote/remote_game_services_client.h"
#include "server/core_runs.h"
#include "server/time_util.h"
#include "support/fake_services_presenter.h"
#include "support/services_store_cases.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

// Ties the catalogue's short keys to the ids used on the server: "first" to ID_FIRST and "board"
// to the id passed in, which lets each test have a leaderboard of its own. A parse failure fails
// the test and yields an empty catalogue.
ServicesCatalogue LiveCatalogue(const std::string& board) {
    std::string error;
    auto catalogue = ServicesCatalogue::Parse(
        R"({"achievements": [{"key": "first", "name": "First", "description": "d", "icon": "i"}],
            "leaderboards": [{"key": "board", "name": "Best"}]})",
        "catalogue.json", {{"first", "ID_FIRST"}, {"board", board}}, &error);
    EXPECT_TRUE(catalogue) << error;
    return catalogue.value_or(ServicesCatalogue{});
}

/// One installation of the game: a data folder, a world and the client.
struct Game {
    // The data folder is the device's identity, because the session file lies in it. A second Game
    // on the same folder acts as the same device started again, and one on another folder as a new
    // device.
    Game(int port, std::string board, const std::filesystem::path& data, std::int32_t topRows = 10)
        : board(std::move(board)), dataDir(data) {
        std::filesystem::create_directories(dataDir);  // as the game makes its data folder
        RemoteServicesOptions options;
        options.defaultDisplayName = "Ana";
        options.sessionFile = dataDir / SessionTokenFile::kFileName;
        options.leaderboardRows = topRows;
        options.aroundRows = 1;
        auto owned = std::make_unique<FakeServicesPresenter>();
        // Kept before ownership moves to the client, so that tests can answer prompts and read
        // what was shown. It is valid only as long as the client lives.
        presenter = owned.get();
        // The catalogue takes this->board because the parameter of the same name was already moved
        // from in the initialiser list.
        client = std::make_unique<RemoteGameServicesClient>(
            world.platformQueue(), std::make_unique<HttpServicesTransport>(SettingsFor(port)),
            LiveCatalogue(this->board), std::move(owned), std::move(options));
        client->Activate({.enableSavedGames = true});
    }
    // Results arrive only while the world is stepped, so every wait goes through here, for at most
    // 20 s. The ASSERT leaves only this function, not its caller, which is why the helpers below
    // return a fallback value when no answer came.
    template <class F>
    void StepUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "no answer in 20 s";
    }
    /// Steps until every request has been answered.
    void Settle() {
        StepUntil([&] { return client->Pending() == 0; });
    }
    // Without an answer the sign-in is expected to end with no prompt; one that does appear is
    // left open and runs into the time limit. With HaveCode it returns while the sign-in is still
    // open, so its Failed then means only "no result yet" and the test must look at
    // `pendingSignIn`.
    SignInStatus SignIn(std::optional<PromptAnswer> answer,
                        SignInInteractivity mode = SignInInteractivity::CanPromptOnce) {
        // The result lands in a member: a sign-in through a code ends after this returns.
        pendingSignIn.reset();
        const int promptsBefore = presenter->prompts;
        client->SignIn(mode, [this](SignInStatus s) { pendingSignIn = s; });
        // Either end is possible: a stored session or a dismissed prompt gives a result at once,
        // anything else shows the prompt.
        StepUntil([&] { return pendingSignIn || presenter->PromptShowing(); });
        if (!pendingSignIn && answer) {
            EXPECT_EQ(presenter->prompts, promptsBefore + 1);
            presenter->Answer(*answer);
        }
        if (answer != PromptAnswer::HaveCode) StepUntil([&] { return pendingSignIn.has_value(); });
        return pendingSignIn.value_or(SignInStatus::Failed);
    }
    SavedGameMetadata Open(SavedGameRequestStatus expect = SavedGameRequestStatus::Success) {
        std::optional<SavedGameMetadata> opened;
        client->OpenWithAutomaticConflictResolution("SAVE", DataSource::ReadCacheOrNetwork,
                                                    ConflictResolutionStrategy::UseLongestPlaytime,
                                                    [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                                                        EXPECT_EQ(s, expect);
                                                        opened = m;
                                                    });
        StepUntil([&] { return opened.has_value(); });
        return opened.value_or(SavedGameMetadata{});
    }
    std::vector<std::uint8_t> Read(const SavedGameMetadata& game) {
        std::optional<std::vector<std::uint8_t>> read;
        client->ReadBinaryData(game, [&](SavedGameRequestStatus s, const std::vector<std::uint8_t>& d) {
            EXPECT_EQ(s, SavedGameRequestStatus::Success);
            read = d;
        });
        StepUntil([&] { return read.has_value(); });
        return read.value_or(std::vector<std::uint8_t>{});
    }
    // Updates only the playing time. `written` receives the saved game that stands after the
    // commit, which is another device's when this one lost a conflict.
    SavedGameRequestStatus Commit(const SavedGameMetadata& game, std::vector<std::uint8_t> data, std::int64_t playedMs,
                                  SavedGameMetadata* written = nullptr) {
        std::optional<SavedGameRequestStatus> status;
        SavedGameMetadataUpdate update;
        update.WithUpdatedPlayedTime(playedMs);
        client->CommitUpdate(game, update, std::move(data), [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
            status = s;
            if (written) *written = m;
        });
        StepUntil([&] { return status.has_value(); });
        return status.value_or(SavedGameRequestStatus::InternalError);
    }
    /// Reports `score` with a run bound to this device's account and session, and has it accepted.
    bool Report(std::int64_t score) {
        std::optional<bool> ok;
        // The run bytes are made from the same account, session and score as the report. The
        // result tells only whether the server took the report; the verdict on the run comes
        // separately.
        client->ReportScore(score, board, CaseRunBytes(client->PlayerId(), client->SessionId(), score),
                            [&](bool b) { ok = b; });
        StepUntil([&] { return ok.has_value(); });
        // A reported score ranks only once its run has been accepted, so tests can look at the
        // leaderboard straight after Report.
        AcceptPendingRuns();
        return ok.value_or(false);
    }

    std::string board;
    std::filesystem::path dataDir;
    World world;
    FakeServicesPresenter* presenter = nullptr;
    std::optional<SignInStatus> pendingSignIn;  // before the client, which may hold a handler writing it
    // Declared last so that it is destroyed first, while the world's queue and the members its
    // handlers write to still exist.
    std::unique_ptr<RemoteGameServicesClient> client;
};

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// All but the flood test talk to one shared server. A fresh board id keeps their scores apart, and
// a new folder means no device starts with a session left by another test.
class LiveClient : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a server that did not start is
    // reported once and not as a series of timeouts.
    void SetUp() override { ASSERT_TRUE(SharedServer().Listening()); }
    int port = SharedServer().Port();
    std::string board = FreshBoardId();
    TempDir dir{"live_client"};
};

TEST_F(LiveClient, TheFirstSignInPromptsAndKeepsTheSessionSoTheNextNeedsNone) {
    {
        // The block ends this Game before the next one opens the same folder, as when the player
        // quits and starts again.
        Game game(port, board, dir / "phone");
        EXPECT_EQ(game.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
        EXPECT_TRUE(game.presenter->offeredCode) << "a server's prompt offers \"I have a code\"";
        ASSERT_TRUE(game.client->Player());
        EXPECT_EQ(game.client->Player()->DisplayName, "Ana");
        game.Settle();
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir / "phone" / "services-session").c_str(), &info), 0);
    // The mask drops the file type and leaves the permissions. The file alone is enough to sign in
    // without a prompt, so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Game again(port, board, dir / "phone");
    EXPECT_EQ(again.SignIn(std::nullopt), SignInStatus::Success);
    EXPECT_EQ(again.presenter->prompts, 0) << "signed in on this device before";

    Game other(port, board, dir / "tablet");
    EXPECT_EQ(other.SignIn(PromptAnswer::NotNow), SignInStatus::Canceled);
    // Lets whatever the dismissal started finish, since the next sign-in depends on it having been
    // kept.
    other.Settle();
    EXPECT_EQ(other.SignIn(std::nullopt), SignInStatus::UiSignInRequired) << "dismissed: not asked again";
    // CanPromptAlways asks even after a dismissal, unlike the default mode just above.
    EXPECT_EQ(other.SignIn(PromptAnswer::SignIn, SignInInteractivity::CanPromptAlways), SignInStatus::Success);
    EXPECT_NE(other.client->Player()->PlayerId, again.client->Player()->PlayerId) << "a new account";
}

TEST_F(LiveClient, ASecondDeviceJoinsWithALinkCodeAndSharesTheSavedGame) {
    Game a(port, board, dir / "a");
    ASSERT_EQ(a.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    const SavedGameMetadata opened = a.Open();
    EXPECT_EQ(opened.Version, 0) << "never committed: opened as new";
    EXPECT_TRUE(a.Read(opened).empty());
    ASSERT_EQ(a.Commit(opened, Bytes("{\"Score\": 500}"), 60'000), SavedGameRequestStatus::Success);
    a.client->ShowLinkCodeUI();
    a.StepUntil([&] { return a.presenter->linkCodeShown.has_value(); });
    const std::string code = a.presenter->linkCodeShown->Code;
    // Must hold before the code is split after its fourth character below.
    ASSERT_EQ(code.size(), 8u) << a.presenter->linkCodeFailure;

    Game b(port, board, dir / "b");
    b.SignIn(PromptAnswer::HaveCode);
    ASSERT_TRUE(b.presenter->codeEntryShowing);
    // A well-formed code that was not handed out. The failure leaves the code entry open, so the
    // right one can be typed in the same sign-in.
    b.presenter->EnterCode("ABCD2345");
    b.StepUntil([&] { return !b.presenter->codeFailures.empty(); });
    EXPECT_NE(b.presenter->codeFailures[0].find("not right"), std::string::npos) << b.presenter->codeFailures[0];
    // Typed as a player might: lower case, with a dash.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    // Turns a code such as WXYZ6789 into wxyz-6789, which must still be accepted. The cast is
    // needed because tolower is undefined for negative char values.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    b.presenter->EnterCode(typed);
    b.StepUntil([&] { return b.pendingSignIn.has_value() || b.client->IsSignedIn(); });
    b.Settle();
    EXPECT_FALSE(b.presenter->codeEntryShowing);
    ASSERT_TRUE(b.client->Player());
    EXPECT_EQ(b.client->Player()->PlayerId, a.client->Player()->PlayerId) << "one account on two devices";
    EXPECT_EQ(b.Read(b.Open()), Bytes("{\"Score\": 500}")) << "A's saved game, on B";

    // The code worked once.
    Game c(port, board, dir / "c");
    // A third device tries the code that B has already used up.
    c.SignIn(PromptAnswer::HaveCode);
    c.presenter->EnterCode(code);
    c.StepUntil([&] { return !c.presenter->codeFailures.empty(); });
    // Leaving the entry does not end the sign-in but goes back to the prompt, which then has to be
    // answered for the request to finish.
    c.presenter->LeaveCodeEntry();
    c.StepUntil([&] { return c.presenter->PromptShowing(); });
    EXPECT_TRUE(c.presenter->PromptShowing()) << "back on the prompt";
    c.presenter->Answer(PromptAnswer::NotNow);
    c.Settle();

    // Two devices commit on one version: the longer game wins, the other is kept beside it.
    const SavedGameMetadata onA = a.Open(), onB = b.Open();
    // Both devices opened before either committed, so they share a base. Opening B after A's
    // commit would give no conflict.
    ASSERT_EQ(onA.Version, onB.Version);
    SavedGameMetadata afterA, afterB;
    ASSERT_EQ(a.Commit(onA, Bytes("long"), 90'000, &afterA), SavedGameRequestStatus::Success);
    // Losing is not an error: B gets Success with 70,000 ms against 90,000 ms, and only the
    // returned metadata shows that A's game stands.
    ASSERT_EQ(b.Commit(onB, Bytes("short"), 70'000, &afterB), SavedGameRequestStatus::Success);
    EXPECT_EQ(afterB.TotalTimePlayedMs, 90'000) << "B's commit lost to A's longer game";
    EXPECT_EQ(b.Read(b.Open()), Bytes("long"));
}

TEST_F(LiveClient, ReportsShowTheToastAndTheLeaderboardNamesEveryoneAndThePlayersOwnRank) {
    // Three other players above and below.
    for (const auto& [name, score] :
         std::vector<std::pair<std::string, std::int64_t>>{{"Bea", 900}, {"Cai", 800}, {"Dan", 100}}) {
        // Each new device creates an account of its own, so the three names are three players.
        auto other = NewDevice(port);
        const auto profile = other->Profile(name);
        ASSERT_TRUE(profile) << other->LastError();
        ASSERT_TRUE(other->ReportScore(board, profile->PlayerId, score, 0,
                                       CaseRunBytes(profile->PlayerId, other->SessionId(""), score)))
            << other->LastError();
    }
    Game game(port, board, dir / "phone", /*topRows=*/2);
    ASSERT_EQ(game.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    // Report also accepts waiting runs, and nothing earlier in this test does so for the three
    // other players; their scores rank from here on.
    EXPECT_TRUE(game.Report(300));
    std::optional<bool> unlocked;
    game.client->ReportProgress("ID_FIRST", 100.0, [&](bool ok) { unlocked = ok; });
    game.StepUntil([&] { return unlocked.has_value(); });
    EXPECT_EQ(unlocked, true);
    // The toast shows the catalogue's name for the achievement, not the id it was reported under.
    EXPECT_EQ(game.presenter->toasts, std::vector<std::string>{"First"});
    unlocked.reset();
    game.client->ReportProgress("ID_FIRST", 100.0, [&](bool ok) { unlocked = ok; });
    game.StepUntil([&] { return unlocked.has_value(); });
    EXPECT_EQ(game.presenter->toasts.size(), 1u) << "unlocked once: one toast";

    game.client->ShowLeaderboardUI();
    game.StepUntil([&] { return game.presenter->leaderboardShown.has_value(); });
    const LeaderboardPage& page = *game.presenter->leaderboardShown;
    ASSERT_EQ(page.AllTime.size(), 2u);
    EXPECT_EQ(page.AllTime[0].DisplayName, "Bea");
    EXPECT_EQ(page.AllTime[1].DisplayName, "Cai");
    // Not among the top two: the player's row with one row on either side.
    ASSERT_EQ(page.AllTimeAround.size(), 2u);
    // The order is 900, 800, 300, 100, so Ana is third. One row on either side would be Cai, Ana
    // and Dan, and Cai is left out as already shown.
    EXPECT_EQ(page.AllTimeAround[0].DisplayName, "Ana");
    EXPECT_EQ(page.AllTimeAround[0].Rank, 3);
    EXPECT_EQ(page.AllTimeAround[1].DisplayName, "Dan") << "Cai, above, is in the top rows already";
    // The others reported with time 0, yet two rows fall within today, so that argument does not
    // date their scores.
    EXPECT_EQ(page.Today.size(), 2u);

    game.client->ShowAchievementsUI();
    game.StepUntil([&] { return !game.presenter->achievementsShown.empty(); });
    EXPECT_TRUE(game.presenter->achievementsShown[0].Progress.Unlocked);
}

// Records `verdict` for every run waiting to be verified, as a verifier would.
void JudgePendingRuns(const server::RunVerdict& verdict) {
    // Each turn leases and judges one run in its own transaction, and the loop ends when no run is
    // left to lease. The verdict goes to whatever is waiting, so runs meant to be judged otherwise
    // must be settled before the call.
    for (bool took = true; took;)
        took = SharedPool().Transact(server::Isolation::ReadCommitted, [&](server::DbTransaction& tx) {
            const std::int64_t now = server::NowMs();
            const std::optional<server::RunJob> job = server::LeaseRunJob(tx, "test-judge", now, 60'000);
            if (!job) return false;
            // Given under the same name that took the lease above.
            server::RecordVerdict(tx, job->runKey, "test-judge", verdict, now, nullptr);
            return true;
        });
}

TEST_F(LiveClient, TheLeaderboardsRowsFetchTheirRunsAndThePlayersRunsThatDidNotRankAreNoticed) {
    auto other = NewDevice(port);
    const auto bea = other->Profile("Bea");
    ASSERT_TRUE(bea) << other->LastError();
    // Kept so that the bytes downloaded at the end can be compared with those sent.
    const std::vector<std::uint8_t> beaRun = CaseRunBytes(bea->PlayerId, other->SessionId(""), 900);
    ASSERT_TRUE(other->ReportScore(board, bea->PlayerId, 900, 0, beaRun)) << other->LastError();
    // Bea's run has to be accepted now, or the first refusal below would fall on it too.
    AcceptPendingRuns();
    Game game(port, board, dir / "phone");
    ASSERT_EQ(game.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    EXPECT_TRUE(game.Report(300));
    // Two more of the player's runs: one the verifier refused, then one of a build it does not hold.
    for (const auto& [score, verdict] :
         {std::pair{5000, server::RunVerdict{RunStatus::Rejected, 14820, "state"}},
          std::pair{4000, server::RunVerdict{RunStatus::Unverifiable, std::nullopt, "build"}}}) {
        std::optional<bool> ok;
        // Sent directly and not through Report, which would accept the run before it could be
        // refused.
        game.client->ReportScore(score, board, CaseRunBytes(game.client->PlayerId(), game.client->SessionId(), score),
                                 [&](bool b) { ok = b; });
        game.StepUntil([&] { return ok.has_value(); });
        // The upload succeeds even for a run that will be refused, because the verdict is only
        // recorded in the next step.
        EXPECT_EQ(ok, true);
        JudgePendingRuns(verdict);
    }

    game.client->ShowLeaderboardUI();
    game.StepUntil([&] { return game.presenter->leaderboardShown.has_value(); });
    const LeaderboardPage& page = *game.presenter->leaderboardShown;
    ASSERT_EQ(page.AllTime.size(), 2u) << "the refused runs do not rank";
    EXPECT_EQ(page.AllTime[0].DisplayName, "Bea");
    // The run id is what a row passes to FetchRun to get its replay.
    EXPECT_FALSE(page.AllTime[0].RunId.empty());
    EXPECT_FALSE(page.AllTime[1].RunId.empty());
    // The later report comes first. The refused run parted at 14820, which is shown as 4:07: at 60
    // a second that is 247 seconds, or 4 minutes and 7.
    EXPECT_EQ(page.Notices,
              (std::vector<std::string>{
                  "Your score of 4,000 could not be verified: it was played by another version of the game",
                  "Your score of 5,000 was refused: the replay parted from it at 4:07"}));

    ASSERT_TRUE(page.FetchRun);
    std::optional<std::vector<std::uint8_t>> fetched;
    // Marks that no answer has come yet. An empty `fetched` could not do that, since a failed
    // fetch leaves it empty as well.
    std::string why = "unanswered";
    const auto record = [&](std::optional<std::vector<std::uint8_t>> bytes, std::string w) {
        fetched = std::move(bytes);
        why = std::move(w);
    };
    page.FetchRun(page.AllTime[0].RunId, record);
    game.StepUntil([&] { return why != "unanswered"; });
    EXPECT_EQ(fetched, beaRun) << why;
    why = "unanswered";
    // An unknown id must still call back, with no bytes and a reason the player can read.
    page.FetchRun("no-such-run", record);
    game.StepUntil([&] { return why != "unanswered"; });
    EXPECT_FALSE(fetched);
    EXPECT_EQ(why, "the run is no longer there");
}

TEST_F(LiveClient, SigningOutEveryDeviceEndsTheOthersSessions) {
    Game a(port, board, dir / "a");
    ASSERT_EQ(a.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    // A second client on A's own session file, like a command run beside the game. It shares A's
    // session, and so ends with it.
    RemoteServicesStore aStore(SettingsFor(port), SessionTokenFile(dir / "a" / "services-session"));
    const auto code = aStore.MakeLinkCode();
    ASSERT_TRUE(code) << aStore.LastError();
    // Join writes the session file here before any Game has made the folder.
    std::filesystem::create_directories(dir / "b");
    RemoteServicesStore bStore(SettingsFor(port), SessionTokenFile(dir / "b" / "services-session"));
    ASSERT_TRUE(bStore.Join(code->Code)) << bStore.LastError();
    Game b(port, board, dir / "b");
    ASSERT_EQ(b.SignIn(std::nullopt), SignInStatus::Success) << "joined by the command: signed in there";

    const std::string account = a.client->Player()->PlayerId;
    std::optional<bool> done;
    a.client->SignOutEverywhere([&](bool ok) { done = ok; });
    a.StepUntil([&] { return done.has_value(); });
    EXPECT_EQ(done, true);
    EXPECT_FALSE(a.client->IsSignedIn());
    // B is not told when its session ends. It finds out when its next request is refused, and only
    // then counts itself as signed out.
    EXPECT_FALSE(b.Report(10)) << "B's session has ended";
    EXPECT_FALSE(b.client->IsSignedIn());

    // A signs in again to the same account (its new session stays bound to it); B must join again.
    EXPECT_FALSE(aStore.ExistingProfile()) << "the session the command used has ended too";
    EXPECT_EQ(aStore.LastStatus(), 401);
    Game a2(port, board, dir / "a");
    // The old session is gone, so A is prompted again, yet it returns to the same account because
    // it was the device that asked for the sign-out.
    EXPECT_EQ(a2.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    EXPECT_EQ(a2.client->Player()->PlayerId, account);
    Game b2(port, board, dir / "b");
    EXPECT_EQ(b2.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    EXPECT_NE(b2.client->Player()->PlayerId, account) << "a device that was signed out elsewhere starts afresh";
}

TEST_F(LiveClient, WhatTheServerRefusesReachesTheGameAsAFailureAndStoresNothing) {
    Game game(port, board, dir / "phone");
    ASSERT_EQ(game.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    const SavedGameMetadata opened = game.Open();
    ASSERT_EQ(game.Commit(opened, Bytes("kept"), 1000), SavedGameRequestStatus::Success);

    // A body over the bound: 413, the saved game stays as it was.
    const SavedGameMetadata again = game.Open();
    // 1,048,577 bytes, one more than 1 MiB. The game sees the refusal as bad input, not as a lost
    // connection.
    EXPECT_EQ(game.Commit(again, std::vector<std::uint8_t>(1024 * 1024 + 1, 'x'), 2000),
              SavedGameRequestStatus::BadInputError);
    EXPECT_EQ(game.Read(game.Open()), Bytes("kept"));
    // The refused commit must not have used up a version either.
    EXPECT_EQ(game.Open().Version, again.Version);

    // A forged session reaches nothing: the game's next sign-in starts a new device instead.
    const std::string forged(64, 'f');
    std::filesystem::create_directories(dir / "forged");
    { std::ofstream(dir / "forged" / "services-session") << forged << '\n'; }
    RemoteServicesStore forgedStore(SettingsFor(port), SessionTokenFile(dir / "forged" / "services-session"));
    EXPECT_FALSE(forgedStore.ExistingProfile());
    EXPECT_EQ(forgedStore.LastStatus(), 401);
    Game forgedGame(port, board, dir / "forged");
    EXPECT_EQ(forgedGame.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    // Signing in replaced the forged value in the file with a session the server issued.
    EXPECT_NE(SessionTokenFile(dir / "forged" / "services-session").Read(), forged);
    EXPECT_NE(forgedGame.client->Player()->PlayerId, game.client->Player()->PlayerId);
    // Another account's saved game: its own account has none, whatever the name.
    EXPECT_TRUE(forgedGame.Read(forgedGame.Open()).empty());

    // A bad name: 400, the name stays.
    RemoteServicesStore store(SettingsFor(port), SessionTokenFile(dir / "phone" / "services-session"));
    const auto profile = store.ExistingProfile();
    ASSERT_TRUE(profile);
    // The escape ends after 01 because n is not a hexadecimal digit, so the name holds one control
    // character. The server refuses such a name when it is written, whereas the local store takes
    // it and shows the fallback name on reading.
    EXPECT_FALSE(store.SetDisplayName(profile->PlayerId, "bad\x01name"));
    EXPECT_EQ(store.LastStatus(), 400);
    EXPECT_FALSE(store.SetDisplayName(profile->PlayerId, std::string(65, 'n')));
    EXPECT_EQ(store.ExistingProfile()->DisplayName, "Ana");
}

TEST_F(LiveClient, AFloodIsTurnedAwayWithRetryAfterAndTheGameCarriesOn) {
    // A server of its own, so that the low limit does not touch the other tests. The address and
    // device limits are set far out of reach, which leaves the 20 for the account as the one that
    // is met.
    ServerProcess strict({"--rate-account", "20", "--rate-address", "1000000", "--rate-devices", "1000000"});
    ASSERT_TRUE(strict.Listening());
    Game game(strict.Port(), board, dir / "phone");
    ASSERT_EQ(game.SignIn(PromptAnswer::SignIn), SignInStatus::Success);
    int kept = 0, refused = 0;
    // The conditional picks which counter to raise. The exact split is not checked, only that some
    // of the 40 reports were refused.
    for (int i = 1; i <= 40; ++i) (game.Report(i) ? kept : refused) += 1;
    EXPECT_GT(refused, 0);
    EXPECT_LT(kept, 40);
    // A new device has an account of its own, so its reading is not held back by the allowance the
    // game has just used up.
    auto reader = NewDevice(strict.Port());
    const auto rows = reader->TopScores(board, 0, 10);
    ASSERT_EQ(rows.size(), 1u);
    // Scores rise with each report, so a best below 40 shows that the last one was refused and
    // left no trace.
    EXPECT_LT(rows[0].Score, 40) << "the refused reports stored nothing";
}

}  // namespace
}  // namespace zo::test

// The local platform's client in a running world: sign-in and its prompt per device, results
// frames after the request, unlocks with their toast, and two devices committing on one version.
#include "platform/services/local/local_game_services_client.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/local/sqlite_services_store.h"
#include "support/fake_services_presenter.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

using test::FakeServicesPresenter;

// Has one achievement unlocked in a single go, one that takes 3 steps, and one leaderboard. The
// map ties each key to the platform id that the tests report with. A parse failure is recorded and
// an empty catalogue returned, so the caller can still go on.
ServicesCatalogue TestCatalogue() {
    std::string error;
    auto catalogue = ServicesCatalogue::Parse(
        R"({"achievements": [{"key": "first", "name": "First", "description": "d", "icon": "i"},
                             {"key": "steps", "name": "Steps", "description": "d", "icon": "i", "steps": 3}],
            "leaderboards": [{"key": "board", "name": "Best"}]})",
        "catalogue.json", {{"first", "ID_FIRST"}, {"steps", "ID_STEPS"}, {"board", "ID_BOARD"}}, &error);
    EXPECT_TRUE(catalogue) << error;
    return catalogue.value_or(ServicesCatalogue{});
}

/// One installation: its own world and client over the shared services folder.
struct Device {
    // Opens its own store on the folder, so devices given the same folder share accounts, scores
    // and saved games, while the id tells them apart. An empty faults string injects nothing.
    Device(const std::filesystem::path& folder, std::string id, std::string faults = "") {
        std::string error;
        auto store = SqliteServicesStore::Open(folder, &error);
        EXPECT_TRUE(store) << error;
        auto parsed = ServicesFaults::Parse(faults, &error);
        EXPECT_TRUE(parsed) << error;
        auto owned = std::make_unique<FakeServicesPresenter>();
        // The client takes ownership of the presenter below; this plain pointer is kept for the
        // tests and is valid as long as the client is.
        presenter = owned.get();
        LocalServicesOptions options;
        options.deviceId = std::move(id);
        options.defaultDisplayName = "Ana";
        options.faults = parsed.value_or(ServicesFaults{});
        // The clock reads this object's now through the captured pointer, so a Device must stay
        // where it was built.
        options.nowMs = [this] { return now; };
        client = std::make_unique<LocalGameServicesClient>(world.platformQueue(), std::move(store), TestCatalogue(),
                                                           std::move(owned), std::move(options));
        client->Activate({.enableSavedGames = true});
    }
    void Frames(int n) {
        // The client posts its answers to this world's platform queue, so they arrive only while
        // the world is stepped.
        for (int i = 0; i < n; ++i) world.Step();
    }
    /// Signs in, answering a prompt with "Sign in"; the status it got.
    SignInStatus SignIn(SignInInteractivity mode = SignInInteractivity::CanPromptOnce) {
        // This stays set after the call, so a test that wants an unanswered prompt later has to
        // reset it.
        presenter->autoAnswer = true;
        std::optional<SignInStatus> got;
        client->SignIn(mode, [&](SignInStatus s) { got = s; });
        // Stops at the first answer or after 20 frames; without an answer the result is
        // InternalError, which no test takes for success.
        for (int i = 0; i < 20 && !got; ++i) world.Step();
        return got.value_or(SignInStatus::InternalError);
    }
    /// Opens the saved game and answers; the metadata.
    SavedGameMetadata Open(ConflictResolutionStrategy strategy = ConflictResolutionStrategy::UseLongestPlaytime) {
        SavedGameMetadata opened;
        client->OpenWithAutomaticConflictResolution("SAVE", DataSource::ReadCacheOrNetwork, strategy,
                                                    [&](SavedGameRequestStatus status, const SavedGameMetadata& game) {
                                                        EXPECT_EQ(status, SavedGameRequestStatus::Success);
                                                        opened = game;
                                                    });
        // Five frames are enough for the answer without injected latency. If none came, the
        // metadata returned is a default one.
        Frames(5);
        return opened;
    }
    // The played time matters as much as the data: UseLongestPlaytime compares it when two commits
    // meet. The result starts as InternalError, so a callback that never came cannot pass for a
    // success.
    SavedGameRequestStatus Commit(const SavedGameMetadata& game, std::string_view data, std::int64_t playedMs) {
        SavedGameRequestStatus got = SavedGameRequestStatus::InternalError;
        SavedGameMetadataUpdate update;
        update.WithUpdatedPlayedTime(playedMs);
        client->CommitUpdate(game, update, {data.begin(), data.end()},
                             [&](SavedGameRequestStatus status, const SavedGameMetadata&) { got = status; });
        Frames(5);
        return got;
    }
    // The status is left aside and only the bytes are returned, which lets the fault test look at
    // corrupted data too.
    std::string Read(const SavedGameMetadata& game) {
        std::string text;
        client->ReadBinaryData(
            game, [&](SavedGameRequestStatus, const std::vector<std::uint8_t>& d) { text.assign(d.begin(), d.end()); });
        Frames(5);
        return text;
    }

    // Declared before the client that uses its queue, so that the client is destroyed first.
    World world;
    // Stands still unless a test moves it, so stored times can be compared exactly.
    std::int64_t now = 1'700'000'000'000;
    FakeServicesPresenter* presenter = nullptr;
    std::unique_ptr<LocalGameServicesClient> client;
};

class LocalClientTest : public ::testing::Test {
protected:
    // Must come before folder, whose initialiser uses it.
    test::TempDir dir{"local_services"};
    std::filesystem::path folder = dir.path() / "services";
};

TEST_F(LocalClientTest, TheSignInResultComesItsLatencyLaterNeverInsideTheCall) {
    // The latency is counted in frames, so the answer is due on the fifth step.
    Device phone(folder, "phone", "sign-in-latency=5");
    phone.presenter->autoAnswer = true;
    std::vector<std::int64_t> answeredAt;
    phone.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) {
        EXPECT_EQ(s, SignInStatus::Success);
        answeredAt.push_back(phone.world.time().frameCount);
    });
    EXPECT_TRUE(answeredAt.empty());
    EXPECT_EQ(phone.presenter->prompts, 0) << "the prompt comes with the platform's answer";
    phone.Frames(4);
    EXPECT_EQ(phone.presenter->prompts, 0);
    phone.Frames(1);
    EXPECT_EQ(phone.presenter->prompts, 1);
    EXPECT_TRUE(answeredAt.empty()) << "the player's click reaches the game at a later delivery";
    phone.Frames(1);
    // Five frames of latency bring the prompt, and the click is delivered one frame after it: 5 +
    // 1 = 6.
    EXPECT_EQ(answeredAt, (std::vector<std::int64_t>{6}));
    EXPECT_TRUE(phone.client->IsSignedIn());
}

TEST_F(LocalClientTest, APromptDismissedOnADeviceIsNotShownThereAgainButStillWhenThePlayerAsks) {
    {
        // The inner block destroys this device before the next one opens the folder, so what is
        // remembered can only have come from the store.
        Device phone(folder, "phone");
        phone.presenter->autoAnswer = false;  // "Not now"
        std::optional<SignInStatus> got;
        phone.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { got = s; });
        phone.Frames(5);
        EXPECT_EQ(got, SignInStatus::Canceled);
    }
    Device again(folder, "phone");
    // With no automatic answer a prompt would stay open and got would stay empty, so the status
    // below shows that the sign-in ended without one.
    again.presenter->autoAnswer.reset();
    std::optional<SignInStatus> got;
    again.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { got = s; });
    again.Frames(5);
    EXPECT_EQ(got, SignInStatus::UiSignInRequired);
    EXPECT_EQ(again.presenter->prompts, 0);
    // The dismissal holds back only CanPromptOnce; asking always still prompts, and the helper
    // accepts it.
    EXPECT_EQ(again.SignIn(SignInInteractivity::CanPromptAlways), SignInStatus::Success) << "the options' sign-in";
    EXPECT_EQ(again.presenter->prompts, 1);

    // Same folder, new device id: the dismissal was stored for "phone" alone.
    Device tablet(folder, "tablet");
    tablet.presenter->autoAnswer.reset();
    got.reset();
    tablet.client->SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { got = s; });
    tablet.Frames(5);
    EXPECT_EQ(tablet.presenter->prompts, 1) << "another device asks for itself";
    // Answered by hand, and the frames after it deliver the click to the game.
    tablet.presenter->Answer(true);
    tablet.Frames(2);
    EXPECT_EQ(got, SignInStatus::Success);

    // A new client under the same id has no state of its own, so a sign-in without a prompt has to
    // rest on what the store kept for "tablet".
    Device later(folder, "tablet");
    EXPECT_EQ(later.SignIn(SignInInteractivity::NoPrompt), SignInStatus::Success) << "a known device signs in silently";
    // Signing out is stored for the device as well, which is why the next client under this id is
    // refused a silent sign-in.
    later.client->SignOut();
    Device afterSignOut(folder, "tablet");
    EXPECT_EQ(afterSignOut.SignIn(SignInInteractivity::NoPrompt), SignInStatus::UiSignInRequired);
}

TEST_F(LocalClientTest, AnUnlockShowsItsToastOnceAndReportsFailWhileSignedOutOrUnknown) {
    Device phone(folder, "phone");
    std::vector<bool> results;
    // Answers are appended as they arrive, so the vector checks their order along with their
    // values.
    auto record = [&](bool ok) { results.push_back(ok); };
    // Reported before signing in, so it fails. Its answer is delivered during the frames that
    // SignIn steps, which makes it the one result present before the others.
    phone.client->ReportProgress("ID_FIRST", 100.0, record);
    ASSERT_EQ(phone.SignIn(), SignInStatus::Success);
    phone.client->ReportProgress("ID_FIRST", 100.0, record);
    phone.client->ReportProgress("ID_FIRST", 100.0, record);
    phone.client->ReportProgress("NO_SUCH", 100.0, record);
    phone.client->IncrementAchievement("ID_STEPS", 2, record);
    // 2 + 2 steps pass the total of 3, so this call unlocks the achievement and the count stops at
    // 3.
    phone.client->IncrementAchievement("ID_STEPS", 2, record);
    phone.client->ReportScore(500, "ID_BOARD", {}, record);
    phone.client->ReportScore(500, "NO_BOARD", {}, record);
    EXPECT_TRUE(results.size() == 1) << "only the signed-out report came back yet";
    phone.Frames(5);
    // In order: the signed-out report, the unlock, its repeat, the unknown achievement, two
    // increments, the score and the unknown board. A repeated unlock still answers true; only its
    // toast is left out.
    EXPECT_EQ(results, (std::vector<bool>{false, true, true, false, true, true, true, false}));
    EXPECT_EQ(phone.presenter->toasts, (std::vector<std::string>{"First", "Steps"}));

    phone.client->ShowAchievementsUI();
    // No frame is stepped in between, as the page is handed to the presenter inside the call.
    ASSERT_EQ(phone.presenter->achievementsShown.size(), 2u);
    EXPECT_TRUE(phone.presenter->achievementsShown[0].Progress.Unlocked);
    EXPECT_EQ(phone.presenter->achievementsShown[0].Progress.UnlockedMs, phone.now);
    EXPECT_EQ(phone.presenter->achievementsShown[1].Progress.Steps, 3);
    phone.client->ShowLeaderboardUI();
    ASSERT_TRUE(phone.presenter->leaderboardShown);
    EXPECT_EQ(phone.presenter->leaderboardShown->LeaderboardName, "Best");
    ASSERT_EQ(phone.presenter->leaderboardShown->AllTime.size(), 1u);
    EXPECT_EQ(phone.presenter->leaderboardShown->AllTime[0].Score, 500);
}

TEST_F(LocalClientTest, TheLeaderboardsRowsFetchTheirRunsToWatch) {
    Device phone(folder, "phone");
    ASSERT_EQ(phone.SignIn(), SignInStatus::Success);
    const std::vector<std::uint8_t> run = {0x1f, 0x8b, 'r', 'u', 'n'};
    // The run's bytes go in with the score, and the empty last argument means that no answer is
    // wanted.
    phone.client->ReportScore(700, "ID_BOARD", run, {});
    phone.Frames(5);
    phone.client->ShowLeaderboardUI();
    ASSERT_TRUE(phone.presenter->leaderboardShown);
    const LeaderboardPage& page = *phone.presenter->leaderboardShown;
    ASSERT_EQ(page.AllTime.size(), 1u);
    ASSERT_FALSE(page.AllTime[0].RunId.empty());
    EXPECT_TRUE(page.Notices.empty()) << "the local platform ranks every run it is told of";
    ASSERT_TRUE(page.FetchRun);
    std::optional<std::vector<std::uint8_t>> got;
    // A text that no answer contains, so that a callback that never ran differs from a success
    // with its empty reason.
    std::string why = "unanswered";
    page.FetchRun(page.AllTime[0].RunId, [&](std::optional<std::vector<std::uint8_t>> bytes, std::string w) {
        got = std::move(bytes);
        why = std::move(w);
    });
    // The answer is checked without stepping a frame: this fetch calls back before it returns.
    EXPECT_EQ(got, run);
    EXPECT_EQ(why, "");
    page.FetchRun("no-such-run", [&](std::optional<std::vector<std::uint8_t>> bytes, std::string w) {
        got = std::move(bytes);
        why = std::move(w);
    });
    EXPECT_FALSE(got);
    // An unknown id gives no bytes and a reason, the same wording the view shows after "Cannot
    // watch: ".
    EXPECT_EQ(why, "the run is no longer there");
}

TEST_F(LocalClientTest, TwoDevicesCommittingOnOneVersionConflictAndTheLongerGameWins) {
    Device a(folder, "a");
    Device b(folder, "b");
    ASSERT_EQ(a.SignIn(), SignInStatus::Success);
    ASSERT_EQ(b.SignIn(), SignInStatus::Success);
    // Nothing was committed yet, so the saved game opens at version 0, and the first commit makes
    // version 1.
    const SavedGameMetadata none = a.Open();
    EXPECT_EQ(none.Version, 0);
    EXPECT_TRUE(none.IsOpen);
    EXPECT_EQ(a.Read(none), "") << "a saved game that does not exist opens new and empty";
    ASSERT_EQ(a.Commit(none, "first", 1000), SavedGameRequestStatus::Success);

    // Both devices have to open before either commits, so that both hold version 1 and the second
    // commit finds it outdated.
    const SavedGameMetadata onA = a.Open();
    const SavedGameMetadata onB = b.Open();
    EXPECT_EQ(onA.Version, 1);
    EXPECT_EQ(onB.Version, 1);
    EXPECT_EQ(b.Read(onB), "first");
    // Starts before the commits, as the message is logged while they are carried out.
    LogCapture log;
    ASSERT_EQ(b.Commit(onB, "b: long game", 90'000), SavedGameRequestStatus::Success);
    // b's commit made version 2, so this one, based on version 1, is a conflict. With 5,000 ms
    // played against 90,000 it loses, yet it answers Success, since the conflict was settled by
    // the strategy chosen at opening.
    ASSERT_EQ(a.Commit(onA, "a: short game", 5'000), SavedGameRequestStatus::Success);
    EXPECT_TRUE(log.Contains(
        "GameServices: saved game SAVE was committed elsewhere since version 1 was opened; by UseLongestPlaytime, "
        "version 2 is current and the other is kept as the previous version"));

    EXPECT_EQ(a.Read(a.Open()), "b: long game");
    auto store = SqliteServicesStore::Open(folder, nullptr);
    // The folder already has its account, so this call serves to get the player's id.
    const auto kept = store->PreviousSavedGame(store->Profile("x")->PlayerId, "SAVE");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->Data.begin(), kept->Data.end()), "a: short game") << "the loser is kept";
}

TEST_F(LocalClientTest, InjectedFaultsAnswerInsteadOfThePlatform) {
    // With a latency of 1 the injected timeout arrives after a single frame.
    Device a(folder, "a", "open=timeout,read=corrupt,commit=fail,latency=1");
    ASSERT_EQ(a.SignIn(), SignInStatus::Success);
    std::optional<SavedGameRequestStatus> status;
    a.client->OpenWithAutomaticConflictResolution(
        "SAVE", DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
        [&](SavedGameRequestStatus s, const SavedGameMetadata&) { status = s; });
    a.Frames(1);
    EXPECT_EQ(status, SavedGameRequestStatus::TimeoutError);

    // Opening is left without a fault here, since the read and the commit need an opened game.
    Device b(folder, "b", "read=corrupt,commit=auth-error");
    ASSERT_EQ(b.SignIn(), SignInStatus::Success);
    const SavedGameMetadata game = b.Open();
    // Nothing was ever saved, so this text can only come from the injected corruption.
    EXPECT_NE(b.Read(game).find("\"Coi"), std::string::npos);
    EXPECT_EQ(b.Commit(game, "x", 1), SavedGameRequestStatus::AuthenticationError);
    // A store opened directly, past the client and its faults, shows whether the refused commit
    // wrote anything.
    auto store = SqliteServicesStore::Open(folder, nullptr);
    bool failed = false;
    EXPECT_FALSE(store->CurrentSavedGame(store->Profile("x")->PlayerId, "SAVE", &failed)) << "nothing committed";

    Device c(folder, "c", "sign-in=network-error");
    EXPECT_EQ(c.SignIn(), SignInStatus::NetworkError);
    EXPECT_FALSE(c.client->IsSignedIn());
}

TEST(ServicesFaults, EveryWordIsReadAndABadOneIsOneLine) {
    std::string error;
    const auto f = ServicesFaults::Parse(
        "sign-in=cancelled,open=fail,read=empty,commit=bad-input,score=fail,achievement=fail,latency=30,open-latency=2",
        &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->signIn, SignInStatus::Canceled);
    EXPECT_EQ(f->open, SavedGameRequestStatus::InternalError);
    EXPECT_TRUE(f->readEmpty);
    EXPECT_EQ(f->commit, SavedGameRequestStatus::BadInputError);
    EXPECT_TRUE(f->scoreFails && f->achievementFails);
    // The general latency of 30 applies to operations without their own; open-latency=2 replaces
    // it for opening alone.
    EXPECT_EQ(f->LatencyOf(ServicesOperation::SignIn), 30);
    EXPECT_EQ(f->LatencyOf(ServicesOperation::Open), 2);
    for (const char* bad :
         {"sign-in=oops", "open=corrupt", "save=fail", "latency=-1", "read", "score=slow", "teleport-latency=3"})
        EXPECT_FALSE(ServicesFaults::Parse(bad, &error)) << bad;
    // Each failed parse sets the error anew, so this is the message of the last entry, which has
    // to stay last in the list.
    EXPECT_EQ(error, "bad services fault 'teleport-latency=3': no such operation");
}

}  // namespace
}  // namespace zo

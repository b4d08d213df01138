// Sign-in, the platform's views, and the hand-over from the splash scene.
#include "game_manager_fixture.h"
#include "platform/services/offline_game_services_client.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

// The first call's requests are compared as one ordered list, so logging, activation and the
// default leaderboard must all come before the sign-in itself. Adding or moving a request in
// Authenticate() breaks this check.
TEST_F(GameManagerTest, SignInSetsUpTheClientAndRefusesARepeat) {
    gm().Authenticate();
    EXPECT_EQ(client.requests,
              (Lines{"SetDebugLogging true", "Activate savedGames=true",
                     "SetDefaultLeaderboardForUI " + ids.leaderboard_el_mejor_de_los_mejores, "SignIn CanPromptOnce"}));
    EXPECT_TRUE(gm().Authenticating());
    // Cleared so that the single line counted below can come only from the second call.
    log.Clear();

    // The first sign-in is still unanswered here. A repeat must add neither an attempt nor a
    // second pending request, so both counts stay at 1.
    gm().Authenticate();
    EXPECT_EQ(gm().AuthenticateAttemps(), 1);
    EXPECT_EQ(client.PendingSignIns(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines[0].message, "Ignoring repeated call to Authenticate().");

    // The answer takes effect in Frame(), so the third call meets a signed-in manager rather than
    // a waiting one.
    client.AnswerSignIn(SignInStatus::Success);
    Frame();
    gm().Authenticate();  // signed in: refused too
    EXPECT_EQ(gm().AuthenticateAttemps(), 1);
    EXPECT_EQ(log.Messages().back(), "Ignoring repeated call to Authenticate().");
}

TEST_F(GameManagerTest, AFailedSignInStillLeavesTheSplashScene) {
    Configure(/*withLoader=*/true);
    gm().Authenticate();
    client.AnswerSignIn(SignInStatus::Canceled);
    // Cleared after the answer but before the frame: the exact match below then shows that the
    // failure is logged while the frame runs.
    log.Clear();
    Frame();

    EXPECT_FALSE(gm().Authenticated());
    EXPECT_FALSE(gm().Authenticating());
    EXPECT_EQ(log.Messages(), Lines{"Failed to sign in with Google Play Games."});
    EXPECT_EQ(loaderCalls, std::vector<Scenes>{Scenes::main_scene});
    EXPECT_EQ(gm().CurrentScene(), Scenes::splash_scene) << "the hand-over does not go through LoadScene";
    EXPECT_EQ(client.PendingOpens(), 0u) << "no cloud read while signed out";
}

TEST_F(GameManagerTest, ASuccessfulSignInStartsTheCloudReadBeforeTheMainScene) {
    Configure(/*withLoader=*/true);
    gm().Authenticate();
    client.AnswerSignIn(SignInStatus::Success);
    // Drops the requests of the sign-in, so that the cloud read's open is the only entry left to
    // compare.
    client.requests.clear();
    log.Clear();
    Frame();

    EXPECT_TRUE(gm().Authenticated());
    EXPECT_EQ(log.Messages(), (Lines{"Login successful!", "LoadFromCloud"}));
    EXPECT_EQ(client.requests, Lines{"Open ZELTAORVO_SAVE_FILE ReadCacheOrNetwork UseLongestPlaytime"});
    EXPECT_EQ(loaderCalls, std::vector<Scenes>{Scenes::main_scene});
    EXPECT_FALSE(gm().Saving());
}

TEST_F(GameManagerTest, ASignInResultOutsideTheSplashSceneLoadsNothing) {
    Configure(/*withLoader=*/true);
    gm().LoadScene(Scenes::endless_scene);
    // Forgets anything recorded for the LoadScene call above; an empty list then means that the
    // sign-in result asked for no scene.
    loaderCalls.clear();
    gm().Authenticate();
    client.AnswerSignIn(SignInStatus::NetworkError);
    Frame();
    EXPECT_TRUE(loaderCalls.empty());
}

TEST_F(GameManagerTest, WithoutASceneLoaderTheSignInResultLoadsTheMainSceneAtOnce) {
    gm().Authenticate();
    client.AnswerSignIn(SignInStatus::Failed);
    Frame();  // the result arrives after this frame's step...
    Frame();  // ...and the scene it asked for is in place at the end of the next
    EXPECT_EQ(world.activeScene(), "main_scene");
}

TEST_F(GameManagerTest, TheViewsNeedASignedInPlayer) {
    // Touches the manager before the clear, so that anything logged on first use stays out of the
    // exact comparison.
    gm();
    log.Clear();
    gm().ShowLeaderboardUI();
    gm().ShowAchievementsUI();
    // Messages are matched as whole strings, so a change to the manager's wording must be made
    // here too.
    EXPECT_EQ(log.Messages(), (Lines{"Not uthenticated", "Not uthenticated"}));
    EXPECT_TRUE(client.requests.empty());

    SignIn();
    gm().ShowLeaderboardUI();
    gm().ShowAchievementsUI();
    gm().SignOut();
    // These exact lists hold only while SignIn() leaves neither requests nor log lines of its own
    // behind.
    EXPECT_EQ(client.requests, (Lines{"ShowLeaderboardUI", "ShowAchievementsUI", "SignOut"}));
    EXPECT_EQ(log.Messages(), Lines{"SignOut"});
}

TEST(GameManagerOffline, TheOfflineClientLetsTheGamePlaySignedOut) {
    TempDir dir("offline");
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir.path());
    ASSERT_TRUE(store);
    World world(WorldSettings{ZO_TEST_DATA_DIR "/services", 1});
    world.LoadSceneNow("splash_scene");
    // Results of this client come through the world's platform queue, which is why Step() has to
    // run before the failure shows.
    OfflineGameServicesClient client(world.platformQueue());
    GameManager::Configure(world, *store, client, {});
    LogCapture log;

    GameManager::Instance().Authenticate();
    world.Step();  // failed, at the end of the frame
    EXPECT_TRUE(log.Contains("Failed to sign in with Google Play Games."));
    EXPECT_FALSE(GameManager::Instance().Authenticated());
    world.Step();
    EXPECT_EQ(world.activeScene(), "main_scene");

    // Puts figures into the progress before quitting, then checks that the save stops at the
    // sign-in test with no result pending.
    GameManager::Instance().GameProgress().SetProgress(10, 1, 1, 1);
    GameManager::Instance().QuitToMainScene();
    EXPECT_TRUE(log.Contains("Saving to cloud aborter, not authenticated"));
    EXPECT_EQ(client.PendingResults(), 0u) << "nothing is asked of the platform while signed out";
    // Shut down by hand while the world, the store and the client, all locals of this test, still
    // exist.
    GameManager::Shutdown();
}

TEST_F(GameManagerTest, SigningOutOnEveryDevicePlaysSignedOutOnceThePlatformHasDoneIt) {
    Configure();
    client.linkCodes = true;
    gm().SignOutEverywhere();
    EXPECT_EQ(log.Messages().back(), "Not uthenticated") << "nothing to sign out of";
    SignIn();
    EXPECT_TRUE(gm().OffersLinkCodes());
    gm().ShowLinkCodeUI();
    gm().SignOutEverywhere();
    // Asking is not enough: the manager stays signed in until Frame() brings the platform's
    // answer.
    EXPECT_TRUE(gm().Authenticated()) << "until the platform answers";
    Frame();
    EXPECT_FALSE(gm().Authenticated());
    EXPECT_EQ(client.requests, (std::vector<std::string>{"ShowLinkCodeUI", "SignOutEverywhere"}));
    EXPECT_EQ(log.Messages().back(), "Signed out on every device.");
    // The same call that reached the platform above is now refused with the signed-out message.
    gm().ShowLinkCodeUI();
    EXPECT_EQ(log.Messages().back(), "Not uthenticated");
}

}  // namespace
}  // namespace zo::test

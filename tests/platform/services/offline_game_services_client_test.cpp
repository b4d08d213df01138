/*
 * Checks the client that plays the part of the game services when nobody can sign in: it accepts
 * every request tested here and answers it with a failure. Requests only queue their results, and
 * World::Step delivers them in order, so each test makes its calls first, checks that nothing has
 * arrived, then steps and looks at what the callbacks recorded. The last test needs no client and
 * covers how a metadata update is applied to a saved game.
 */
#include "platform/services/offline_game_services_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace zo {
namespace {

TEST(OfflineGameServicesClient, SignInFailsAtTheEndOfTheFrame) {
    World world;
    // The client works on the world's queue, so the world is declared first and outlives it.
    OfflineGameServicesClient client(world.platformQueue());
    std::vector<SignInStatus> results;
    client.Activate({.enableSavedGames = true});
    client.SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { results.push_back(s); });
    // Asked while the first sign-in is still waiting for the step, so it is answered
    // AlreadyInProgress, after the first one's Failed.
    client.SignIn(SignInInteractivity::CanPromptOnce, [&](SignInStatus s) { results.push_back(s); });
    EXPECT_TRUE(results.empty()) << "a result never comes inside the request";

    world.Step();
    EXPECT_EQ(results, (std::vector<SignInStatus>{SignInStatus::Failed, SignInStatus::AlreadyInProgress}));
    EXPECT_FALSE(client.IsSignedIn());

    // Once the first has ended, a new sign-in fails plainly again.
    client.SignIn(SignInInteractivity::NoPrompt, [&](SignInStatus s) { results.push_back(s); });
    world.Step();
    EXPECT_EQ(results.back(), SignInStatus::Failed);
}

TEST(OfflineGameServicesClient, EveryRequestFailsAsSignedOut) {
    World world;
    OfflineGameServicesClient client(world.platformQueue());
    std::vector<bool> reports;
    std::optional<SavedGameRequestStatus> opened, read, committed;
    SavedGameMetadata openedGame;
    client.ReportScore(500, "board", {}, [&](bool ok) { reports.push_back(ok); });
    client.ReportProgress("ach", 100.0, [&](bool ok) { reports.push_back(ok); });
    client.IncrementAchievement("ach", 2, [&](bool ok) { reports.push_back(ok); });
    client.OpenWithAutomaticConflictResolution("SAVE", DataSource::ReadCacheOrNetwork,
                                               ConflictResolutionStrategy::UseLongestPlaytime,
                                               [&](SavedGameRequestStatus s, const SavedGameMetadata& g) {
                                                   opened = s;
                                                   openedGame = g;
                                               });
    // The open has not been answered yet, so `openedGame` is still a default value here and in the
    // commit below. Both are answered as signed out all the same, not as bad input.
    client.ReadBinaryData(openedGame, [&](SavedGameRequestStatus s, const std::vector<std::uint8_t>& data) {
        read = s;
        EXPECT_TRUE(data.empty());
    });
    client.CommitUpdate(openedGame, {}, {1, 2, 3},
                        [&](SavedGameRequestStatus s, const SavedGameMetadata&) { committed = s; });
    // Three reports plus the open, the read and the commit are all still waiting.
    EXPECT_EQ(client.PendingResults(), 6u);

    world.Step();
    EXPECT_EQ(client.PendingResults(), 0u);
    EXPECT_EQ(reports, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(opened, SavedGameRequestStatus::AuthenticationError);
    // Even a failed open hands back metadata carrying the requested name, marked as not open.
    EXPECT_EQ(openedGame.Filename, "SAVE");
    EXPECT_FALSE(openedGame.IsOpen);
    EXPECT_EQ(read, SavedGameRequestStatus::AuthenticationError);
    EXPECT_EQ(committed, SavedGameRequestStatus::AuthenticationError);
}

TEST(OfflineGameServicesClient, DebugLinesOnlyWhenAskedFor) {
    LogCapture log;
    World world;
    OfflineGameServicesClient client(world.platformQueue());
    client.SignOut();
    EXPECT_TRUE(log.lines.empty());
    client.SetDebugLogging(true);
    // The same call as before; the switch alone decides whether it leaves a line.
    client.SignOut();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"GameServices: sign-out (not signed in)"}));
}

TEST(SavedGameMetadata, UpdateChangesOnlyWhatItWasGiven) {
    SavedGameMetadata game{"ZELTAORVO_SAVE_FILE", "old", 5000, 0, true};
    EXPECT_EQ(game.ToString(),
              "SavedGame: Filename = ZELTAORVO_SAVE_FILE, Description = old, TotalTimePlayed = 5000 ms, "
              "CoverImage = 0 bytes, IsOpen = True");

    const SavedGameMetadataUpdate empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ApplyTo(game), game);

    SavedGameMetadataUpdate cover;
    cover.WithUpdatedPngCoverImage({0x89, 'P', 'N', 'G'});
    EXPECT_FALSE(cover.IsEmpty());
    SavedGameMetadata expected = game;
    // The metadata holds the length of the cover, not its bytes: the four bytes given above become
    // 4, and the other fields stay equal.
    expected.CoverImageLength = 4;
    EXPECT_EQ(cover.ApplyTo(game), expected);

    SavedGameMetadataUpdate time;
    time.WithUpdatedPlayedTime(-3).WithUpdatedDescription("new");
    // A negative time is raised to 0; it neither stays at -3 nor falls back to the old 5000.
    EXPECT_EQ(time.ApplyTo(game).TotalTimePlayedMs, 0);
    EXPECT_EQ(time.ApplyTo(game).Description, "new");
}

}  // namespace
}  // namespace zo

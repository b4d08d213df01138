// The cloud saved game: writes with their cover image, the read and merge after sign-in, and the
// failures on the way.
#include "game_manager_fixture.h"
#include "platform/core/utf8.h"
#include "platform/render/png_codec.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

// Copies the characters one for one with no terminator, so an empty text gives an empty vector,
// the same as a cloud with nothing stored.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The scripted client holds its answers until Frame() delivers them, so a test can change state or
// clear the log between an answer and its effect. The helpers rely on this: they clear the log
// after the last answer is given, and what the tests then compare comes from the delivery alone.
class CloudSaveTest : public GameManagerTest {
protected:
    /// Signs in with `cloudText` stored in the cloud, up to the read's answer (not yet delivered).
    void SignInUpToTheRead(std::string_view cloudText) {
        // Set before signing in, because a successful sign-in starts the open and read by itself,
        // without a call to LoadFromCloud().
        client.cloudData = Bytes(cloudText);
        gm().Authenticate();
        client.AnswerSignIn(SignInStatus::Success);
        // This frame delivers the sign-in, which requests the open; the next one delivers the
        // open, which requests the read. Each request must exist before it can be answered.
        Frame();
        client.AnswerOpen(SavedGameRequestStatus::Success);
        Frame();
        // A failed ASSERT returns from this helper but not from the test that called it.
        ASSERT_EQ(client.PendingReads(), 1u);
        client.AnswerRead(SavedGameRequestStatus::Success);
        log.Clear();
    }
    /// The cloud's text was refused, for the reason `says`, and nothing of it merged.
    void ExpectRefused(std::string_view says) {
        // Equality with a fresh record rules out a partial merge, such as taking a valid Score of
        // 900 beside a bad Coins.
        EXPECT_EQ(gm().GameProgress(), GameProgress());
        EXPECT_FALSE(log.Contains("Merging with existing game progress."));
        // Matched by its opening words, because the reason for the refusal follows in the same
        // message and is checked separately below.
        const auto refused = std::find_if(log.lines.begin(), log.lines.end(), [](const auto& l) {
            return l.level == LogLevel::Warning && l.message.starts_with("The cloud saved game is not a valid record");
        });
        ASSERT_NE(refused, log.lines.end());
        EXPECT_NE(refused->message.find(says), std::string::npos) << refused->message;
    }
    /// A local save that starts a cloud write, with its open answered by `status`.
    void SaveAndAnswerOpen(SavedGameRequestStatus status) {
        // Call SignIn() first: the cloud write needs a signed-in player, and without its open
        // there is nothing here to answer.
        gm().SaveProgress();
        client.AnswerOpen(status);
        log.Clear();
        Frame();
    }
};

// A successful read of zero bytes is an ordinary first run: it ends before any decoding, and no
// warning is logged.
TEST_F(CloudSaveTest, NothingInTheCloudYetLeavesTheRecordAlone) {
    SignInUpToTheRead("");
    Frame();
    EXPECT_EQ(log.Messages(), (Lines{"SavedGameLoaded", "SaveGameLoaded, success = Success", "_ProcessCloudData",
                                     "No data saved to the cloud yet..."}));
    EXPECT_EQ(gm().GameProgress(), GameProgress());
}

TEST_F(CloudSaveTest, ARicherCloudRecordIsMergedAndWrittenAtTheNextSave) {
    SignInUpToTheRead(
        R"({"Score":900,"Coins":700,"TotalCoins":5,"Ships":[{"Id":"starter_ship"},{"Id":"hawk","Name":"Hawk"}]})");
    Frame();
    const GameProgress& live = gm().GameProgress();
    EXPECT_EQ(live.Score(), 900);
    EXPECT_EQ(live.Coins(), 700);
    EXPECT_EQ(live.TotalCoins(), 0) << "TotalCoins is not merged";
    // The starter ship is in both records and is matched by its Id, so one local ship and two
    // cloud ships make 2, not 3.
    ASSERT_EQ(live.ShipCount(), 2);
    EXPECT_EQ(live.Ships()[1]->Id(), "hawk");
    // The dirty mark is what tells a later save that the merged values still have to be written.
    EXPECT_TRUE(live.Dirty());
    EXPECT_FALSE(store().HasKey(GameProgress::STORE_KEY)) << "a merge is not written at once";
    const Lines messages = log.Messages();
    const auto decoding = std::find(messages.begin(), messages.end(), "Decoding cloud data from bytes.");
    ASSERT_NE(decoding, messages.end());
    // Only the order of these two neighbours is fixed, so other messages may be added before them
    // without breaking the test.
    EXPECT_EQ(*std::next(decoding), "FromBytes");
    EXPECT_TRUE(log.Contains("Merging with existing game progress."));

    // The next purchase writes the merged record, locally and to the cloud.
    ShipInfo viper;
    viper.Id = "viper";
    // Below the 700 coins merged above, so the purchase can go through and trigger the save.
    viper.Value = 200;
    gm().BuyShip(viper);
    EXPECT_EQ(GameProgress::FromJson(Stored(GameProgress::STORE_KEY)).Score(), 900);
    EXPECT_EQ(client.PendingOpens(), 1u);
    EXPECT_TRUE(gm().Saving());
}

TEST_F(CloudSaveTest, ACloudTextThatIsNoRecordIsKeptAndNotMerged) {
    // Well-formed JSON with the wrong types: a string for Score and null for Ships. Parsing alone
    // would not reject it.
    const std::string broken = R"({"Score":"lots","Ships":null})";
    SignInUpToTheRead(broken);
    Frame();
    EXPECT_EQ(gm().GameProgress(), GameProgress());
    EXPECT_FALSE(log.Contains("Merging with existing game progress."));
    EXPECT_EQ(Stored("ZELTAORVO_SAVE_FILE.corrupt"), broken);
    const auto warning = std::find_if(log.lines.begin(), log.lines.end(), [](const auto& l) {
        return l.message.starts_with("The cloud saved game is not a valid record");
    });
    ASSERT_NE(warning, log.lines.end());
    EXPECT_EQ(warning->level, LogLevel::Warning);
}

TEST_F(CloudSaveTest, ACloudRecordLargerThanAnImportMayBeIsKeptAsideNotMergedAndLoggedOnlyInPart) {
    // A ship name of 2 MiB: a valid record, but larger than a file that `progress import` takes.
    const std::string huge =
        R"({"Score":900,"Ships":[{"Id":"starter_ship"},{"Id":"hawk","Name":")" + std::string(2 << 20, 'N') + R"("}]})";
    SignInUpToTheRead(huge);
    Frame();
    ExpectRefused("more than the 1 MiB a record may hold");
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 2 MiB, as
    // EXPECT_EQ would.
    EXPECT_TRUE(Stored("ZELTAORVO_SAVE_FILE.corrupt") == huge) << "kept on the device";
    std::size_t logged = 0;
    for (const auto& l : log.lines) logged += l.message.size();
    // 16u << 10 is 16,384 bytes, summed over all messages since the log was cleared just before
    // the read was delivered.
    EXPECT_LT(logged, 16u << 10) << "the log holds no more than a bounded part of the text";
}

TEST_F(CloudSaveTest, ACloudRecordThatAnImportWouldRefuseIsKeptAsideAndNotMerged) {
    // The types are right and Score is usable, yet one negative count refuses the whole record.
    const std::string negative = R"({"Score":900,"Coins":-5})";
    SignInUpToTheRead(negative);
    Frame();
    ExpectRefused("Coins is -5, and a count cannot be negative");
    EXPECT_EQ(Stored("ZELTAORVO_SAVE_FILE.corrupt"), negative);
}

TEST_F(CloudSaveTest, ALongRecordIsMergedAndLoggedAsAPrefixWithItsLength) {
    const std::string text =
        R"({"Score":1,"Ships":[{"Id":"starter_ship"},{"Id":"hawk","Name":")" + std::string(10000, 'N') + R"("}]})";
    SignInUpToTheRead(text);
    Frame();
    EXPECT_EQ(gm().GameProgress().Score(), 1) << "a record within the bounds is merged";
    const auto fromJson = std::find_if(log.lines.begin(), log.lines.end(),
                                       [](const auto& l) { return l.message.starts_with("FromJson: "); });
    ASSERT_NE(fromJson, log.lines.end());
    EXPECT_EQ(fromJson->message,
              "FromJson: " + text.substr(0, 4096) + "... (" + std::to_string(text.size()) + " bytes in all)");
}

TEST_F(CloudSaveTest, AWriteCapturesTheScreenOnceAndSendsTheRecordAsItIsWhenTheOpenReturns) {
    SignIn();
    gm().GameProgress().SetProgress(50, 5, 1, 2);
    gm().QuitToMainScene();
    // SetProgress adds to the totals, so the score becomes 50 + 25 = 75. Finding 75 in the commit
    // shows the record was not serialised when the save was requested.
    gm().GameProgress().SetProgress(25, 0, 0, 0);  // after the save was asked for, before its open returns
    client.AnswerOpen(SavedGameRequestStatus::Success);
    log.Clear();
    Frame();

    ASSERT_EQ(client.commits.size(), 1u);
    // A copy, not a reference: the second save below appends to the commits, which may move the
    // vector's elements.
    const ScriptedGameServicesClient::Commit first = client.commits[0];
    const std::string json = gm().GameProgress().ToJson();
    EXPECT_EQ(first.data, Bytes(json)) << "the bytes are made when the open's result arrives";
    EXPECT_EQ(GameProgress::FromBytes(first.data).Score(), 75);
    ASSERT_TRUE(first.update.PngCoverImage());
    const std::optional<Image> cover = DecodePng(*first.update.PngCoverImage());
    ASSERT_TRUE(cover);
    // PNG is lossless, so the decoded cover must equal the captured screen pixel for pixel.
    EXPECT_EQ(*cover, screen);
    const std::string pngLength = std::to_string(first.update.PngCoverImage()->size());

    const Lines messages = log.Messages();
    // Guards the fixed indexes below, up to messages[6].
    ASSERT_GE(messages.size(), 7u);
    EXPECT_EQ((Lines(messages.begin(), messages.begin() + 5)),
              (Lines{"SavedGameOpened", "CaptureScreenshot", "Captured screen: Image: 4x2 RGBA32",
                     // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
                     "Saving to SavedGame: Filename = ZELTAORVO_SAVE_FILE, Description = , TotalTimePlayed = 0 ms, "
                     "CoverImage = 0 bytes, IsOpen = True",
                     "ToBytes"}));
    EXPECT_EQ(messages[5], "ToJson: GameProgress: Score = 75, Coins = 5, Waves = 1, ShipCount = 1");
    EXPECT_EQ(messages[6], "Save image of len " + pngLength);

    client.AnswerCommit(SavedGameRequestStatus::Success);
    log.Clear();
    Frame();
    // The commit also carries a description and the played time (the run's real time so far), by
    // which the platform settles two devices' commits on one version.
    ASSERT_TRUE(first.update.Description());
    EXPECT_EQ(*first.update.Description(), "Score 75, 5 coins, 1 ships");
    ASSERT_TRUE(first.update.PlayedTimeMs());
    const std::string played = std::to_string(*first.update.PlayedTimeMs());
    EXPECT_GT(*first.update.PlayedTimeMs(), 0);
    // The clock has moved on or stood still since the commit, so the present run time is an upper
    // bound. The exact value varies, which is why the expected log line is built from the commit
    // itself.
    EXPECT_LE(*first.update.PlayedTimeMs(), static_cast<std::int64_t>(world.time().realtimeSinceStartup * 1000.0));
    EXPECT_EQ(log.Messages(), (Lines{"SavedGameWritten",
                                     "Game SavedGame: Filename = ZELTAORVO_SAVE_FILE, Description = Score 75, 5 coins, "
                                     "1 ships, TotalTimePlayed = " +
                                         played + " ms, CoverImage = " + pngLength + " bytes, IsOpen = True written"}));
    EXPECT_EQ(client.cloudData, Bytes(json));

    // A second write in the run reuses the picture.
    SaveAndAnswerOpen(SavedGameRequestStatus::Success);
    EXPECT_EQ(captures, 1);
    EXPECT_FALSE(log.Contains("CaptureScreenshot"));
    ASSERT_EQ(client.commits.size(), 2u);
    EXPECT_EQ(client.commits[1].update.PngCoverImage(), first.update.PngCoverImage());
    EXPECT_TRUE(gm().Saving()) << "nothing clears write mode after a write";
}

TEST_F(CloudSaveTest, WithoutAScreenTheWriteGoesWithoutACoverImage) {
    // An empty image stands for a screen that could not be captured; the record is still
    // committed, with the cover left unset.
    screen = Image{};
    SignIn();
    SaveAndAnswerOpen(SavedGameRequestStatus::Success);
    EXPECT_TRUE(log.Contains("No image avail"));
    ASSERT_EQ(client.commits.size(), 1u);
    EXPECT_FALSE(client.commits[0].update.PngCoverImage());
    EXPECT_FALSE(gm().Screenshot());
}

TEST_F(CloudSaveTest, AFailedOpenWritesNothingAndKeepsWriteMode) {
    SignIn();
    SaveAndAnswerOpen(SavedGameRequestStatus::TimeoutError);
    EXPECT_EQ(log.Messages(), (Lines{"SavedGameOpened", "Error opening game: TimeoutError"}));
    EXPECT_EQ(log.lines.back().level, LogLevel::Warning);
    EXPECT_TRUE(client.commits.empty());
    EXPECT_TRUE(gm().Saving());
    // The capture comes after a successful open, so a failed one costs no screenshot.
    EXPECT_EQ(captures, 0);
}

TEST_F(CloudSaveTest, FailedReadsAndCommitsAreWarnings) {
    SignIn();
    SaveAndAnswerOpen(SavedGameRequestStatus::Success);
    client.AnswerCommit(SavedGameRequestStatus::InternalError);
    log.Clear();
    Frame();
    EXPECT_EQ(log.Messages(), (Lines{"SavedGameWritten", "Error saving game: InternalError"}));
    EXPECT_EQ(log.lines.back().level, LogLevel::Warning);

    // Switches back to read mode. The failed commit left write mode on, and the next open would
    // otherwise lead to another write.
    gm().LoadFromCloud();
    client.AnswerOpen(SavedGameRequestStatus::Success);
    Frame();
    client.AnswerRead(SavedGameRequestStatus::AuthenticationError);
    log.Clear();
    Frame();
    EXPECT_EQ(log.Messages(), (Lines{"SavedGameLoaded", "Error reading game: AuthenticationError"}));
    EXPECT_EQ(gm().GameProgress().Score(), 0);
}

// The mode is shared by all pending opens and looked at when a result arrives, not stored with the
// request. The later LoadFromCloud() therefore decides for both opens: two reads, no commit and no
// capture.
TEST_F(CloudSaveTest, AReadStartedWhileAWriteOpensTurnsThatOpenIntoARead) {
    SignIn();
    gm().SaveProgress();   // write mode, open pending
    gm().LoadFromCloud();  // read mode, a second open
    client.AnswerOpen(SavedGameRequestStatus::Success);
    client.AnswerOpen(SavedGameRequestStatus::Success);
    Frame();
    EXPECT_TRUE(client.commits.empty());
    EXPECT_EQ(client.PendingReads(), 2u);
    EXPECT_EQ(captures, 0);
}

}  // namespace
}  // namespace zo::test

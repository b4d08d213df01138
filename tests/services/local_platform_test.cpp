// The game manager's online side through the real local platform (not the scripted client): first
// sign-in, the prompt dismissed and the options' sign-in, totals posted and achievements unlocked,
// two devices on one account, and every injected failure leaving the live record untouched.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/local/local_game_services_client.h"
#include "platform/services/local/sqlite_services_store.h"
#include "platform/storage/key_value_store.h"
#include "services/game_manager.h"
#include "services/service_ids.h"
#include "support/fake_services_presenter.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

/// One installation of the game: its data folder, world and manager, over the shared services
/// folder. Only one lives at a time (the manager is the one of the process).
class Installation {
public:
    // Joins two folders: `servicesDir` holds the platform's data, shared by installations given
    // the same path, and `dataDir` holds this device's own store. `faults` takes failures as
    // "operation=outcome", such as "read=timeout".
    Installation(const std::filesystem::path& servicesDir, const std::filesystem::path& dataDir,
                 std::string_view faults = "")
        : _world(WorldSettings{ZO_TEST_DATA_DIR "/services", 1}) {
        std::string error;
        _store = KeyValueStore::Open(dataDir, &error, {.busyTimeout = {}});
        EXPECT_TRUE(_store) << error;
        const auto ids = LoadServiceIds(ZO_ASSETS_DIR, &error);
        EXPECT_TRUE(ids) << error;
        // The catalogue is loaded with a map from member name to real id. Each pointer-to-member
        // from Members() reads one string out of the shipped ids, so the key
        // "leaderboard_el_mejor_de_los_mejores" maps to that board's id.
        std::map<std::string, std::string, std::less<>> idsByKey;
        for (const auto& [name, member] : GPGSIds::Members())
            idsByKey.emplace(std::string(name), ids->GameServices.*member);
        auto catalogue = ServicesCatalogue::Load(ZO_ASSETS_DIR "/services/catalogue.json", idsByKey, &error);
        EXPECT_TRUE(catalogue) << error;
        auto store = SqliteServicesStore::Open(servicesDir, &error);
        EXPECT_TRUE(store) << error;
        // The raw pointer has to be taken here: the unique_ptr is moved into the client below and
        // is null afterwards.
        auto presenter = std::make_unique<FakeServicesPresenter>();
        ui = presenter.get();
        LocalServicesOptions options;
        // The folder path doubles as the device's identity. Two installations over the same
        // `dataDir` count as one device, which the dismissed-prompt test needs; "a" and "b" count
        // as two.
        options.deviceId = dataDir.string();
        options.defaultDisplayName = "Ana";
        options.faults = ServicesFaults::Parse(faults, &error).value_or(ServicesFaults{});
        _client = std::make_unique<LocalGameServicesClient>(_world.platformQueue(), std::move(store),
                                                            std::move(*catalogue), std::move(presenter), options);
        // The main scene is loaded before the manager is configured, so each installation starts
        // out on the main screen.
        _world.LoadSceneNow("main_scene");
        GameManagerLinks links;
        links.Ids = ids->GameServices;
        // A small fixed picture stands for the screen; the upload test later expects a cover that
        // is not empty.
        links.CaptureScreen = [] { return Image{4, 2, Rgba8{10, 20, 30, 255}}; };
        GameManager::Configure(_world, *_store, *_client, std::move(links));
    }
    // The body runs before the members are destroyed, so the manager is shut down while the world,
    // store and client it was configured with still exist.
    ~Installation() { GameManager::Shutdown(); }

    GameManager& gm() { return GameManager::Instance(); }
    // Platform answers arrive through the world's queue, so nothing completes until the world is
    // stepped. The default of 12 frames gives a chain such as sign-in, open and read room to
    // finish.
    void Frames(int n = 12) {
        for (int i = 0; i < n; ++i) _world.Step();
    }
    /// Signs in, answering the prompt with `answer`, and lets the cloud read finish.
    void SignIn(bool answer = true) {
        // Set before the request, because the prompt may come up during any of the frames that
        // follow. The value stays in force for later prompts too.
        ui->autoAnswer = answer;
        gm().Authenticate();
        Frames();
    }
    /// A game played and left: its totals folded in, saved, reported.
    void PlayAndLeave(std::int64_t score, std::int64_t coins, std::int32_t waves, std::int64_t kills) {
        // The record and the game's own score are separate inputs: SetProgress adds to the
        // lifetime totals, while SetGameScore sets the score of the game being left.
        // QuitToMainScene then saves and reports.
        gm().GameProgress().SetProgress(score, coins, waves, kills);
        gm().SetGameScore(score);
        gm().QuitToMainScene();
        Frames();
    }
    KeyValueStore& store() { return *_store; }
    World& world() { return _world; }

    // Not owned: it points into the presenter handed to the client, and is valid as long as that
    // lives.
    FakeServicesPresenter* ui = nullptr;
    // Declared ahead of the world, store and client, so it is constructed before them and
    // destroyed after them.
    LogCapture log;

private:
    // The order matters: the client is built on the world's queue, and members are destroyed in
    // reverse, so the client goes first and the world last.
    World _world;
    std::optional<KeyValueStore> _store;
    std::unique_ptr<LocalGameServicesClient> _client;
};

class LocalPlatformTest : public ::testing::Test {
protected:
    // Opens a further handle on the shared folder, so a test checks what was really stored instead
    // of asking the client under test.
    std::unique_ptr<SqliteServicesStore> Platform() {
        return SqliteServicesStore::Open(dir.path() / "services", nullptr);
    }
    std::string Player() { return Platform()->Profile("x")->PlayerId; }

    // Has to come before `services`, whose initializer calls dir.path().
    TempDir dir{"local_platform"};
    std::filesystem::path services = dir.path() / "services";
};

TEST_F(LocalPlatformTest, AFirstSignInFindsNoSavedGameAndLeavesTheRecordAlone) {
    Installation phone(services, dir.path() / "phone");
    phone.SignIn();
    EXPECT_TRUE(phone.gm().Authenticated());
    EXPECT_EQ(phone.ui->prompts, 1);
    EXPECT_TRUE(phone.log.Contains("Login successful!"));
    EXPECT_TRUE(phone.log.Contains("No data saved to the cloud yet..."));
    EXPECT_EQ(phone.gm().GameProgress(), GameProgress());
}

TEST_F(LocalPlatformTest, ThePromptDismissedOnceIsNotShownAgainAndTheOptionsSignInStillWorks) {
    {
        // The inner scope ends the first run of the program before the second starts on the same
        // folders; what the second knows of the dismissal can come from those folders alone.
        Installation phone(services, dir.path() / "phone");
        phone.SignIn(/*answer=*/false);
        EXPECT_FALSE(phone.gm().Authenticated());
        EXPECT_TRUE(phone.log.Contains("Failed to sign in with Google Play Games."));
    }
    Installation phone(services, dir.path() / "phone");
    // Answers yes this time, so a prompt, if one came, would sign the player in. The counter
    // checked next starts at 0 because each installation has its own presenter.
    phone.SignIn();
    EXPECT_EQ(phone.ui->prompts, 0) << "dismissed on this device: the start-up sign-in does not ask again";
    EXPECT_FALSE(phone.gm().Authenticated());
    // Cleared so that the "Login successful!" expected below can come from the options' sign-in
    // alone.
    phone.log.Clear();
    std::vector<std::string> scenesAsked;
    phone.world().SetSceneRequestListener([&](std::string_view scene) { scenesAsked.emplace_back(scene); });
    phone.gm().AuthenticateWithPrompt();
    phone.Frames();
    EXPECT_EQ(phone.ui->prompts, 1);
    EXPECT_TRUE(phone.gm().Authenticated());
    EXPECT_TRUE(phone.log.Contains("Login successful!"));
    EXPECT_TRUE(scenesAsked.empty()) << "a sign-in on the main screen does not reload it";
}

TEST_F(LocalPlatformTest, AGameLeftPostsTheTotalsUnlocksAchievementsAndSavesToTheCloud) {
    Installation phone(services, dir.path() / "phone");
    phone.SignIn();
    phone.PlayAndLeave(1234, 150, 12, 120);
    EXPECT_TRUE(phone.log.Contains("PostToLeaderboard: 1234"));
    // The toasts are compared as a whole list, so their order counts as well as their number; the
    // four match the four achievements stored below.
    EXPECT_EQ(phone.ui->toasts, (Lines{"Pequeña fortuna", "Un buen inicio", "Noob Killer", "10 Waves"}));

    auto platform = Platform();
    const std::string player = Player();
    const auto scores = platform->TopScores(phone.gm().Ids().leaderboard_el_mejor_de_los_mejores, 0, 10);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].Score, 1234);
    EXPECT_EQ(platform->Achievements(player).size(), 4u);
    bool failed = false;
    const auto saved = platform->CurrentSavedGame(player, "ZELTAORVO_SAVE_FILE", &failed);
    // The upload is decoded from its bytes rather than compared as text. Its description counts
    // one ship because a new record already owns the starter ship.
    ASSERT_TRUE(saved);
    EXPECT_EQ(GameProgress::FromBytes(saved->Data).Score(), 1234);
    EXPECT_GT(saved->Cover.size(), 0u);
    EXPECT_EQ(saved->Description, "Score 1234, 150 coins, 1 ships");
}

TEST_F(LocalPlatformTest, DeviceBSignsInAndMergesWhatDeviceASaved) {
    {
        Installation a(services, dir.path() / "a");
        a.SignIn();
        // A's cloud record ends at 500 coins: 900 earned less the hawk's 400. The score of 5000
        // and the 20 waves are untouched by the purchase.
        a.PlayAndLeave(5000, 900, 20, 300);
        ShipInfo hawk;
        hawk.Id = "hawk";
        hawk.Name = "Hawk";
        hawk.Value = 400;
        a.gm().BuyShip(hawk);  // saves again: 500 coins, two ships
        a.Frames();
    }
    Installation b(services, dir.path() / "b");
    b.gm().GameProgress().SetProgress(100, 700, 3, 10);  // B's own game, not yet saved anywhere
    b.SignIn();
    EXPECT_EQ(b.ui->prompts, 1) << "a new device asks once";
    EXPECT_TRUE(b.log.Contains("Merging with existing game progress."));
    const GameProgress& live = b.gm().GameProgress();
    EXPECT_EQ(live.Score(), 5000) << "the larger of each total";
    EXPECT_EQ(live.Coins(), 700) << "B's own 700 beat A's 500";
    EXPECT_EQ(live.TotalWaves(), 20);
    ASSERT_EQ(live.ShipCount(), 2) << "A's longer ship list";
    EXPECT_EQ(live.Ships()[1]->Id(), "hawk");
    // The merged record matches neither what B has on disk nor what the cloud holds, so it has to
    // stay marked for the next save.
    EXPECT_TRUE(live.Dirty());
}

TEST_F(LocalPlatformTest, EveryInjectedFailureWarnsAndLeavesTheLiveRecordAndTheCloudAlone) {
    const struct {
        const char* faults;
        const char* warning;
    } cases[] = {
        {"sign-in=network-error", "Failed to sign in with Google Play Games."},
        {"open=fail", "Error opening game: InternalError"},
        {"read=timeout", "Error reading game: TimeoutError"},
        {"commit=fail", "Error saving game: InternalError"},
    };
    // Each fault string also names the folder, which gives every case its own account and keeps
    // one case's saves out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        // Each case on an account whose cloud holds a record of device A's.
        const std::filesystem::path folder = dir.path() / c.faults;
        {
            Installation a(folder, folder / "a");
            a.SignIn();
            a.PlayAndLeave(800, 80, 4, 2);
        }
        // The faults apply to B alone; A has already stored version 1 with a score of 800 through
        // a working platform.
        Installation b(folder, folder / "b", c.faults);
        b.SignIn();
        const bool merged = b.log.Contains("Merging with existing game progress.");
        EXPECT_EQ(merged, std::string_view(c.faults) == "commit=fail") << "only a working read merges";
        // A copy, not a reference, since the next game changes the live record. With "commit=fail"
        // it holds the merged 800, so 801 is expected later; in the other cases it holds 0, so 1
        // is expected.
        const GameProgress before = b.gm().GameProgress();
        b.PlayAndLeave(1, 1, 1, 1);
        bool warned = false;
        // The log is not cleared between sign-in and leaving the game, because the faults strike
        // at different moments: a failed sign-in warns in the first, a failed commit in the
        // second.
        for (const auto& line : b.log.lines) warned |= line.level == LogLevel::Warning && line.message == c.warning;
        EXPECT_TRUE(warned) << c.warning;
        EXPECT_EQ(b.gm().GameProgress().Score(), before.Score() + 1) << "the live record keeps the game";
        auto platform = SqliteServicesStore::Open(folder, nullptr);
        const std::string player = platform->Profile("x")->PlayerId;
        bool failed = false;
        const auto saved = platform->CurrentSavedGame(player, "ZELTAORVO_SAVE_FILE", &failed);
        ASSERT_TRUE(saved);
        // A failed read leaves opening and committing intact, so B's save becomes version 2. The
        // other three faults stop the upload at sign-in, open or commit, and A's version 1
        // remains.
        if (std::string_view(c.faults).starts_with("read")) {
            // The write after a failed read is not stopped; what it replaced stays beside it.
            EXPECT_EQ(saved->Version, 2);
            EXPECT_EQ(GameProgress::FromBytes(platform->PreviousSavedGame(player, "ZELTAORVO_SAVE_FILE")->Data).Score(),
                      800);
        } else {
            EXPECT_EQ(saved->Version, 1) << "no commit reached the platform";
        }
    }
}

TEST_F(LocalPlatformTest, ACloudTextThatIsNoRecordIsNeverMergedNorUploaded) {
    // Nothing has been saved to this account yet, so the unreadable text comes from the injected
    // fault and not from another device.
    Installation b(services, dir.path() / "b", "read=corrupt");
    b.SignIn();
    EXPECT_FALSE(b.log.Contains("Merging with existing game progress."));
    EXPECT_EQ(b.gm().GameProgress(), GameProgress());
    EXPECT_TRUE(b.store().HasKey("ZELTAORVO_SAVE_FILE.corrupt")) << "kept aside on the device";
    // The bad read must not block later uploads: this game makes the record dirty and sends it up,
    // and the stored bytes must then parse as a record.
    b.PlayAndLeave(10, 1, 1, 1);
    bool failed = false;
    const auto saved = Platform()->CurrentSavedGame(Player(), "ZELTAORVO_SAVE_FILE", &failed);
    ASSERT_TRUE(saved);
    std::string why;
    EXPECT_TRUE(GameProgress::TryFromBytes(saved->Data, &why)) << "what went up is the live record: " << why;
}

}  // namespace
}  // namespace zo::test

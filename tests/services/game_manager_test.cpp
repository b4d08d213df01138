// Creation, the selected ship and scene switching.
#include <stdexcept>

#include "game_manager_fixture.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

// Checks the process-wide GameManager from its creation to its shutdown, on top of the shared
// fixture. Instance() throws until Configure has run, and the fixture's gm() configures on first
// use, so stored records or a scene loader have to be in place before the first gm() call. The
// tests then look at the manager's state, the log and the world's active scene, with a Frame()
// between a request and its effect on the world.
std::shared_ptr<ShipInfo> Entry(std::string id, std::int32_t value = 0) {
    auto info = std::make_shared<ShipInfo>();
    info->Id = std::move(id);
    info->Name = "Ship " + info->Id;
    info->Value = value;
    return info;
}

TEST_F(GameManagerTest, FirstUseCapsTheFrameRateAndReadsBothRecords) {
    store().SetString(GameProgress::STORE_KEY,
                      R"({"Score":120,"Coins":15,"Ships":[{"Id":"starter_ship"},{"Id":"hawk"}],"Dirty":false})");
    store().SetString(GameSettings::STORE_KEY, R"({"MusicVolume":0.25,"FxVolume":1.0,"ControlMode":0})");
    EXPECT_THROW(GameManager::Instance(), std::logic_error);
    // Cleared so that the first line checked below comes from the manager's creation.
    log.Clear();

    GameManager& manager = gm();
    EXPECT_EQ(world.time().targetFrameRate, 60);
    EXPECT_EQ(manager.GameProgress().Score(), 120);
    EXPECT_EQ(manager.GameProgress().ShipCount(), 2);
    EXPECT_EQ(manager.GameSettings().MusicVolume(), 0.25f);
    EXPECT_EQ(manager.GameSettings().ControlMode(), ControlModeType::joystick);
    const Lines messages = log.Messages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages.front(), "LoadFromDisk");
    // One load for the progress record and one for the settings.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "LoadFromDisk"), 2);

    // Start values; the same instance from then on.
    EXPECT_FALSE(manager.Authenticated() || manager.Authenticating() || manager.Saving() || manager.BuyingShip());
    EXPECT_EQ(manager.CurrentScene(), Scenes::splash_scene);
    EXPECT_EQ(manager.SelectedShipInfo(), nullptr);
    EXPECT_FALSE(manager.Screenshot());
    EXPECT_EQ(&GameManager::Instance(), &manager);
}

TEST_F(GameManagerTest, SelectingAShipKeepsTheFirstEntryOfAnId) {
    const auto hawk = Entry("hawk", 2500);
    const auto hawkAgain = Entry("hawk", 2500);
    const auto viper = Entry("viper", 900);

    gm().SetSelectedShip(hawk);
    gm().SetSelectedShip(hawkAgain);
    // Comparing shared pointers compares addresses, so this tells the first entry from its equal
    // copy. Both calls are still logged, which gives the count of 2 below, and a null selection
    // further down changes nothing.
    EXPECT_EQ(gm().SelectedShipInfo(), hawk);
    gm().SetSelectedShip(viper);
    EXPECT_EQ(gm().SelectedShipInfo(), viper);
    gm().SetSelectedShip(nullptr);
    EXPECT_EQ(gm().SelectedShipInfo(), viper);

    const Lines messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "SetSelectedShip: ShipInfo: Id = hawk, Name = Ship hawk, Value = 2500"),
              2);
    EXPECT_TRUE(log.Contains("SetSelectedShip: ShipInfo: Id = viper, Name = Ship viper, Value = 900"));
}

TEST_F(GameManagerTest, WithoutASceneLoaderTheSceneLoadsAtOnceByName) {
    gm().LoadScene(Scenes::endless_scene);
    EXPECT_EQ(log.Messages().back(), "LoadScene: endless_scene");
    // The manager's own scene value changes at once, while the world switches only in the next
    // frame.
    EXPECT_EQ(gm().CurrentScene(), Scenes::endless_scene);
    Frame();
    EXPECT_EQ(world.activeScene(), "endless_scene");
    EXPECT_NE(world.Find("endless_marker"), nullptr);
}

TEST_F(GameManagerTest, ALiveSceneLoaderTakesTheLoad) {
    // Called before gm(), which would otherwise configure the manager without a loader.
    Configure(/*withLoader=*/true);
    gm().LoadScene(Scenes::endless_scene);
    EXPECT_EQ(loaderCalls, std::vector<Scenes>{Scenes::endless_scene});
    EXPECT_EQ(gm().CurrentScene(), Scenes::endless_scene);
    Frame();
    EXPECT_EQ(world.activeScene(), "splash_scene") << "the loader, not the manager, switches the scene";
}

TEST_F(GameManagerTest, ResultsForAnEndedInstanceAreDropped) {
    gm().Authenticate();
    // The fixture's destructor calls Shutdown again, so it has to work with no manager alive.
    GameManager::Shutdown();
    client.AnswerSignIn(SignInStatus::Success);
    log.Clear();
    Frame();  // must not reach the ended manager
    EXPECT_FALSE(log.Contains("Login successful!"));
}

}  // namespace
}  // namespace zo::test

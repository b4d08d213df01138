// The main screen and its ship selector: statistics in their formats, the sign-in-only buttons,
// browsing with wrap-around, the live preview, the buy button's states, buying, and starting a
// game only with an owned ship.
#include "ui/main_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/ship_stats.h"
#include "screens_fixture.h"
#include "ui/number_format.h"
#include "ui/ship_details_view.h"

namespace zo {
namespace {

using test::ScreensFixture;

/// The owned starter ship's id (every new progress record holds it).
const std::string kStarter = "starter_ship";

// The pointers name what the latest MakeSelector or MakeMainScreen call built and are null before
// it. The world owns the objects, so after a test destroys a selector, `buy` and `price` must not
// be used until the next MakeSelector call replaces them.
struct MainScreenTest : ScreensFixture {
    GameObject* spot = nullptr;
    Button* buy = nullptr;
    Text* price = nullptr;
    Text* coins = nullptr;
    Text* score = nullptr;

    /// The selector over `ships`, created with `selectedIndex` authored; Start runs in the next
    /// frame.
    ShipSelector& MakeSelector(std::vector<std::shared_ptr<const ShipInfo>> ships, std::int32_t selectedIndex = 0) {
        // The preview spot is a root object of its own, not a child of the selector. Destroying
        // the selector therefore leaves it behind, which is why tests that build several selectors
        // destroy `*spot` as well.
        spot = &world.CreateObject("ship_preview");
        spot->AddComponent<SpriteRenderer>();
        GameObject& root = world.CreateObject("selector");
        // The root stays inactive while its components and fields are put in place, so the
        // selector does not come alive half wired.
        root.SetActive(false);
        GameObject& button = world.CreateObject("buy_button", &root);
        buy = &button.AddComponent<Button>();
        price = &world.CreateObject("price", &button).AddComponent<Text>();
        // A placeholder that no formatted price can equal, so a price found here later must have
        // been written by the selector.
        price->text = "price";
        ShipSelector& selector = root.AddComponent<ShipSelector>();
        selector.ShipPreview = spot;
        selector.Ships = std::move(ships);
        selector.SelectedIndex = selectedIndex;
        selector.BuyShipButton = buy;
        selector.ShipValueText = price;
        root.SetActive(true);
        return selector;
    }
    /// Four entries: the owned starter first, then three for sale at 1500.
    std::vector<std::shared_ptr<const ShipInfo>> FourEntries() {
        // The second argument is the price. Places run from 0 to 3, and 1500 is shown as two
        // groups, "1" and "500", with the locale's separator between them.
        return {MakeEntry(kStarter, 0), MakeEntry("viper", 1500), MakeEntry("hawk", 1500), MakeEntry("lancer", 1500)};
    }
    // The two buttons are created under their names but not assigned to any field of the screen;
    // the sign-in test looks them up by those same names. Coins and score go through fields, set
    // before the root is activated.
    MainScreen& MakeMainScreen() {
        GameObject& root = world.CreateObject("main_screen");
        root.SetActive(false);
        coins = &world.CreateObject("coins_text", &root).AddComponent<Text>();
        score = &world.CreateObject("score_text", &root).AddComponent<Text>();
        world.CreateObject("leaderboard_button", &root).AddComponent<Button>();
        world.CreateObject("achievements_button", &root).AddComponent<Button>();
        MainScreen& screen = root.AddComponent<MainScreen>();
        screen.CoinsText = coins;
        screen.ScoreText = score;
        root.SetActive(true);
        return screen;
    }
    static std::string Grouped(std::initializer_list<const char*> groups) {
        std::string text;
        // A separator goes before each group except the first, so {"1", "234", "567"} becomes
        // 1,234,567 where the separator is a comma. Taking the separator from the current locale
        // lets the expectations hold on a machine with other number settings.
        for (const char* g : groups) text += (text.empty() ? "" : CurrentGroupSeparator()) + std::string(g);
        return text;
    }
};

// Each case builds a selector, lets it start, takes one step and checks the place, the entry, the
// log and the preview. The selector is then removed, so the cases do not see each other's objects.
TEST_F(MainScreenTest, BrowsingWrapsAroundAtBothEnds) {
    struct Case {
        std::size_t entries;
        std::int32_t authored;
        bool next;
        std::int32_t shown;
    };
    // With four entries, next from 3 gives 0 and previous from 0 gives 3; with a single entry both
    // directions lead back to 0. Authored 7 starts at 0, so next shows 1; authored -2 starts at 3,
    // so previous shows 2.
    const Case cases[] = {
        {4, 3, true, 0},  {4, 0, false, 3}, {4, 1, true, 2},   {4, 2, false, 1}, {1, 0, true, 0},
        {1, 0, false, 0}, {4, 7, true, 1},  {4, -2, false, 2},  // out-of-range authored places start at 0 and at 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries from " << c.authored
                                        << (c.next ? " next" : " previous"));
        std::vector<std::shared_ptr<const ShipInfo>> ships = FourEntries();
        // No case asks for more than the four entries, so this can only shorten the list and never
        // adds null ones. A length of 1 leaves just the starter.
        ships.resize(c.entries);
        ShipSelector& selector = MakeSelector(ships, c.authored);
        Frame();
        // A Ref turns false once its object is destroyed, so it can still be tested after the
        // preview has been replaced; a plain pointer would dangle there.
        const Ref<Player> first(selector.PreviewShip());
        ASSERT_TRUE(first);
        // Starting the selector may log too. Clearing here makes the comparison below cover the
        // step alone, which must log exactly one selection.
        log.Clear();
        if (c.next)
            selector.NextShip();
        else
            selector.PreviousShip();
        EXPECT_EQ(selector.SelectedIndex, c.shown);
        EXPECT_EQ(selector.Selected, ships[static_cast<std::size_t>(c.shown)]);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"_SelectShip " + std::to_string(c.shown)});
        Frame();
        EXPECT_FALSE(first) << "the old preview goes, also when the same entry is shown again";
        ASSERT_NE(selector.PreviewShip(), nullptr);
        // Both root objects have to go, and the frame lets the destruction take effect before the
        // next case creates objects with the same names.
        world.Destroy(selector.gameObject());
        world.Destroy(*spot);
        Frame();
    }
}

// An authored place is not wrapped by remainder: with four entries 9 would then give 1 and -40
// would give 0. Instead anything past the last place starts at 0 and anything negative starts at
// 3. The values 4 and -1 are the nearest ones outside the range.
TEST_F(MainScreenTest, OutOfRangeAuthoredPlacesStartAtTheEnds) {
    for (const auto& [authored, shown] : {std::pair{9, 0}, std::pair{4, 0}, std::pair{-1, 3}, std::pair{-40, 3}}) {
        ShipSelector& selector = MakeSelector(FourEntries(), authored);
        Frame();
        EXPECT_EQ(selector.SelectedIndex, shown) << "authored " << authored;
        world.Destroy(selector.gameObject());
        world.Destroy(*spot);
        Frame();
    }
}

// The preview is an instance made from the entry's template and then altered. The test checks the
// alterations on the instance first and afterwards that the template still has gun level 1 and
// live input, since a change made to the template would reach every ship created from it later.
TEST_F(MainScreenTest, ThePreviewFlysTheShipWithMaxedGunsDoubleBulletsAndNoInput) {
    ShipSelector& selector = MakeSelector(FourEntries(), 1);
    Frame();
    EXPECT_FALSE(spot->GetComponent<SpriteRenderer>()->enabled()) << "only the preview ship is drawn at the spot";
    Player* ship = selector.PreviewShip();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->gameObject().parent(), spot);
    EXPECT_EQ(ship->gameObject().name(), "viper_ship(Clone)");
    EXPECT_FALSE(ship->gameObject().GetComponent<InputController>()->enabled());
    std::vector<Gun*> guns;
    ship->gameObject().GetComponentsInChildren(guns);
    ASSERT_EQ(guns.size(), 2u);
    for (const Gun* gun : guns) {
        EXPECT_EQ(gun->Level, 4.0f);
        EXPECT_EQ(gun->BulletScale.x, 2.0f);
        EXPECT_EQ(gun->BulletScale.y, 3.0f);
    }
    // Ships in a game come from the same template, untouched.
    std::vector<Gun*> templateGuns;
    selector.Selected->Template->GetComponentsInChildren(templateGuns, true);
    ASSERT_EQ(templateGuns.size(), 2u);
    for (const Gun* gun : templateGuns) EXPECT_EQ(gun->Level, 1.0f);
    EXPECT_TRUE(selector.Selected->Template->GetComponent<InputController>()->enabled());
}

// The two balances lie on either side of the price of 1500, so having exactly the price is enough.
// The order matters: progress is shared by both rounds, and a purchase in the first would leave
// the ship owned and the buy button hidden in the second.
TEST_F(MainScreenTest, TheBuyButtonShowsThePriceAndIsLiveOnceTheCoinsReachIt) {
    for (const auto& [balance, affordable] : {std::pair{1499, false}, std::pair{1500, true}}) {
        SCOPED_TRACE(balance);
        // The balance is set before the selector starts, so the button's first state is already
        // worked out from it.
        progress().SetCoins(balance);
        ShipSelector& selector = MakeSelector(FourEntries(), 1);
        Frame();
        ASSERT_TRUE(buy->gameObject().activeSelf());
        EXPECT_EQ(price->text, Grouped({"1", "500"}));
        EXPECT_EQ(buy->interactable, affordable);

        // The purchase is called directly, not through the button. With 1499 coins this shows that
        // the operation itself refuses, whatever the button allows: the balance stays 1499 and the
        // ship stays unowned.
        selector.BuySelectedShip();
        EXPECT_EQ(progress().Coins(), affordable ? 0 : balance);
        EXPECT_EQ(buy->gameObject().activeSelf(), !affordable) << "a bought ship has no buy button";
        EXPECT_EQ(IsShipOwned(*selector.Selected), affordable);
        // Reading the record back from the store tells a stored purchase from one held in memory.
        // The starter counts as well, so a purchase makes 2 ships and a refusal leaves 1.
        const GameProgress stored = GameProgress::LoadFromDisk(*store);
        EXPECT_EQ(stored.ShipCount(), affordable ? 2 : 1) << "a purchase is stored at once";
        world.Destroy(selector.gameObject());
        world.Destroy(*spot);
        Frame();
    }
}

// Starting at place 1 writes 1,500 into the price text. Stepping back to the starter, whose price
// is 0, hides the button but must not rewrite the text to "0".
TEST_F(MainScreenTest, AnOwnedShipHasNoBuyButtonAndLeavesThePriceAsItWas) {
    ShipSelector& selector = MakeSelector(FourEntries(), 1);
    Frame();
    ASSERT_TRUE(buy->gameObject().activeSelf());
    selector.PreviousShip();
    EXPECT_FALSE(buy->gameObject().activeSelf());
    EXPECT_EQ(price->text, Grouped({"1", "500"}));
}

// The screen is handed no selector here; the two merely live in the same world. A refused start
// must leave no trace: no log line, no selected ship and no change of scene.
TEST_F(MainScreenTest, PlayStartsAGameOnlyWithAnOwnedShip) {
    ShipSelector& selector = MakeSelector(FourEntries(), 1);
    MainScreen& screen = MakeMainScreen();
    Frame();
    log.Clear();
    screen.LoadEndlessScene();  // "viper" is not owned
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(gm().SelectedShipInfo(), nullptr);
    EXPECT_EQ(gm().CurrentScene(), Scenes::splash_scene);

    selector.PreviousShip();
    log.Clear();
    screen.LoadEndlessScene();
    EXPECT_EQ(gm().SelectedShipInfo(), selector.Selected);
    // The order of the messages is part of the check: the ship is handed over before the scene
    // that flies it is loaded.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"SetSelectedShip: " + selector.Selected->ToString(),
                                                        "LoadScene: endless_scene"}));
    Frame();
    EXPECT_EQ(world.activeScene(), "endless_scene") << "without a loader the scene loads at once";
}

// The two texts differ in format: coins are grouped without padding, while the score is filled
// with zeros to ten digits, so 987 gets seven of them. Adding a negative amount takes coins away,
// and the text follows within a frame.
TEST_F(MainScreenTest, StatisticsFollowTheProgressRecordInTheirFormats) {
    progress().SetCoins(1234567);
    progress().SetScore(987);
    MakeMainScreen();
    Frame();
    EXPECT_EQ(coins->text, Grouped({"1", "234", "567"}));
    EXPECT_EQ(score->text, "0000000987");
    progress().AddCoins(-1234567);
    Frame();
    EXPECT_EQ(coins->text, "0");
}

TEST_F(MainScreenTest, TheSignInOnlyButtonsShowOnlyToASignedInPlayer) {
    MakeMainScreen();
    Frame();
    // MakeMainScreen has created both buttons, so finding neither means that the screen has hidden
    // them.
    EXPECT_FALSE(world.Find("leaderboard_button"));
    EXPECT_FALSE(world.Find("achievements_button"));

    // Signed in: the sign-in result itself moves the splash on to the main scene.
    gm().Authenticate();
    client.AnswerSignIn(SignInStatus::Success);
    // The second screen is built after the main scene has become active, so its buttons are judged
    // in the new scene with the player signed in.
    ASSERT_TRUE(RunUntil([&] { return world.activeScene() == "main_scene"; }));
    MakeMainScreen();
    Frame();
    EXPECT_TRUE(world.Find("leaderboard_button"));
    EXPECT_TRUE(world.Find("achievements_button"));
}

// The view gets its own widgets but no link to the selector, so it has to follow the selection by
// itself. Each step is followed by a frame before the view is read. The balance equals the price,
// so the purchase goes through.
TEST_F(MainScreenTest, TheDetailsFollowTheShownEntryAndItsPurchase) {
    progress().SetCoins(1500);
    ShipSelector& selector = MakeSelector(FourEntries(), 0);
    GameObject& details = world.CreateObject("details");
    ShipDetailsView& view = details.AddComponent<ShipDetailsView>();
    view.NameText = &world.CreateObject("name", &details).AddComponent<Text>();
    view.OwnedLabel = &world.CreateObject("owned", &details);
    view.PlayButton = &world.CreateObject("play", &details).AddComponent<Button>();
    Frame();
    EXPECT_EQ(view.NameText->text, "Ship starter_ship");
    EXPECT_TRUE(view.OwnedLabel->activeSelf());
    EXPECT_TRUE(view.PlayButton->interactable);

    selector.NextShip();
    Frame();
    EXPECT_EQ(view.NameText->text, "Ship viper");
    EXPECT_FALSE(view.OwnedLabel->activeSelf());
    EXPECT_FALSE(view.PlayButton->interactable) << "a ship that is not owned cannot be played";

    // The shown entry stays the same and just its ownership changes, so the view must react to
    // more than a change of selection.
    selector.BuySelectedShip();
    Frame();
    EXPECT_TRUE(view.OwnedLabel->activeSelf());
    EXPECT_TRUE(view.PlayButton->interactable);
}

}  // namespace
}  // namespace zo

// Buying ships with coins.
#include "game_manager_fixture.h"

namespace zo::test {
namespace {

// The price of 500 is the boundary the price cases are built around. Damage, health and shield are
// set to distinct values so that a mix-up when the ship is created would show.
ShipInfo Hawk() {
    ShipInfo info;
    info.Id = "hawk";
    info.Name = "Hawk";
    info.Value = 500;
    info.Damage = 15;
    info.Health = 120;
    info.Shield = 20;
    return info;
}

struct PriceCase {
    std::int64_t coins;
    bool bought;
    std::int64_t coinsAfter;
};

// Joins the game manager fixture with a price case; each case runs on a newly built fixture, so no
// coins or ships carry over.
class BuyShipPrice : public GameManagerTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(BuyShipPrice, BuysWithEnoughCoinsOnly) {
    const PriceCase c = GetParam();
    gm().GameProgress().SetCoins(c.coins);
    // Clears the setup's messages, so that the first one below is the first that BuyShip writes.
    log.Clear();

    gm().BuyShip(Hawk());

    const GameProgress& progress = gm().GameProgress();
    EXPECT_EQ(progress.Coins(), c.coinsAfter);
    // The flag must be down again whether the purchase went through or was refused.
    EXPECT_FALSE(gm().BuyingShip());
    EXPECT_EQ(log.Messages().front(), "Buying ship: ShipInfo: Id = hawk, Name = Hawk, Value = 500");
    if (c.bought) {
        // Counts the starter ship and the new one, and guards the look at the last ship below.
        ASSERT_EQ(progress.ShipCount(), 2);
        EXPECT_EQ(*progress.Ships().back(), ShipStats("hawk", "Hawk", 1, 15, 120, 20));
        EXPECT_FALSE(progress.Dirty());
        EXPECT_EQ(Stored(GameProgress::STORE_KEY), progress.ToJson()) << "a purchase is saved at once";
        EXPECT_TRUE(log.Contains("_AutoSave"));
        EXPECT_TRUE(log.Contains("Saving to cloud aborter, not authenticated"));
    } else {
        EXPECT_EQ(progress.ShipCount(), 1);
        EXPECT_FALSE(progress.Dirty());
        // A refused purchase must not save, so the store still has no progress record.
        EXPECT_FALSE(store().HasKey(GameProgress::STORE_KEY));
        EXPECT_EQ(log.Messages(),
                  (std::vector<std::string>{"Buying ship: ShipInfo: Id = hawk, Name = Hawk, Value = 500",
                                            "Buying ship aborted, need more coins: coins = 499, ShipValue = 500"}));
    }
}

// Exactly the price is enough and leaves 0, 750 leaves 250, and one coin short is refused with the
// coins untouched.
INSTANTIATE_TEST_SUITE_P(CoinsAgainstPrice, BuyShipPrice,
                         ::testing::Values(PriceCase{500, true, 0}, PriceCase{750, true, 250},
                                           PriceCase{499, false, 499}));

TEST_F(GameManagerTest, AnOwnedShipIsNotBoughtAgain) {
    gm().GameProgress().SetCoins(5000);
    gm().BuyShip(Hawk());
    const std::string stored = Stored(GameProgress::STORE_KEY);
    log.Clear();

    gm().BuyShip(Hawk());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Buying ship: ShipInfo: Id = hawk, Name = Hawk, Value = 500",
                                                        "Buying ship aborted, is owned"}));
    // 5000 - 500 = 4500 is left from the first purchase. That is plenty for another, so the second
    // was refused for ownership and not for lack of coins.
    EXPECT_EQ(gm().GameProgress().Coins(), 4500);
    EXPECT_EQ(gm().GameProgress().ShipCount(), 2);
    EXPECT_EQ(Stored(GameProgress::STORE_KEY), stored);
}

TEST_F(GameManagerTest, APurchaseWhileSignedInAlsoStartsACloudWrite) {
    SignIn();
    gm().GameProgress().SetCoins(500);
    gm().BuyShip(Hawk());
    // The cloud write begins by opening the save file, and BuyShip returns without waiting for it
    // to end, which is why Saving is still true below.
    EXPECT_EQ(client.requests,
              (std::vector<std::string>{"Open ZELTAORVO_SAVE_FILE ReadCacheOrNetwork UseLongestPlaytime"}));
    EXPECT_TRUE(gm().Saving());
}

}  // namespace
}  // namespace zo::test

/*
 * Pins the text that ship records give to the log, and the contents of the starter ship and of a
 * default-built record.
 */
#include "progress/ship_info.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "progress/ship_stats.h"

namespace zo {
namespace {

TEST(ShipRecords, TextForms) {
    ShipInfo info;
    info.Id = "hawk";
    // The braces in the name must come out as they are: an argument's text is not searched for
    // placeholders again.
    info.Name = "Hawk {0}";
    info.Value = 2500;
    EXPECT_EQ(info.ToString(), "ShipInfo: Id = hawk, Name = Hawk {0}, Value = 2500");

    LogCapture log;
    Log::Info("Buying ship: {0}", info);
    Log::Info("AddShip {0}", *ShipStats::STARTER_SHIP);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Buying ship: ShipInfo: Id = hawk, Name = Hawk {0}, Value = 2500",
                                        "AddShip ShipStats"}));
}

TEST(ShipRecords, StarterShipAndEmptyRecord) {
    const ShipStats& starter = *ShipStats::STARTER_SHIP;
    EXPECT_EQ(starter, ShipStats("starter_ship", "Starter Ship", 1, 10, 100, 0));
    const ShipStats empty;
    // An unset id or name is nullopt, which is distinct from an empty string.
    EXPECT_EQ(empty.Id(), std::nullopt);
    EXPECT_EQ(empty.Name(), std::nullopt);
    EXPECT_EQ(empty.Level() + empty.Damage() + empty.Health() + empty.Shield(), 0);
}

}  // namespace
}  // namespace zo

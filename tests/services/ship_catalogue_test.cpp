// Ship catalogue entries as engine assets.
#include <gtest/gtest.h>

#include "platform/core/scene_data.h"
#include "platform/core/world.h"
#include "progress/ship_info.h"

namespace zo {
namespace {

TEST(ShipCatalogue, AnEntryIsReadWithItsTemplate) {
    World world(WorldSettings{ZO_TEST_DATA_DIR "/services", 1});
    const std::shared_ptr<const ShipInfo> hawk = world.assets().Get<ShipInfo>(world, "hawk");
    ASSERT_TRUE(hawk);
    EXPECT_EQ(hawk->ToString(), "ShipInfo: Id = hawk, Name = Hawk, Value = 2500");
    // One sum covers three fields: 15 + 120 + 20 = 155.
    EXPECT_EQ(hawk->Damage + hawk->Health + hawk->Shield, 15 + 120 + 20);
    ASSERT_TRUE(hawk->Template.get());
    // Compares addresses: the entry must refer to the world's own template, not to a copy of it.
    EXPECT_EQ(hawk->Template.get(), &world.Template("hawk_ship"));

    const GameObject& ship = world.Instantiate(*hawk->Template.get());
    EXPECT_EQ(ship.name(), "hawk_ship(Clone)");
    // Equality of shared pointers is equality of address, so a second load with the same values
    // would fail here.
    EXPECT_EQ(world.assets().Get<ShipInfo>(world, "hawk"), hawk) << "loaded once, shared";
}

TEST(ShipCatalogue, ABrokenEntryNamesTheFileAndTheField) {
    World world(WorldSettings{ZO_TEST_DATA_DIR "/services", 1});
    // Each pair is an entry's name and the field its error has to mention.
    for (const auto& [name, field] : {std::pair{"broken_field", "Value"}, std::pair{"missing_template", "Template"}}) {
        try {
            world.assets().Get<ShipInfo>(world, name);
            // Reached only when Get returns without throwing. An exception of another type isn't
            // caught below and fails the test as well.
            ADD_FAILURE() << name << " loaded";
        } catch (const SceneDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string("ships/") + name + ".json"), std::string::npos) << what;
            EXPECT_NE(what.find(field), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace zo

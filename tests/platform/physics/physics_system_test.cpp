// Trigger delivery through the engine: bodies move, colliders follow their objects, and a contact
// reaches the components of both objects once.
#include "platform/physics/physics_system.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/rigidbody.h"
#include "platform/core/scene_data.h"
#include "platform/physics/collider2d.h"
#include "support/temp_dir.h"
#include "support/test_components.h"

namespace zo {
namespace {

using test::Recorder;

// Objects are built in a real World with a PhysicsSystem attached, and the tests advance only the
// world, so physics has to run as part of its step. Each object carries a Recorder that writes to
// one shared journal, with entries such as "ship:Trigger:bullet" naming the receiver first and the
// other object second. The tests count those entries to see who was told and how often. The
// LayerFile tests at the end skip the fixture and check how layer names and meetings are loaded
// from JSON.
class Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is static and outlives each test, so entries left by an earlier one would be
        // counted here.
        Recorder::Journal().clear();
        // Must come before Make, which looks up layers by name.
        physics.SetLayers({"Default", "Ship", "Bullet", "Pickup"}, {{"Ship", "Bullet"}, {"Ship", "Pickup"}});
    }
    // The label equals the name, which makes journal entries predictable. With radius 0.25, two
    // unscaled objects touch when their centres are less than 0.5 apart.
    GameObject& Make(const std::string& name, const std::string& layer, Vec2 at, GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.SetLayer(world.LayerIndex(layer));
        o.SetPosition({at.x, at.y, 0});
        o.AddComponent<Recorder>().Label = name;
        o.AddComponent<CircleCollider2D>().radius = 0.25f;
        return o;
    }
    std::size_t Count(const std::string& entry) const {
        const auto& j = Recorder::Journal();
        return static_cast<std::size_t>(std::count(j.begin(), j.end(), entry));
    }
    // Declared before physics, which is constructed from it and is destroyed first.
    World world;
    PhysicsSystem physics{world};
};

// The bullet enters from below, crosses the ship and leaves above it, so the count of one also
// shows that the steps spent overlapping add no entries.
TEST_F(Contacts, BothSidesOncePerContact) {
    Make("ship", "Ship", {0, 0});
    GameObject& bullet = Make("bullet", "Bullet", {0, -3});
    bullet.AddComponent<Rigidbody2D>().velocity = {0, 6};
    for (int i = 0; i < 60; ++i) world.Step();
    EXPECT_EQ(Count("ship:Trigger:bullet"), 1u);
    EXPECT_EQ(Count("bullet:Trigger:ship"), 1u);
    EXPECT_GT(bullet.position().y, 2.5f) << "the body moved by its velocity";
}

// The two overlap from the start. The contact must be held back rather than lost: the first step
// with time running delivers it.
TEST_F(Contacts, NothingIsDeliveredWhileTimeStandsStill) {
    Make("ship", "Ship", {0, 0});
    Make("bullet", "Bullet", {0, 0.1f});
    world.time().timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) world.Step();
    EXPECT_EQ(Count("ship:Trigger:bullet"), 0u);
    world.time().timeScale = 1.0f;
    world.Step();
    EXPECT_EQ(Count("ship:Trigger:bullet"), 1u);
}

// All three overlap. Bullet is not listed as meeting itself, nor as meeting Pickup.
TEST_F(Contacts, LayersThatDoNotMeetGetNothing) {
    Make("a", "Bullet", {0, 0});
    Make("b", "Bullet", {0, 0.1f});
    Make("c", "Pickup", {0, 0.2f});
    for (int i = 0; i < 5; ++i) world.Step();
    EXPECT_EQ(Count("a:Trigger:b"), 0u);
    EXPECT_EQ(Count("a:Trigger:c"), 0u);
}

// The parent has a Recorder but no collider, so an entry for it could only come from passing the
// child's contact upwards.
TEST_F(Contacts, ChildColliderReportsToTheChild) {
    GameObject& ship = world.CreateObject("ship");
    ship.AddComponent<Recorder>().Label = "ship";
    Make("shield", "Ship", {0, 0}, &ship);
    Make("bullet", "Bullet", {0, 0.1f});
    world.Step();
    EXPECT_EQ(Count("shield:Trigger:bullet"), 1u);
    EXPECT_EQ(Count("ship:Trigger:bullet"), 0u) << "the parent's components hear nothing";
}

// The pickup has no rigidbody; setting its position alone has to bring its collider along by the
// next step.
TEST_F(Contacts, MovedThroughTheTransformCarriesTheCollider) {
    Make("ship", "Ship", {0, 0});
    GameObject& pickup = Make("pickup", "Pickup", {5, 5});
    world.Step();
    EXPECT_EQ(Count("ship:Trigger:pickup"), 0u);
    pickup.SetPosition({0.1f, 0, 0});
    world.Step();
    EXPECT_EQ(Count("ship:Trigger:pickup"), 1u);
}

TEST_F(Contacts, DisabledOrDestroyedCollidersStopTouching) {
    GameObject& ship = Make("ship", "Ship", {0, 0});
    GameObject& bullet = Make("bullet", "Bullet", {3, 0});
    world.Destroy(ship);
    world.Step();  // the destruction takes effect at the end of this frame
    // Moved only after that step, because the ship still exists during it and an earlier move
    // could produce a real contact.
    bullet.SetPosition({0, 0, 0});
    world.Step();
    EXPECT_EQ(Count("bullet:Trigger:ship"), 0u);
    EXPECT_EQ(physics.contacts().ColliderCount(), 1);
}

TEST(LayerFile, NamesTheLayersAndTheirMeetings) {
    test::TempDir dir("layers");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadLayers reads it.
    std::ofstream(dir / "layers.json")
        << R"({"layers": ["Default", "Ship", "Bullet"], "meet": [["Ship", "Bullet"], ["Ship", "Ship"]]})";
    World world;
    PhysicsSystem physics(world);
    physics.LoadLayers((dir / "layers.json").string());
    EXPECT_EQ(world.layerNames(), (std::vector<std::string>{"Default", "Ship", "Bullet"}));
    const ContactWorld& c = physics.contacts();
    EXPECT_EQ(c.FindLayer("Bullet"), 2);
    // One listed pair works in both directions, and a layer meets itself only when paired with
    // itself.
    EXPECT_TRUE(c.LayersMeet(1, 2) && c.LayersMeet(2, 1) && c.LayersMeet(1, 1));
    EXPECT_FALSE(c.LayersMeet(0, 1) || c.LayersMeet(2, 2));
}

TEST(LayerFile, ABrokenFileIsRefusedNamingTheField) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each error is a fragment that the message must contain. The number 1e999 is too large for a
    // double and is expected to fail as invalid JSON.
    const Case cases[] = {
        {R"({"layers": [)", "not valid JSON"},
        {R"({"layers": ["A"], "meet": [[1e999, "A"]]})", "not valid JSON"},
        {R"({"layers": ["Default", ""], "meet": [["", "Default"]]})",
         "field 'layers': expected distinct, non-empty names"},
        {R"({"layers": ["Default", "A", "A"]})", "field 'layers': expected distinct, non-empty names"},
        {R"({"layers": ["Default"], "meet": [["Default", "B"]]})", "field 'meet': unknown layer 'B'"},
        {R"({"layers": ["A", "B"], "meet": {"x": ["A", "B"]}})", "field 'meet': expected a list of pairs"},
        {R"({"layers": ["A", "B"], "meet": [["A"]]})", "field 'meet': expected pairs of layer names"},
    };
    test::TempDir dir("layers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Truncation matters because all cases write to the same file.
        std::ofstream(dir / "layers.json", std::ios::trunc) << c.text;
        World world;
        PhysicsSystem physics(world);
        try {
            physics.LoadLayers((dir / "layers.json").string());
            ADD_FAILURE() << "accepted";
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // Holds even where the layer list itself is valid, as with "A" and "B" beside a malformed
        // pair, so names must not be applied before the meetings have been checked.
        EXPECT_EQ(world.layerNames(), std::vector<std::string>{"Default"}) << "a refused file changes nothing";
    }
}

}  // namespace
}  // namespace zo

// Pair tracking of the contact world: when contacts begin, end and begin again.
#include "platform/physics/contact_world.h"

#include <gtest/gtest.h>

#include "contact_test_world.h"

namespace zo {
namespace {

using testing_physics::ContactTestWorld;
using testing_physics::kBullets;
using testing_physics::kPickups;
using testing_physics::kShips;
using testing_physics::Pair;
using Began = std::vector<std::pair<ColliderId, ColliderId>>;

TEST(ContactWorld, ReportsABeginningContactOnceWithBothSides) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0}, 0.5f, 11);
    const ColliderId bullet = t.Circle(kBullets, {0.8f, 0}, 0.5f, 22);
    EXPECT_TRUE(t.world.BeganContacts().empty());

    // Added while already overlapping: reported by the next step.
    t.world.Step();
    ASSERT_EQ(t.world.BeganContacts().size(), 1u);
    const ContactBegin contact = t.world.BeganContacts()[0];
    EXPECT_EQ(contact.a, ship);
    EXPECT_EQ(contact.b, bullet);
    EXPECT_EQ(contact.userA, 11u);
    EXPECT_EQ(contact.userB, 22u);
    EXPECT_TRUE(t.world.AreTouching(ship, bullet));
    EXPECT_TRUE(t.world.AreTouching(bullet, ship));

    // Still touching, still moving: no new report.
    for (int i = 0; i < 3; ++i) {
        t.MoveTo(bullet, {0.7f - 0.1f * static_cast<float>(i), 0});
        EXPECT_EQ(t.Step(), Began{});
        EXPECT_TRUE(t.world.AreTouching(ship, bullet));
    }
}

TEST(ContactWorld, APairThatSeparatesAndTouchesAgainReportsAgain) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId bullet = t.Circle(kBullets, {0.5f, 0});
    EXPECT_EQ(t.Step(), Began{Pair(ship, bullet)});

    t.MoveTo(bullet, {3, 0});
    EXPECT_EQ(t.Step(), Began{});
    EXPECT_FALSE(t.world.AreTouching(ship, bullet));
    EXPECT_EQ(t.Step(), Began{});

    t.MoveTo(bullet, {0.5f, 0.5f});
    EXPECT_EQ(t.Step(), Began{Pair(ship, bullet)});
}

TEST(ContactWorld, LayersThatDoNotMeetGetNothing) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId otherShip = t.Circle(kShips, {0.1f, 0});  // ships do not meet ships
    const ColliderId pickup = t.Circle(kPickups, {0, 0.1f});   // pickups meet nothing
    EXPECT_EQ(t.Step(), Began{});

    t.world.SetLayersMeet(kPickups, kShips, true);
    EXPECT_TRUE(t.world.LayersMeet(kShips, kPickups));
    EXPECT_EQ(t.Step(), (Began{Pair(ship, pickup), Pair(otherShip, pickup)}));

    // Layers that stop meeting forget their pairs; meeting again reports again.
    t.world.SetLayersMeet(kShips, kPickups, false);
    EXPECT_EQ(t.Step(), Began{});
    EXPECT_FALSE(t.world.AreTouching(ship, pickup));
    t.world.SetLayersMeet(kShips, kPickups, true);
    EXPECT_EQ(t.Step().size(), 2u);

    // A layer meeting itself reports each pair of its colliders once.
    t.world.SetLayersMeet(kShips, kShips, true);
    EXPECT_EQ(t.Step(), Began{Pair(ship, otherShip)});
}

TEST(ContactWorld, LayerMatrixIsSymmetricAndIgnoresBadLayers) {
    ContactWorld world;
    world.SetLayersMeet(3, 31, true);
    EXPECT_TRUE(world.LayersMeet(31, 3));
    EXPECT_FALSE(world.LayersMeet(3, 3));
    world.SetLayersMeet(-1, 3, true);
    world.SetLayersMeet(3, 32, true);
    EXPECT_EQ(world.Layers().MeetMask(3), 1u << 31);
    EXPECT_FALSE(world.LayersMeet(32, 3));

    EXPECT_TRUE(world.SetLayerName(4, "enemy bullets"));
    EXPECT_FALSE(world.SetLayerName(5, "enemy bullets"));  // names are unique
    EXPECT_FALSE(world.SetLayerName(32, "shield"));
    EXPECT_EQ(world.FindLayer("enemy bullets"), 4);
    EXPECT_EQ(world.LayerName(4), "enemy bullets");
    EXPECT_EQ(world.FindLayer("shield"), -1);
    EXPECT_TRUE(world.SetLayerName(4, ""));
    EXPECT_EQ(world.FindLayer("enemy bullets"), -1);
}

TEST(ContactWorld, ColliderOfTheSameOwnerNeverPair) {
    ContactTestWorld t;
    t.world.SetLayersMeet(kShips, kShips, true);
    const ColliderId hull = t.Circle(kShips, {0, 0}, 0.5f, 0, 7);
    const ColliderId wing = t.Circle(kBullets, {0.2f, 0}, 0.5f, 0, 7);
    const ColliderId sameLayerPart = t.Circle(kShips, {-0.2f, 0}, 0.5f, 0, 7);
    const ColliderId stranger = t.Circle(kBullets, {0, 0.2f}, 0.5f, 0, 8);
    const ColliderId unowned = t.Circle(kBullets, {0, -0.2f}, 0.5f, 0, 0);
    EXPECT_EQ(t.Step(), (Began{Pair(hull, stranger), Pair(hull, unowned), Pair(sameLayerPart, stranger),
                               Pair(sameLayerPart, unowned)}));
    EXPECT_FALSE(t.world.AreTouching(hull, wing));
}

TEST(ContactWorld, RemovingAColliderDropsItsPairs) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId bullet = t.Circle(kBullets, {0.5f, 0});
    EXPECT_EQ(t.Step().size(), 1u);

    EXPECT_TRUE(t.world.RemoveCollider(bullet));
    EXPECT_FALSE(t.world.Contains(bullet));
    EXPECT_FALSE(t.world.AreTouching(ship, bullet));
    EXPECT_FALSE(t.world.RemoveCollider(bullet));
    EXPECT_FALSE(t.world.SetTransform(bullet, {}));
    EXPECT_EQ(t.Step(), Began{});

    // A collider added in the same place (reusing the slot between two steps) is a new contact.
    const ColliderId first = t.Circle(kBullets, {0.5f, 0});
    EXPECT_EQ(t.Step().size(), 1u);
    t.world.RemoveCollider(first);
    const ColliderId second = t.Circle(kBullets, {0.5f, 0});
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(t.world.AreTouching(ship, second));
    EXPECT_EQ(t.Step(), Began{Pair(ship, second)});
    EXPECT_EQ(t.world.ColliderCount(), 2);
}

TEST(ContactWorld, DisablingAColliderDropsItsPairs) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId bullet = t.Circle(kBullets, {0.5f, 0});
    EXPECT_EQ(t.Step().size(), 1u);

    t.world.SetEnabled(bullet, false);
    EXPECT_FALSE(t.world.IsEnabled(bullet));
    EXPECT_TRUE(t.world.Contains(bullet));
    EXPECT_FALSE(t.world.AreTouching(ship, bullet));
    t.MoveTo(bullet, {0.4f, 0});  // moves while disabled are kept
    EXPECT_EQ(t.Step(), Began{});

    t.world.SetEnabled(bullet, true);
    EXPECT_EQ(t.Step(), Began{Pair(ship, bullet)});

    // Off and on again between two steps still forgets the pair; the ship, enabled last, now
    // comes second.
    t.world.SetEnabled(ship, false);
    t.world.SetEnabled(ship, true);
    EXPECT_EQ(t.Step(), (Began{{bullet, ship}}));

    // Added disabled: nothing until enabled.
    ColliderDef def;
    def.layer = kBullets;
    def.enabled = false;
    const ColliderId sleeper = t.world.AddCollider(def);
    EXPECT_EQ(t.Step(), Began{});
    t.world.SetEnabled(sleeper, true);
    EXPECT_EQ(t.Step(), Began{Pair(ship, sleeper)});
}

// The order of the contacts depends on the order the colliders were enabled in, never on the slots
// they got: a game replayed in a fresh world, where slots freed by earlier scenes are not there to
// be reused, meets its contacts in the same order.
TEST(ContactWorld, ContactsComeInTheOrderTheCollidersWereEnabledNotInSlotOrder) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId gone = t.Circle(kBullets, {20, 0});
    const ColliderId first = t.Circle(kBullets, {0.5f, 0});
    ASSERT_TRUE(t.world.RemoveCollider(gone));
    const ColliderId second = t.Circle(kBullets, {-0.5f, 0});  // takes the freed, lower slot
    ASSERT_LT(second.index, first.index);
    EXPECT_EQ(t.Step(), (Began{{ship, first}, {ship, second}}));
}

TEST(ContactWorld, ManyCollidersOfOneLayerAgainstAFewReportEachPairOnce) {
    // Sizes that make the smaller layer's tree the one queried, in both directions.
    for (const int bullets : {1, 40}) {
        ContactTestWorld t;
        std::vector<ColliderId> ships;
        for (int i = 0; i < 5; ++i) ships.push_back(t.Circle(kShips, {static_cast<float>(i) * 3.0f, 0}, 1.0f));
        std::size_t expected = 0;
        for (int i = 0; i < bullets; ++i) {
            const float x = static_cast<float>(i % 5) * 3.0f + 0.5f;
            t.Circle(kBullets, {x, 0.1f * static_cast<float>(i / 5)}, 0.1f);
            ++expected;
        }
        EXPECT_EQ(t.Step().size(), expected) << bullets << " bullets";
        EXPECT_EQ(t.Step().size(), 0u);
    }
}

TEST(ContactWorld, CollidersWithoutAnAreaOrAPlaceTouchNothing) {
    ContactTestWorld t;
    const ColliderId ship = t.Circle(kShips, {0, 0});
    const ColliderId flat = t.Add(kBullets, BoxShape{}, {{0, 0}, 0, {0, 1}});
    const ColliderId lost = t.Add(kBullets, CircleShape{}, {{NAN, 0}});
    const ColliderId spun = t.Add(kBullets, CircleShape{}, {{0, 0}, INFINITY});
    EXPECT_EQ(t.Step(), Began{});

    // Given a proper transform again, they take part as usual.
    t.world.SetTransform(flat, {{0, 0}});
    t.world.SetTransform(lost, {{0, 0}});
    t.world.SetTransform(spun, {{0, 0}});
    EXPECT_EQ(t.Step(), (Began{Pair(ship, flat), Pair(ship, lost), Pair(ship, spun)}));
}

TEST(ContactWorld, RejectsInvalidDefinitions) {
    ContactWorld world;
    ColliderDef def;
    def.layer = 32;
    EXPECT_TRUE(world.AddCollider(def).IsNull());
    def.layer = -1;
    EXPECT_TRUE(world.AddCollider(def).IsNull());
    def.layer = 0;
    def.shape = CircleShape{{}, 0.0f};
    EXPECT_TRUE(world.AddCollider(def).IsNull());
    EXPECT_EQ(world.ColliderCount(), 0);
    EXPECT_FALSE(world.Contains(ColliderId{}));
    EXPECT_FALSE(world.SetEnabled(ColliderId{}, true));
    EXPECT_EQ(world.UserValue(ColliderId{}), 0u);
}

// Motion is sampled once per step: a bullet that moves less than the ship's size plus its own
// per step always meets the ship; one that moves more can pass through between two steps.
TEST(ContactWorld, FastBulletsMeetShipsOnlyWhenTheyMoveLessThanAShipPerStep) {
    struct Case {
        float perStep;
        bool hits;
    };
    // Ship 0.5 units tall, bullet 0.1 across: any step under 0.6 units cannot jump the overlap.
    for (const Case c : {Case{0.1f, true}, Case{0.45f, true}, Case{0.59f, true}, Case{2.0f, false}}) {
        ContactTestWorld t;
        t.Add(kShips, BoxShape{{}, {1.0f, 0.5f}}, {{0, 0}});
        const ColliderId bullet = t.Circle(kBullets, {0, -3.0f}, 0.05f);
        int hits = 0;
        for (float y = -3.0f; y < 3.0f; y += c.perStep) {
            t.MoveTo(bullet, {0, y});
            hits += static_cast<int>(t.Step().size());
        }
        EXPECT_EQ(hits, c.hits ? 1 : 0) << c.perStep << " units a step";
    }
}

}  // namespace
}  // namespace zo

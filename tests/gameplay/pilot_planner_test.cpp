// The autopilot's steering flown in closed loop: a small field where the ship moves by the chosen
// stick and every threat flies straight on, frame by frame, as in the game.
#include "gameplay/pilot_planner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zo {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Field {
    PilotView view;
    PilotPlanner planner;
    PilotMove last;
    std::int32_t hits = 0;
    std::int32_t taken = 0;

    Field() {
        view.ship = {0.0f, -4.5f};
        view.shipRadius = 0.2f;
        view.shipSpeed = 6.0f;
        view.bounds = {-3.0f, -5.5f, 6.0f, 4.8f};
        view.homeY = -4.5f;
    }
    /// One frame: choose, move the ship (held inside the bounds, as the game holds it inside the
    /// view), move the rest, count contacts.
    void Step() {
        last = planner.Choose(view);
        view.ship += last.stick * (view.shipSpeed * kDt);
        const Rect& b = view.bounds;
        view.ship.x = Clamp(view.ship.x, b.x, b.x + b.width);
        view.ship.y = Clamp(view.ship.y, b.y, b.y + b.height);
        for (PilotThreat& t : view.threats) {
            t.position += t.velocity * kDt;
            if (Vec2::Distance(t.position, view.ship) < t.radius + view.shipRadius) {
                ++hits;
                t.position = {100.0f, 100.0f};  // consumed
                t.velocity = {};
            }
        }
        for (PilotPickup& p : view.pickups) {
            p.position += p.velocity * kDt;
            if (Vec2::Distance(p.position, view.ship) < 0.5f) {
                ++taken;
                p.position = {-100.0f, 100.0f};
                p.velocity = {};
            }
        }
    }
    void Run(float seconds) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(seconds * 60.0f); ++i) Step();
    }
};

TEST(PilotPlanner, DodgesBulletsItWouldOtherwiseMeet) {
    struct Case {
        const char* what;
        std::vector<PilotThreat> threats;
        float preyX;  // where the ship would rather be
    };
    const std::vector<Case> cases = {
        {"one bullet falling straight onto the ship", {{{0.0f, 1.0f}, {0.0f, -4.0f}, 0.08f}}, 0.0f},
        {"a fast aimed bullet", {{{1.5f, 0.0f}, Vec2{-1.5f, -4.5f}.Normalized() * 7.0f, 0.08f}}, 0.0f},
        // A wall of bullets a third of a unit apart across the field, with one gap off to the side.
        {"a wall with one gap",
         [] {
             std::vector<PilotThreat> wall;
             for (float x = -3.0f; x <= 3.01f; x += 0.33f)
                 if (std::abs(x - 1.29f) > 0.5f) wall.push_back({{x, 0.0f}, {0.0f, -3.5f}, 0.08f});
             return wall;
         }(),
         0.0f},
        {"a hull in the way of the prey", {{{1.5f, -4.5f}, {}, 0.5f}}, 2.5f},
    };
    for (const Case& c : cases) {
        Field field;
        field.view.threats = c.threats;
        field.view.preyX = c.preyX;
        field.Run(3.0f);
        EXPECT_EQ(field.hits, 0) << c.what;
    }
}

TEST(PilotPlanner, SettlesUnderItsPreyWithoutDithering) {
    Field field;
    field.view.ship = {-2.0f, -3.0f};
    field.view.preyX = 1.2f;
    field.Run(2.0f);
    EXPECT_NEAR(field.view.ship.x, 1.2f, 0.1f);
    EXPECT_NEAR(field.view.ship.y, field.view.homeY, 0.15f);
    // At rest: the last second's sticks all but still.
    float moved = 0.0f;
    for (std::int32_t i = 0; i < 60; ++i) {
        field.Step();
        moved += field.last.stick.Length();
    }
    EXPECT_LT(moved, 3.0f);
}

TEST(PilotPlanner, FetchesAFallingPowerUpAndStaysInItsBounds) {
    Field field;
    field.view.pickups.push_back({{-2.5f, -1.5f}, {0.0f, -1.2f}, 5.0f});
    field.view.preyX = 10.0f;  // far outside: the ship only leans that way
    field.Run(3.0f);
    EXPECT_EQ(field.taken, 1);
    const Rect& b = field.view.bounds;
    EXPECT_LE(field.view.ship.x, b.x + b.width);
    field.Run(2.0f);
    EXPECT_NEAR(field.view.ship.x, b.x + b.width, 0.2f);
}

TEST(PilotPlanner, WithAShieldTakesABulletRatherThanLoseItsPrey) {
    Field field;
    field.view.shielded = true;
    field.view.preyX = 0.0f;
    field.view.threats.push_back({{0.0f, -3.0f}, {0.0f, -2.0f}, 0.08f});
    const PilotMove move = field.planner.Choose(field.view);
    EXPECT_LT(std::abs(move.stick.x), 0.5f);
    field.view.shielded = false;
    PilotPlanner unshielded;
    EXPECT_GT(unshielded.Choose(field.view).stick.Length(), 0.3f);
}

}  // namespace
}  // namespace zo

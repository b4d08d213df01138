#pragma once
// The two baselines of the contact benchmark, for ships that move: bullets fly straight and bounce
// off the field's edges as in contact_scene.h, and the ships are circles whose places are given
// for every step (a game's ships, recorded frame by frame). Step k tests the bullets' positions
// against the ships of step k, then moves and bounces the bullets. The hit counts (contacts
// begun) of both, and of the game they were recorded from, must agree.
//   MovingShipsBox2DWorld   - a b2World: every bullet a layer-filtered dynamic sensor body, every
//                             ship a kinematic circle moved to its recorded place before each step
//                             (what a straight port does);
//   MovingShipsGridFloor    - bare arrays, the ships in a uniform grid rebuilt every step, one cell
//                             looked up per bullet, a closed-form circle test (the practical floor).
// Both need the same ships (by id, with the same radius) in every step, at most 64 of them.
#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "box2d_sensor_world.h"
#include "contact_scene.h"

namespace zo::bench {

/// A ship's collider in one step: a circle.
struct ShipCircle {
    Vec2 center;
    float radius = 0.0f;
};

/// Bullets and the ships of every step. ships[k] holds the ships tested in step k, in the same
/// order and with the same radii in every step.
struct MovingShipScene {
    ContactField field;
    BulletArrays bullets;
    float bulletRadius = 0.06f;
    float dt = 1.0f / 60.0f;
    std::vector<std::vector<ShipCircle>> ships;
};

class MovingShipsBox2DWorld {
public:
    explicit MovingShipsBox2DWorld(const MovingShipScene& scene) : scene_(scene) {
        world_.SetContactListener(&listener_);
        for (const ShipCircle& ship : scene.ships.front()) {
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position.Set(ship.center.x, ship.center.y);
            b2CircleShape circle;
            circle.m_radius = ship.radius;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.filter.categoryBits = kShipBit;
            fixture.filter.maskBits = kBulletBit;
            b2Body* body = world_.CreateBody(&def);
            body->CreateFixture(&fixture);
            ships_.push_back(body);
        }
        AddSensorBullets(world_, scene.bullets, scene.bulletRadius, kBulletBit, kShipBit, bullets_);
    }
    MovingShipsBox2DWorld(const MovingShipsBox2DWorld&) = delete;
    MovingShipsBox2DWorld& operator=(const MovingShipsBox2DWorld&) = delete;

    /// Steps left in the recording.
    bool Done() const { return step_ >= scene_.ships.size(); }

    void Step() {
        const std::vector<ShipCircle>& ships = scene_.ships[step_++];
        for (std::size_t s = 0; s < ships_.size(); ++s) {
            const b2Vec2 to(ships[s].center.x, ships[s].center.y);
            if (!(ships_[s]->GetPosition() == to)) ships_[s]->SetTransform(to, 0.0f);
        }
        world_.Step(scene_.dt, 8, 3);
        for (b2Body* body : bullets_) {
            const b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            const b2Vec2 before = v;
            BounceOffField(scene_.field, p.x, p.y, v.x, v.y);
            if (v.x != before.x || v.y != before.y) body->SetLinearVelocity(v);
        }
    }

    std::int64_t Hits() const { return listener_.hits; }

private:
    static constexpr std::uint16_t kShipBit = 0x0001;
    static constexpr std::uint16_t kBulletBit = 0x0002;

    struct HitCounter : b2ContactListener {
        std::int64_t hits = 0;
        void BeginContact(b2Contact*) override { ++hits; }
    };

    const MovingShipScene& scene_;
    std::size_t step_ = 0;
    b2World world_{b2Vec2(0.0f, 0.0f)};
    HitCounter listener_;
    std::vector<b2Body*> ships_;
    std::vector<b2Body*> bullets_;
};

class MovingShipsGridFloor {
public:
    explicit MovingShipsGridFloor(const MovingShipScene& scene)
        : scene_(scene), bullets_(scene.bullets), touching_(scene.bullets.Size(), 0) {
        assert(scene.ships.front().size() <= 64 && "one bit per ship in a 64-bit mask");
        const ContactField& f = scene.field;
        columns_ = static_cast<std::int32_t>(std::ceil((f.maxX - f.minX) / kCellSize));
        rows_ = static_cast<std::int32_t>(std::ceil((f.maxY - f.minY) / kCellSize));
        cellStart_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    }

    bool Done() const { return step_ >= scene_.ships.size(); }

    void Step() {
        const std::vector<ShipCircle>& ships = scene_.ships[step_++];
        BuildGrid(ships);
        const float dt = scene_.dt;
        float* x = bullets_.x.data();
        float* y = bullets_.y.data();
        float* vx = bullets_.vx.data();
        float* vy = bullets_.vy.data();
        const std::size_t n = bullets_.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t cell = CellOf(x[i], y[i]);
            std::uint64_t now = 0;
            for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const std::uint32_t s = cellShips_[k];
                // Within the collision code's overlap tolerance, as the other implementations.
                const float reach = ships[s].radius + scene_.bulletRadius + kOverlapSlack;
                const float dx = x[i] - ships[s].center.x, dy = y[i] - ships[s].center.y;
                if (dx * dx + dy * dy < reach * reach) now |= std::uint64_t{1} << s;
            }
            hits_ += std::popcount(now & ~touching_[i]);
            touching_[i] = now;
            x[i] += vx[i] * dt;
            y[i] += vy[i] * dt;
            BounceOffField(scene_.field, x[i], y[i], vx[i], vy[i]);
        }
    }

    std::int64_t Hits() const { return hits_; }

private:
    static constexpr float kCellSize = 1.0f;
    static constexpr float kOverlapSlack = 10.0f * FLT_EPSILON;

    std::size_t CellOf(float x, float y) const {
        const ContactField& f = scene_.field;
        const auto column = std::clamp(static_cast<std::int32_t>((x - f.minX) / kCellSize), 0, columns_ - 1);
        const auto row = std::clamp(static_cast<std::int32_t>((y - f.minY) / kCellSize), 0, rows_ - 1);
        return static_cast<std::size_t>(row * columns_ + column);
    }

    // Lists each ship in every cell its circle's box, grown by a bullet's reach, covers.
    void BuildGrid(const std::vector<ShipCircle>& ships) {
        std::fill(cellStart_.begin(), cellStart_.end(), 0u);
        auto forEachCell = [&](const ShipCircle& ship, auto&& visit) {
            const float reach = ship.radius + scene_.bulletRadius + kOverlapSlack;
            const std::size_t low = CellOf(ship.center.x - reach, ship.center.y - reach);
            const std::size_t high = CellOf(ship.center.x + reach, ship.center.y + reach);
            const auto columns = static_cast<std::size_t>(columns_);
            for (std::size_t row = low / columns; row <= high / columns; ++row)
                for (std::size_t column = low % columns; column <= high % columns; ++column)
                    visit(row * columns + column);
        };
        for (const ShipCircle& ship : ships) forEachCell(ship, [&](std::size_t c) { ++cellStart_[c + 1]; });
        for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        cellShips_.resize(cellStart_.back());
        cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t s = 0; s < ships.size(); ++s)
            forEachCell(ships[s], [&](std::size_t c) { cellShips_[cursor_[c]++] = static_cast<std::uint32_t>(s); });
    }

    const MovingShipScene& scene_;
    std::size_t step_ = 0;
    BulletArrays bullets_;
    std::vector<std::uint64_t> touching_;  // bit s: touching ship s at the last test
    std::int32_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cellStart_, cellShips_, cursor_;
    std::int64_t hits_ = 0;
};

}  // namespace zo::bench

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
    explicit MovingShipsBox2DWorld(const MovingShipScene& scene) : _scene(scene) {
        _world.SetContactListener(&_listener);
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
            b2Body* body = _world.CreateBody(&def);
            body->CreateFixture(&fixture);
            _ships.push_back(body);
        }
        AddSensorBullets(_world, scene.bullets, scene.bulletRadius, kBulletBit, kShipBit, _bullets);
    }
    MovingShipsBox2DWorld(const MovingShipsBox2DWorld&) = delete;
    MovingShipsBox2DWorld& operator=(const MovingShipsBox2DWorld&) = delete;

    /// Steps left in the recording.
    bool Done() const { return _step >= _scene.ships.size(); }

    void Step() {
        const std::vector<ShipCircle>& ships = _scene.ships[_step++];
        for (std::size_t s = 0; s < _ships.size(); ++s) {
            const b2Vec2 to(ships[s].center.x, ships[s].center.y);
            if (!(_ships[s]->GetPosition() == to)) _ships[s]->SetTransform(to, 0.0f);
        }
        _world.Step(_scene.dt, 8, 3);
        for (b2Body* body : _bullets) {
            const b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            const b2Vec2 before = v;
            BounceOffField(_scene.field, p.x, p.y, v.x, v.y);
            if (v.x != before.x || v.y != before.y) body->SetLinearVelocity(v);
        }
    }

    std::int64_t Hits() const { return _listener.hits; }

private:
    static constexpr std::uint16_t kShipBit = 0x0001;
    static constexpr std::uint16_t kBulletBit = 0x0002;

    struct HitCounter : b2ContactListener {
        std::int64_t hits = 0;
        void BeginContact(b2Contact*) override { ++hits; }
    };

    const MovingShipScene& _scene;
    std::size_t _step = 0;
    b2World _world{b2Vec2(0.0f, 0.0f)};
    HitCounter _listener;
    std::vector<b2Body*> _ships;
    std::vector<b2Body*> _bullets;
};

class MovingShipsGridFloor {
public:
    explicit MovingShipsGridFloor(const MovingShipScene& scene)
        : _scene(scene), _bullets(scene.bullets), _touching(scene.bullets.Size(), 0) {
        assert(scene.ships.front().size() <= 64 && "one bit per ship in a 64-bit mask");
        const ContactField& f = scene.field;
        _columns = static_cast<std::int32_t>(std::ceil((f.maxX - f.minX) / kCellSize));
        _rows = static_cast<std::int32_t>(std::ceil((f.maxY - f.minY) / kCellSize));
        _cellStart.assign(static_cast<std::size_t>(_columns * _rows) + 1, 0);
    }

    bool Done() const { return _step >= _scene.ships.size(); }

    void Step() {
        const std::vector<ShipCircle>& ships = _scene.ships[_step++];
        BuildGrid(ships);
        const float dt = _scene.dt;
        float* x = _bullets.x.data();
        float* y = _bullets.y.data();
        float* vx = _bullets.vx.data();
        float* vy = _bullets.vy.data();
        const std::size_t n = _bullets.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t cell = CellOf(x[i], y[i]);
            std::uint64_t now = 0;
            for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                const std::uint32_t s = _cellShips[k];
                // Within the collision code's overlap tolerance, as the other implementations.
                const float reach = ships[s].radius + _scene.bulletRadius + kOverlapSlack;
                const float dx = x[i] - ships[s].center.x, dy = y[i] - ships[s].center.y;
                if (dx * dx + dy * dy < reach * reach) now |= std::uint64_t{1} << s;
            }
            _hits += std::popcount(now & ~_touching[i]);
            _touching[i] = now;
            x[i] += vx[i] * dt;
            y[i] += vy[i] * dt;
            BounceOffField(_scene.field, x[i], y[i], vx[i], vy[i]);
        }
    }

    std::int64_t Hits() const { return _hits; }

private:
    static constexpr float kCellSize = 1.0f;
    static constexpr float kOverlapSlack = 10.0f * FLT_EPSILON;

    std::size_t CellOf(float x, float y) const {
        const ContactField& f = _scene.field;
        const auto column = std::clamp(static_cast<std::int32_t>((x - f.minX) / kCellSize), 0, _columns - 1);
        const auto row = std::clamp(static_cast<std::int32_t>((y - f.minY) / kCellSize), 0, _rows - 1);
        return static_cast<std::size_t>(row * _columns + column);
    }

    // Lists each ship in every cell its circle's box, grown by a bullet's reach, covers.
    void BuildGrid(const std::vector<ShipCircle>& ships) {
        std::fill(_cellStart.begin(), _cellStart.end(), 0u);
        auto forEachCell = [&](const ShipCircle& ship, auto&& visit) {
            const float reach = ship.radius + _scene.bulletRadius + kOverlapSlack;
            const std::size_t low = CellOf(ship.center.x - reach, ship.center.y - reach);
            const std::size_t high = CellOf(ship.center.x + reach, ship.center.y + reach);
            const auto columns = static_cast<std::size_t>(_columns);
            for (std::size_t row = low / columns; row <= high / columns; ++row)
                for (std::size_t column = low % columns; column <= high % columns; ++column)
                    visit(row * columns + column);
        };
        for (const ShipCircle& ship : ships) forEachCell(ship, [&](std::size_t c) { ++_cellStart[c + 1]; });
        for (std::size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
        _cellShips.resize(_cellStart.back());
        _cursor.assign(_cellStart.begin(), _cellStart.end() - 1);
        for (std::size_t s = 0; s < ships.size(); ++s)
            forEachCell(ships[s], [&](std::size_t c) { _cellShips[_cursor[c]++] = static_cast<std::uint32_t>(s); });
    }

    const MovingShipScene& _scene;
    std::size_t _step = 0;
    BulletArrays _bullets;
    std::vector<std::uint64_t> _touching;  // bit s: touching ship s at the last test
    std::int32_t _columns = 0, _rows = 0;
    std::vector<std::uint32_t> _cellStart, _cellShips, _cursor;
    std::int64_t _hits = 0;
};

}  // namespace zo::bench

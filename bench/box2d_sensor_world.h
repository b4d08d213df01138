#pragma once
// Baseline: the contact scene in a Box2D world, as a straight port would build it. Every bullet is
// a dynamic body with a sensor circle, ships are static boxes, and category/mask bits keep bullets
// from pairing with bullets (after the broadphase has found those pairs). One Step() is one
// b2World::Step at the scene's dt followed by the bounce off the field's edges.
//
// The ship boxes get no polygon skin, as the engine's own colliders, so both see the same shapes.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "contact_scene.h"

namespace zo::bench {

/// Adds every bullet as a dynamic sensor body with its velocity, on `category`, meeting `mask`:
/// how a straight port makes bullets.
inline void AddSensorBullets(b2World& world, const BulletArrays& b, float radius, std::uint16_t category,
                             std::uint16_t mask, std::vector<b2Body*>& out) {
    b2CircleShape circle;
    circle.m_radius = radius;
    for (std::size_t i = 0; i < b.Size(); ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(b.x[i], b.y[i]);
        def.linearVelocity.Set(b.vx[i], b.vy[i]);
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.isSensor = true;
        fixture.density = 1.0f;
        fixture.filter.categoryBits = category;
        fixture.filter.maskBits = mask;
        b2Body* body = world.CreateBody(&def);
        body->CreateFixture(&fixture);
        out.push_back(body);
    }
}

class Box2DSensorWorld {
public:
    explicit Box2DSensorWorld(const ContactScene& scene) : _field(scene.field), _dt(scene.dt) {
        _world.SetContactListener(&_listener);
        for (const ShipBox& ship : scene.ships) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(ship.center.x, ship.center.y);
            b2PolygonShape box;
            box.SetAsBox(ship.halfSize.x, ship.halfSize.y);
            box.m_radius = 0.0f;
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.filter.categoryBits = kShipBit;
            fixture.filter.maskBits = kBulletBit;
            _world.CreateBody(&def)->CreateFixture(&fixture);
        }
        AddSensorBullets(_world, scene.bullets, scene.bulletRadius, kBulletBit, kShipBit, _bullets);
    }
    Box2DSensorWorld(const Box2DSensorWorld&) = delete;
    Box2DSensorWorld& operator=(const Box2DSensorWorld&) = delete;

    void Step() {
        _world.Step(_dt, 8, 3);
        for (b2Body* body : _bullets) {
            const b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            const b2Vec2 before = v;
            BounceOffField(_field, p.x, p.y, v.x, v.y);
            if (v.x != before.x || v.y != before.y) body->SetLinearVelocity(v);
        }
    }

    /// Bullet-ship contacts begun so far.
    std::int64_t Hits() const { return _listener.hits; }

private:
    static constexpr std::uint16_t kShipBit = 0x0001;
    static constexpr std::uint16_t kBulletBit = 0x0002;

    struct HitCounter : b2ContactListener {
        std::int64_t hits = 0;
        void BeginContact(b2Contact*) override { ++hits; }
    };

    ContactField _field;
    float _dt;
    b2World _world{b2Vec2(0.0f, 0.0f)};
    HitCounter _listener;
    std::vector<b2Body*> _bullets;
};

}  // namespace zo::bench

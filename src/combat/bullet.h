#pragma once
/// A bullet: flies straight along its up axis until what it hits consumes it or it leaves the
/// camera's view.
#include <limits>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class ParticleSystem;
class SpriteRenderer;

/// Its tag says its side: the firing ship's tag followed by "Bullet". It has no contact rule of
/// its own: the ship or shield it meets decides. An optional direct child named "particles" is
/// its trail, which outlives the bullet by a second where it ended.
class Bullet : public Component {
    ZO_COMPONENT(Bullet, Component)
public:
    /// Damage done to what it hits.
    float Damage = 10.0f;
    /// World units per second along its up axis.
    float Speed = 1.0f;
    /// Sparks left where it hits something (a particle burst in its colour), or none. A bullet
    /// that leaves the view leaves none.
    Ref<GameObject> Impact;

    void Reflect(FieldVisitor& v) override;

    /// Set by the gun right after the copy is made: damage, speed, the colour of the sprite and
    /// of the trail, and the side tag.
    void Initialize(float damage, float speed, Color color, std::string tag);
    /// Moves by up × Speed × frame time.
    void Update() override;
    /// Leaving the view is an explosion.
    void OnBecameInvisible() override;
    /// Leaves the trail behind to fade for a second, sparks where it hit, and destroys the bullet
    /// at the end of the frame.
    void Explode();
    /// Already consumed this frame (its destruction is pending): it hits nothing more.
    bool IsSpent() const;

private:
    Ref<SpriteRenderer> _spriteRenterer;
    Ref<GameObject> _particles;
    Ref<ParticleSystem> _particleSystem;
    float _upRotation = std::numeric_limits<float>::quiet_NaN();  // the rotation _up was worked out for
    Vec2 _up{};
    Color _color = Color::White();
    bool _leftView = false;
};

}  // namespace zo

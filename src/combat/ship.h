#pragma once
/// A ship in play, the player's or an enemy's: health, movement through its body, the firing of
/// all its guns, damage on contact and its explosion.
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/tween.h"

namespace zo {

class Gun;
class Rigidbody2D;

/// Base of Player and Enemy. The ship's guns are Gun components on its child objects; they go
/// with the ship's object.
class Ship : public Component {
    ZO_COMPONENT(Ship, Component)
public:
    /// Factor from a movement direction to the body's velocity.
    float Speed = 1.0f;
    /// Current health, never below 0; set to MaxHealth before the first frame.
    float Health = 100.0f;
    float MaxHealth = 100.0f;
    /// While set the ship takes no damage.
    bool Inmune = false;
    /// Sound of this ship's explosion; the sound manager's default explosion without one.
    std::shared_ptr<const AudioClip> ExplodeClip;
    /// Sound of this ship being hit, or none.
    std::shared_ptr<const AudioClip> HurtCip;
    /// Colour of the explosion particles and of a shield attached to the ship.
    zo::Color Color{0.0f, 0.0f, 0.0f, 0.0f};

    /// Health is 0 or less.
    bool IsDead() const { return Health <= 0.0f; }
    /// Health / MaxHealth, 0 to 1.
    float HealthPercent() const { return Health / MaxHealth; }

    void Reflect(FieldVisitor& v) override;
    /// Takes the body of its own object and gathers its guns.
    void Awake() override;

    /// Health = MaxHealth.
    void Start() override;
    /// Sets the body's velocity to (direction.x, direction.y) × Speed; nothing once dead.
    virtual void Move(Vec3 direction);
    /// Sets the body's velocity to zero, dead or not.
    virtual void Stop();
    /// Lowers Health by `damage` (down to 0) unless dead or immune; explodes at 0, plays the
    /// hurt sound and flashes the sprite otherwise.
    virtual void TakeDamage(float damage);
    virtual void PlayHurtClip();
    /// Fires every gun; each decides whether it is ready.
    virtual void Fire();
    /// Explosion particles in Color, the explosion sound, and the ship's object is destroyed
    /// (with its guns and any shield) at the end of the frame.
    virtual void Explode();
    virtual void PlayExplodeClip();
    /// A bullet of the other side does its damage and is removed without its explosion step;
    /// a bullet whose tag holds the ship's own tag passes.
    void OnTriggerEnter2D(GameObject& other) override;
    /// Health back to MaxHealth.
    virtual void RestoreHealth();
    /// Some gun is still below its maximum level (false without guns).
    virtual bool CanUpgradeGuns() const;
    /// Upgrade of every gun.
    virtual void UpgradeGuns();

    /// Across the ship's sprite, world units (the explosion is sized by it).
    float Size() const;
    /// The world rectangle the ship's own sprite covers, or none without one.
    std::optional<Rect> SpriteBounds() const;

protected:
    std::vector<Ref<Gun>> _guns;
    std::vector<Gun*> _gunSearch;  // CollectGuns' list, empty between calls
    Ref<Rigidbody2D> _rb;

private:
    /// Lights the ship's sprite up and lets it fade back: the hit is seen where it lands.
    void Flash_();
    static constexpr float kHitFlashLight = 0.85f;
    static constexpr float kHitFlashSeconds = 0.12f;
    TweenId _flash;
};

}  // namespace zo

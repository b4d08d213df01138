#pragma once
/// A gun on a child object of a ship: fires bullets from its object's position along its up axis.
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

/// Fires one bullet per shot. Its level sets the interval between shots and the bullets' speed;
/// every bullet does 10 damage. The bullet's tag is the tag of the gun's parent (the ship)
/// followed by "Bullet".
class Gun : public Component {
    ZO_COMPONENT(Gun, Component)
public:
    /// Every bullet does this much damage, whatever the gun.
    static constexpr float kBulletDamage = 10.0f;

    /// Seconds between shots before levels are applied.
    float BaseFireRate = 1.0f;
    /// Bullet speed before levels are applied, world units per second.
    float BaseForce = 10.0f;
    /// Change of the interval per level.
    float FireRateByLevel = -0.05f;
    /// Change of the bullet speed per level.
    float ForceByLevel = 0.25f;
    float Level = 1.0f;
    float MaxLevel = 5.0f;
    /// True while a shot or a burst is being fired.
    bool IsFiring = false;
    /// The bullet template; its copies carry a Bullet.
    Ref<GameObject> Bullet;
    /// Factors on the bullet template's scale.
    Vec2 BulletScale{1.0f, 1.0f};
    /// Colour of the bullet and of its trail.
    Color BulletColor = Color::White();
    /// A flash at the muzzle on every bullet fired (a short particle burst that follows the gun),
    /// or none.
    Ref<GameObject> MuzzleFlash;
    /// Sound of a shot, or none.
    std::shared_ptr<const AudioClip> ShotClip;
    /// How loud the shot plays, on top of the effects volume (a preview ship's guns are softer).
    float ShotVolume = 1.0f;

    /// Seconds between shots (or bursts): BaseFireRate + FireRateByLevel × Level.
    float Rate() const { return BaseFireRate + FireRateByLevel * Level; }
    /// Speed of every bullet: BaseForce + ForceByLevel × Level.
    float Force() const { return BaseForce + ForceByLevel * Level; }
    bool ReachedMaxLevel() const { return Level >= MaxLevel; }
    /// Not firing and the next fire time reached: the guard at the head of Fire.
    bool CanFire() const;

    void Reflect(FieldVisitor& v) override;

    /// Draws the first fire time uniformly from 0 to (game clock + Rate / 2).
    void Start() override;
    /// One level up, logged; at the maximum level only the log line "<gun> Max level reached".
    virtual void Upgrade();
    /// The next shot no earlier than the game clock + Rate.
    virtual void NextFireTime();
    /// Fires one bullet if ready; does nothing otherwise.
    virtual void Fire();
    /// Plays ShotClip, if any.
    virtual void PlayShot();

    /// "<object name> (<class>)", the gun's text form in log lines.
    std::string ToString() const;

protected:
    /// Creates one bullet at the gun's current position and rotation, initialised and scaled.
    void SpawnBullet_();
    /// Game-clock time from which the gun may fire again (the clock's own precision).
    double _nextFire = 0.0;
};

}  // namespace zo

/*
 * Turns fire requests into bullets at a limited rate. Fire passes the CanFire check, spawns a
 * tagged and scaled copy of the template, plays the clip and then moves _nextFire ahead by Rate.
 * Start seeds _nextFire with a random time, and Upgrade raises Level, from which Rate and Force
 * are computed afresh on each call.
 */
#include "combat/gun.h"

#include "audio/sound_manager.h"
#include "combat/bullet.h"
#include "gameplay/tag_names.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"

namespace zo {

namespace {
/// Seconds a muzzle flash lives; its burst fits inside.
constexpr float kFlashSeconds = 0.2f;
}  // namespace

void Gun::Reflect(FieldVisitor& v) {
    v.Field("BaseFireRate", BaseFireRate);
    v.Field("BaseForce", BaseForce);
    v.Field("FireRateByLevel", FireRateByLevel);
    v.Field("ForceByLevel", ForceByLevel);
    v.Field("Level", Level);
    v.Field("MaxLevel", MaxLevel);
    v.Field("IsFiring", IsFiring);
    v.Field("Bullet", Bullet);
    v.Field("BulletScale", BulletScale);
    v.Field("BulletColor", BulletColor);
    v.Field("MuzzleFlash", MuzzleFlash);
    v.AssetField("ShotClip", &ShotClip, AudioClipAssetType());
    v.Field("ShotVolume", ShotVolume);
}

bool Gun::CanFire() const { return !IsFiring && _nextFire <= world().time().time; }

void Gun::Start() {
    // From 0, not from now: a gun made soon after start-up waits part of half an interval, one
    // made later is nearly always ready at once.
    const float upper = static_cast<float>(world().time().time) + Rate() * 0.5f;
    _nextFire = world().random().Range(0.0f, upper);
}

void Gun::Upgrade() {
    if (Level >= MaxLevel) {
        Log::Info("{0} Max level reached", *this);
        return;
    }
    // With the default fields, going from level 1 to 2 shortens Rate from 0.95 to 0.90 seconds and
    // raises Force from 10.25 to 10.5. A _nextFire already set keeps the old interval.
    Level += 1.0f;
    Log::Info("{0} level up to {1}", *this, Level);
}

void Gun::NextFireTime() { _nextFire = world().time().time + static_cast<double>(Rate()); }

void Gun::Fire() {
    if (!CanFire()) return;
    IsFiring = true;
    SpawnBullet_();
    PlayShot();
    IsFiring = false;
    // Counted from the game time of the shot, and also run when SpawnBullet_ found no template, so
    // the wait applies either way.
    NextFireTime();
}

void Gun::PlayShot() {
    if (ShotClip) SoundManager::PlayFx(ShotClip, ShotVolume);
}

std::string Gun::ToString() const { return gameObject().name() + " (" + std::string(GetType().name) + ")"; }

void Gun::SpawnBullet_() {
    const GameObject* tmpl = Bullet.get();
    if (!tmpl) return;
    GameObject& self = gameObject();
    GameObject& copy = world().Instantiate(*tmpl, self.position(), self.rotation());
    // The type is qualified because the member Bullet hides the class name here.
    if (zo::Bullet* bullet = copy.GetComponent<zo::Bullet>()) {
        // A parent tagged Enemy gives EnemyBullet, the text by which a ship tells its own side's
        // bullets from others.
        std::string tag = self.parent() ? self.parent()->tag() : std::string();
        tag += TagNames::Bullet;
        bullet->Initialize(kBulletDamage, Force(), BulletColor, std::move(tag));
    }
    const Vec3 s = tmpl->localScale();
    copy.SetLocalScale({s.x * BulletScale.x, s.y * BulletScale.y, 0.0f});
    if (const GameObject* flash = MuzzleFlash.get()) {
        GameObject& burst = world().Instantiate(*flash, self.position(), self.rotation(), &self);
        if (auto* particles = burst.GetComponentInChildren<ParticleSystem>()) particles->SetStartColor(BulletColor);
        world().Destroy(burst, kFlashSeconds);
    }
}

}  // namespace zo

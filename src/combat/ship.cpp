/*
 * Carries a ship from its first frame to its explosion. Awake caches the body and the guns that
 * Move, Stop, Fire and the upgrade methods use later, and Start fills Health. A bullet contact
 * leads through TakeDamage either to the hurt sound and flash or to Explode, which subclasses can
 * override. Health at 0 marks the ship dead and blocks further movement and damage.
 */
#include "combat/ship.h"

#include <algorithm>

#include "audio/particles_controller.h"
#include "audio/sound_manager.h"
#include "combat/bullet.h"
#include "combat/gun.h"
#include "combat/gun_list.h"
#include "gameplay/tag_names.h"
#include "platform/audio/audio_source.h"
#include "platform/core/rigidbody.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

namespace zo {

void Ship::Reflect(FieldVisitor& v) {
    v.Field("Speed", Speed);
    v.Field("Health", Health);
    v.Field("MaxHealth", MaxHealth);
    v.Field("Inmune", Inmune);
    v.AssetField("ExplodeClip", &ExplodeClip, AudioClipAssetType());
    v.AssetField("HurtCip", &HurtCip, AudioClipAssetType());
    v.Field("Color", Color);
}

void Ship::Awake() {
    _rb = gameObject().GetComponent<Rigidbody2D>();
    // Guns are gathered once here, as references that are checked at every use because a gun's
    // object may be destroyed before the ship.
    CollectGuns(gameObject(), _guns, _gunSearch);
}

void Ship::Start() { Health = MaxHealth; }

void Ship::Move(Vec3 direction) {
    if (Health <= 0.0f) return;
    if (Rigidbody2D* body = _rb.get()) body->velocity = {direction.x * Speed, direction.y * Speed};
}

void Ship::Stop() {
    if (Rigidbody2D* body = _rb.get()) body->velocity = {0.0f, 0.0f};
}

void Ship::TakeDamage(float damage) {
    // An exploded ship stays until the end of the frame, so a second hit in that frame must stop
    // here or Explode would run twice.
    if (Health <= 0.0f || Inmune) return;
    // With 30 health left, a hit of 50 gives 0 rather than -20, and the ship explodes.
    Health = std::max(Health - damage, 0.0f);
    if (Health <= 0.0f) {
        Explode();
    } else {
        PlayHurtClip();
        Flash_();
    }
}

void Ship::Flash_() {
    SpriteRenderer* sprite = gameObject().GetComponent<SpriteRenderer>();
    if (!sprite) return;
    TweenSystem& tweens = world().tweens();
    // An earlier flash that is still fading would go on writing the same light value and fight the
    // new one.
    if (_flash) tweens.Cancel(_flash);
    sprite->light = kHitFlashLight;
    const Ref<SpriteRenderer> target(sprite);
    _flash =
        tweens.Value(gameObject(), kHitFlashLight, 0.0f, {kHitFlashSeconds, Ease::Linear, false}, [target](float v) {
            if (SpriteRenderer* s = target.get()) s->light = v;
        });
}

float Ship::Size() const {
    if (const std::optional<Rect> bounds = SpriteBounds()) return std::max(bounds->width, bounds->height);
    return ParticlesController::kReferenceSize;
}

std::optional<Rect> Ship::SpriteBounds() const {
    const SpriteRenderer* sprite = gameObject().GetComponent<SpriteRenderer>();
    return sprite ? sprite->WorldBounds() : std::nullopt;
}

void Ship::PlayHurtClip() {
    if (HurtCip) SoundManager::PlayFx(HurtCip);
}

void Ship::Fire() {
    for (const Ref<Gun>& ref : _guns)
        if (Gun* gun = ref.get()) gun->Fire();
}

void Ship::Explode() {
    GameObject& self = gameObject();
    if (ParticlesController* particles = ParticlesController::Instance.get())
        particles->Explosion(self.position().xy(), Color, Size());
    PlayExplodeClip();
    world().Destroy(self);
}

void Ship::PlayExplodeClip() {
    if (ExplodeClip)
        SoundManager::PlayFx(ExplodeClip);
    else
        SoundManager::PlayExplosion();
}

void Ship::OnTriggerEnter2D(GameObject& other) {
    Bullet* bullet = other.GetComponent<Bullet>();
    if (!bullet || bullet->IsSpent()) return;
    // A ship tagged Enemy lets EnemyBullet pass, while PlayerBullet hits it.
    if (TagContains(other.tag(), gameObject().tag())) return;  // own side
    TakeDamage(bullet->Damage);
    // Also reached when the ship is immune and TakeDamage returned early.
    world().Destroy(other);
}

void Ship::RestoreHealth() {
    if (HealthPercent() != 1.0f) Health = MaxHealth;
}

bool Ship::CanUpgradeGuns() const {
    return std::any_of(_guns.begin(), _guns.end(), [](const Ref<Gun>& ref) {
        const Gun* gun = ref.get();
        return gun && !gun->ReachedMaxLevel();
    });
}

void Ship::UpgradeGuns() {
    for (const Ref<Gun>& ref : _guns)
        if (Gun* gun = ref.get()) gun->Upgrade();
}

}  // namespace zo

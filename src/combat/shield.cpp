/*
 * Absorbs bullets for the ship above it. Its own contact callback and the player's handler both
 * lead to TakeHit, which filters by tag, takes the damage from Health and explodes the bullet.
 * When both report the same bullet, the second finds it spent, so the damage counts once.
 */
#include "combat/shield.h"

#include "combat/bullet.h"
#include "gameplay/tag_names.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"
#include "ui/game_ui_controller.h"

namespace zo {

namespace {
/// Seconds of the pop-in.
constexpr float kPopInSeconds = 0.9f;

void ShowStrength(float fraction) {
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateShieldSlider(fraction);
}
}  // namespace

void Shield::Reflect(FieldVisitor& v) {
    v.Field("Health", Health);
    v.Field("MaxHealth", MaxHealth);
}

void Shield::Awake() { _spriteRenderer = gameObject().GetComponent<SpriteRenderer>(); }

void Shield::Initialize(Color color) {
    if (color.a < 1.0f) color.a = 1.0f;
    // The reference is filled in Awake; while it is empty, the colour is dropped.
    if (SpriteRenderer* sprite = _spriteRenderer.get()) sprite->color = color;
}

void Shield::Start() {
    gameObject().SetLocalPosition({0.0f, 0.0f, 0.0f});
    // A contact before Start may have cached the tag already, so it is read again here.
    _parentTagKnown = false;
    ParentTag_();
    Health = MaxHealth;
    StartCoroutine(Animate_());
    ShowStrength(Health / MaxHealth);
}

const std::string& Shield::ParentTag_() {
    if (!_parentTagKnown) {
        const GameObject* parent = gameObject().parent();
        _parentTag = parent ? parent->tag() : std::string();
        _parentTagKnown = true;
    }
    return _parentTag;
}

// Grows from nothing back to its authored size; the tween runs on by itself.
Routine Shield::Animate_() {
    GameObject& self = gameObject();
    // Saved before the scale is zeroed, because it is the size the tween grows back to.
    const Vec3 scale = self.localScale();
    self.SetLocalScale(Vec3::Zero());
    world().tweens().Scale(self, scale, {kPopInSeconds, Ease::EaseOutElastic, false});
    co_await NextFrame();
}

void Shield::OnTriggerEnter2D(GameObject& other) { TakeHit(other); }

bool Shield::TakeHit(GameObject& other) {
    if (!TagContains(other.tag(), TagNames::Bullet)) return false;  // ships pass
    // Matched by prefix: on a ship tagged Player, PlayerBullet passes and EnemyBullet is stopped.
    if (TagBeginsWith(other.tag(), ParentTag_())) return false;     // its own side's bullets
    Bullet* bullet = other.GetComponent<Bullet>();
    if (!bullet || bullet->IsSpent()) return false;
    TakeDamage_(bullet->Damage);
    bullet->Explode();
    return true;
}

void Shield::TakeDamage_(float damage) {
    Health -= damage;
    ShowStrength(Health / MaxHealth);
    // Reaching exactly 0 counts as broken: 10 strength hit for 10 destroys the shield.
    if (Health <= 0.0f) world().Destroy(gameObject());
}

}  // namespace zo

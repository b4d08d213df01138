#include "combat/player.h"

#include <algorithm>

#include "audio/screen_shake.h"
#include "audio/sound_manager.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/flight_area.h"
#include "combat/gun.h"
#include "combat/shield.h"
#include "gameplay/game_controller.h"
#include "gameplay/tag_names.h"
#include "platform/core/camera.h"
#include "platform/core/haptics.h"
#include "platform/core/world.h"
#include "ui/game_ui_controller.h"

namespace zo {

namespace {
/// Health a ramming enemy takes from the player, whatever the enemy.
constexpr float kRammingDamage = 50.0f;

void ShowHealth(const Ship& ship) {
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateHealthSlider(ship.Health / ship.MaxHealth);
}
}  // namespace

void Player::Update() {
    const Camera* camera = world().mainCamera();
    if (!camera) return;
    // All of the ship stays where the player can see it and steer it: inside the view, off the
    // strips an ad banner covers and above the on-screen controls. The camera's conversions do
    // not shake, so neither does the ship's position.
    GameObject& self = gameObject();
    const Vec3 position = self.position();
    const Rect bounds = ShipCentreBounds(PlayerFlightArea(world(), *camera), position.xy(), SpriteBounds());
    const Vec2 held = ClampInto(position.xy(), bounds);
    if (held != position.xy()) self.SetPosition({held.x, held.y, position.z});
}

void Player::Move(Vec3 direction) { Ship::Move(direction); }

void Player::TakeDamage(float value) {
    // Ship::TakeDamage checks Inmune as well; returning here also holds back the vibration and the
    // bar update.
    if (Inmune) return;
    Ship::TakeDamage(value);
    // A killing hit has already run ScreenShake::Death through Explode, so the hit shake is left
    // out.
    if (!IsDead()) ScreenShake::Hit();
    world().haptics().Vibrate();
    ShowHealth(*this);
}

void Player::Explode() {
    if (GameController* controller = GameController::Instance.get()) controller->GameOver();
    ScreenShake::Death();
    Ship::Explode();
}

void Player::OnTriggerEnter2D(GameObject& other) {
    if (!TagBeginsWith(other.tag(), TagNames::Enemy)) return;
    if (Enemy* enemy = other.GetComponent<Enemy>()) {
        // The enemy's own handler may do the same for this contact; its reward is still paid once.
        enemy->Explode();
        TakeDamage(kRammingDamage);
    } else if (Bullet* bullet = other.GetComponent<Bullet>(); bullet && !bullet->IsSpent()) {
        // While a shield is up it takes every hit, also from a bullet that meets the ship first.
        if (Shield* shield = RaisedShield_(); shield && shield->TakeHit(other)) return;
        // Reached when no shield is up or the shield declined the bullet.
        TakeDamage(bullet->Damage);
        bullet->Explode();
    }
}

void Player::RestoreHealth() {
    Ship::RestoreHealth();
    ShowHealth(*this);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayHeal();
}

void Player::UpgradeGuns() {
    for (const Ref<Gun>& ref : _guns) {
        Gun* gun = ref.get();
        // Guns at their maximum are skipped, so they bring neither a sound nor a log line.
        if (!gun || gun->ReachedMaxLevel()) continue;
        gun->Upgrade();
        if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayUpgrade();
    }
}

Shield* Player::RaisedShield_() {
    for (GameObject* child : gameObject().children()) {
        // Destruction is deferred, so a shield broken earlier in the frame can still be among the
        // children and must be passed over.
        if (child->isDestroyPending() || !child->activeSelf()) continue;
        if (Shield* shield = child->GetComponent<Shield>()) return shield;
    }
    return nullptr;
}

void Player::AttachObject(const GameObject& other) {
    GameObject& self = gameObject();
    // An earlier copy is recognised by name alone: a template called Shield matches a child called
    // Shield(Clone).
    const std::string copyName = other.name() + "(Clone)";
    for (GameObject* child : self.children())
        if (child->name() == copyName && !child->isDestroyPending()) {
            world().Destroy(*child);
            break;
        }
    GameObject& copy = world().Instantiate(other);
    copy.SetParent(&self, true);
    if (Shield* shield = copy.GetComponent<Shield>()) shield->Initialize(Color);
}

}  // namespace zo

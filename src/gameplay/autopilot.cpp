#include "gameplay/autopilot.h"

#include <algorithm>
#include <cmath>

#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/fall_down.h"
#include "combat/flight_area.h"
#include "combat/formation_flight.h"
#include "combat/missile.h"
#include "combat/player.h"
#include "combat/shield.h"
#include "gameplay/add_power_up.h"
#include "gameplay/coin.h"
#include "gameplay/game_controller.h"
#include "gameplay/powerup_info.h"
#include "gameplay/tag_names.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider2d.h"
#include "platform/widgets/button.h"
#include "platform/widgets/platform_layer.h"

namespace zo {

namespace {

// Buttons a player presses to get from one game to the next, by the operation they call.
bool CallsOperation(const Button& b, std::string_view operation) {
    for (const auto& call : b.onClick)
        if (call.operation && call.operation->name == operation) return true;
    return false;
}

/// The radius of an object's round collider in world units, or `fallback` without one.
float HitRadius(const GameObject& o, float fallback) {
    const auto* circle = o.GetComponent<CircleCollider2D>();
    if (!circle) return fallback;
    const Vec3 s = o.lossyScale();
    return circle->radius * std::max(std::abs(s.x), std::abs(s.y));
}

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

/// The tag of enemy bullets: the enemy ships' tag followed by "Bullet".
constexpr std::string_view kEnemyBullet = "EnemyBullet";

/// Enemy hulls sway in formation: this much room is kept around them.
constexpr float kHullSway = 0.2f;

}  // namespace

void Autopilot::SetAxis_(const char* name, float value, std::vector<InputEvent>& out) {
    const int i = name[0] == 'H' ? 0 : (name[0] == 'V' ? 1 : 2);
    if (std::abs(_axes[i] - value) < 1e-3f) return;
    _axes[i] = value;
    out.push_back(InputEvent::AxisValue(name, value));
}

void Autopilot::EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) {
    if (_next) _next->EventsForFrame(frame, screen, out);
    Player* player = _world.FindObjectOfType<Player>();
    GameController* game = GameController::Instance.get();
    if (player && game && !game->IsGameOver && !game->Paused) {
        Steer_(*player, out);
        return;
    }
    SetAxis_("Horizontal", 0.0f, out);
    SetAxis_("Vertical", 0.0f, out);
    SetAxis_("Jump", 0.0f, out);
    Navigate_(frame, out);
}

namespace {
/// The sign-in prompt's button of the game-services platform.
constexpr std::string_view kPromptSignInButton = "prompt_sign_in_button";
}  // namespace

void Autopilot::Navigate_(std::int64_t frame, std::vector<InputEvent>& out) {
    InputSystem* input = InputSystem::Of(_world);
    const PlatformLayer* layer = input ? input->platformLayer() : nullptr;
    // The game-services platform's sign-in prompt: the autopilot signs in, so that a demo shows the
    // online side of the game.
    if (layer && layer->HasButton(kPromptSignInButton)) {
        if (_promptSeenFrame < 0) _promptSeenFrame = frame;
        // A moment to read it first, as a player would.
        if (frame - _promptSeenFrame < 60) return;
        out.push_back(InputEvent::ClickOn(kPromptSignInButton));
        _lastClickFrame = frame;
        _promptSeenFrame = -1;
        return;
    }
    // Any other overlay in front (a video playing) takes no clicks meant for the game; once it
    // goes, what it led to (a revive) is given time to arrive.
    if (layer && layer->Front()) {
        _lastClickFrame = frame;
        return;
    }
    // Give dialogs time to open (and the player a moment to see the result) between presses.
    if (frame - _lastClickFrame < 90) return;
    GameController* game = GameController::Instance.get();
    const char* wanted = nullptr;
    if (game && game->IsGameOver) {
        // The first game over of a game asks for the video (when one is offered); the next leaves.
        const bool watched = _watchedIn.get() == game;
        wanted = watched ? "ExitGame" : "UserChoseToWatchAd";
        if (!watched && !OffersOperation_(wanted)) wanted = "ExitGame";
        if (!watched && std::string_view(wanted) == "UserChoseToWatchAd") _watchedIn = Ref<GameController>(game);
    } else if (game && game->Paused)
        wanted = "Continue";
    std::vector<Button*> buttons;
    _world.FindObjectsOfType(buttons);
    for (Button* b : buttons) {
        if (!b->isInteractable()) continue;
        const bool match = wanted ? CallsOperation(*b, wanted) : (b->gameObject().name() == "play_button");
        if (!match) continue;
        out.push_back(InputEvent::ClickOn(b->gameObject().name()));
        _lastClickFrame = frame;
        return;
    }
}

bool Autopilot::OffersOperation_(std::string_view operation) const {
    std::vector<Button*> buttons;
    _world.FindObjectsOfType(buttons);
    for (const Button* b : buttons)
        if (b->isInteractable() && CallsOperation(*b, operation)) return true;
    return false;
}

bool Autopilot::Look_(Player& player) {
    const Camera* camera = _world.mainCamera();
    if (!camera) return false;
    const Rect view = camera->WorldViewRect();
    const GameObject& ship = player.gameObject();
    PilotView& v = _view;
    v.ship = Flat(ship.position());
    v.shipRadius = HitRadius(ship, 0.3f);
    v.shipSpeed = player.Speed;
    // The lower part of where the ship can fly, clear of the view's edges: high enough to reach
    // falling pickups, low enough to see bullets coming.
    const Rect reach = ShipCentreBounds(PlayerFlightArea(_world, *camera), v.ship, player.SpriteBounds());
    const float side = std::min(0.35f, view.width * 0.1f);
    const float left = std::max(view.x + side, reach.x),
                right = std::min(view.x + view.width - side, reach.x + reach.width);
    const float floor = std::max(view.y + 0.5f, reach.y);
    v.bounds = {left, floor, std::max(right - left, 0.0f), view.height * 0.4f};
    v.homeY = std::max(view.y + 1.4f, floor + 0.5f);
    v.shielded = ship.GetComponentInChildren<Shield>() != nullptr;
    v.threats.clear();
    v.pickups.clear();

    auto addProjectile = [&](const GameObject& o, float speed) {
        v.threats.push_back({Flat(o.position()), o.up() * speed, HitRadius(o, 0.1f)});
    };
    // Enemy guns tag their bullets "EnemyBullet": looked up by tag, not among every bullet.
    _world.FindGameObjectsWithTag(kEnemyBullet, _tagged);
    for (const GameObject* o : _tagged)
        if (const auto* bullet = o->GetComponent<Bullet>(); bullet && !bullet->IsSpent())
            addProjectile(*o, bullet->Speed);
    _world.ForEachOfType(Missile::StaticType(), [&](Component* c) {
        const GameObject& o = c->gameObject();
        if (TagBeginsWith(o.tag(), TagNames::Enemy)) addProjectile(o, static_cast<Missile*>(c)->Speed);
    });

    // The enemy to hunt: the one nearest in x (our bullets fly straight up into the first hull of
    // that column); the current one is kept unless another is clearly nearer.
    GameObject* prey = _prey.get();
    float preyGap = prey ? std::abs(prey->position().x - v.ship.x) - 0.6f : 1e9f;
    _world.ForEachOfType(Enemy::StaticType(), [&](Component* c) {
        GameObject& o = c->gameObject();
        const Vec2 p = Flat(o.position());
        // A hull out of its formation (a dive, a strafing run) is flown at along its course.
        const auto* flight = o.GetComponent<FormationFlight>();
        const Vec2 course = flight ? flight->velocity() : Vec2{};
        v.threats.push_back({p, course, HitRadius(o, 0.4f) + kHullSway});
        if (const float gap = std::abs(p.x - v.ship.x); gap < preyGap) {
            preyGap = gap;
            prey = &o;
        }
    });
    _prey = prey;
    v.preyX.reset();
    if (prey) v.preyX = prey->position().x;
    // Eager to line up once no enemy has fallen for a few seconds.
    const double now = _world.time().time;
    if (const GameController* game = GameController::Instance.get(); game && game->EnemiesKilled != _kills) {
        _kills = game->EnemiesKilled;
        _lastKillTime = now;
    }
    v.eagerness = Clamp(static_cast<float>(now - _lastKillTime - 4.0) / 8.0f, 0.0f, 1.0f);

    auto fall = [](const GameObject& o) {
        const auto* f = o.GetComponent<FallDown>();
        return Vec2{0.0f, f ? -f->Speed : 0.0f};
    };
    auto addPickup = [&](const GameObject& o, float value) {
        const Vec2 p = Flat(o.position());
        if (view.Contains(p)) v.pickups.push_back({p, fall(o), value});
    };
    _world.ForEachOfType(Coin::StaticType(), [&](Component* c) { addPickup(c->gameObject(), 0.6f); });
    _world.ForEachOfType(AddPowerUp::StaticType(), [&](Component* c) {
        const auto* pickup = static_cast<AddPowerUp*>(c);
        float value = 0.0f;
        if (pickup->Powerup) {
            switch (pickup->Powerup->Type) {
                case PowerupType::health:
                    value = player.HealthPercent() < 1.0f ? 2.0f + 8.0f * (1.0f - player.HealthPercent()) : 0.0f;
                    break;
                case PowerupType::shield:
                    value = v.shielded ? 1.0f : 5.0f;
                    break;
                case PowerupType::gun_upgrade:
                    value = player.CanUpgradeGuns() ? 4.0f : 0.0f;
                    break;
            }
        }
        addPickup(c->gameObject(), value);
    });
    return true;
}

void Autopilot::Steer_(Player& player, std::vector<InputEvent>& out) {
    if (!Look_(player)) return;
    const PilotMove move = _planner.Choose(_view);
    _target = move.destination;
    SetAxis_("Horizontal", move.stick.x, out);
    SetAxis_("Vertical", move.stick.y, out);
    SetAxis_("Jump", 1.0f, out);
}

}  // namespace zo

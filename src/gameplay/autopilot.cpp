#include "gameplay/autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/missile.h"
#include "combat/player.h"
#include "gameplay/add_power_up.h"
#include "gameplay/coin.h"
#include "gameplay/game_controller.h"
#include "gameplay/tag_names.h"
#include "platform/core/camera.h"
#include "platform/core/rigidbody.h"
#include "platform/core/world.h"
#include "platform/widgets/button.h"

namespace zo {

namespace {
constexpr float kLookAhead = 0.9f;   // seconds of bullet flight considered
constexpr int kTimeSamples = 7;
constexpr float kShipRadius = 0.45f;
// Buttons a player presses to get from one game to the next, by the operation they call.
bool CallsOperation(const Button& b, std::string_view operation) {
    for (const auto& call : b.onClick)
        if (call.operation && call.operation->name == operation) return true;
    return false;
}
}  // namespace

void Autopilot::SetAxis_(const char* name, float value, std::vector<InputEvent>& out) {
    const int i = name[0] == 'H' ? 0 : (name[0] == 'V' ? 1 : 2);
    if (std::abs(_axes[i] - value) < 1e-3f) return;
    _axes[i] = value;
    out.push_back(InputEvent::AxisValue(name, value));
}

void Autopilot::EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) {
    if (_next) _next->EventsForFrame(frame, screen, out);
    GameObject* ship = nullptr;
    if (Player* player = _world.FindObjectOfType<Player>()) ship = &player->gameObject();
    GameController* game = GameController::Instance.get();
    if (ship && game && !game->IsGameOver && !game->Paused) {
        Steer_(*ship, out);
        return;
    }
    SetAxis_("Horizontal", 0.0f, out);
    SetAxis_("Vertical", 0.0f, out);
    SetAxis_("Jump", 0.0f, out);
    Navigate_(frame, out);
}

void Autopilot::Navigate_(std::int64_t frame, std::vector<InputEvent>& out) {
    // Give dialogs time to open (and the player a moment to see the result) between presses.
    if (frame - _lastClickFrame < 90) return;
    GameController* game = GameController::Instance.get();
    const char* wanted = nullptr;
    if (game && game->IsGameOver) wanted = "ExitGame";
    else if (game && game->Paused) wanted = "Continue";
    std::vector<Button*> buttons;
    _world.FindObjectsOfType(buttons);
    for (Button* b : buttons) {
        if (!b->IsInteractable()) continue;
        const bool match = wanted ? CallsOperation(*b, wanted) : (b->gameObject().name() == "play_button");
        if (!match) continue;
        out.push_back(InputEvent::ClickOn(b->gameObject().name()));
        _lastClickFrame = frame;
        return;
    }
}

float Autopilot::Danger_(Vec2 from, Vec2 to) const {
    // The ship moves from `from` towards `to` while every threat flies on: the closest approach
    // over the next moments, weighted so that near-term hits count most.
    float danger = 0.0f;
    for (const Threat& t : _threats) {
        for (int k = 0; k < kTimeSamples; ++k) {
            const float time = kLookAhead * static_cast<float>(k) / static_cast<float>(kTimeSamples - 1);
            const float along = std::min(1.0f, time / 0.35f);
            const Vec2 ship = from + (to - from) * along;
            const Vec2 threat = t.position + t.velocity * time;
            const float reach = kShipRadius + t.radius;
            const float d2 = (ship - threat).SqrLength();
            if (d2 < reach * reach * 9.0f) {
                const float closeness = 1.0f - std::sqrt(d2) / (reach * 3.0f);
                danger += closeness * closeness * (1.5f - time) * (d2 < reach * reach ? 8.0f : 1.0f);
            }
        }
    }
    return danger;
}

void Autopilot::Steer_(const GameObject& ship, std::vector<InputEvent>& out) {
    Camera* camera = _world.mainCamera();
    if (!camera) return;
    const Rect view = camera->WorldViewRect();
    _threats.clear();
    _goodies.clear();
    _enemies.clear();
    _world.ForEachOfType(Bullet::StaticType(), [&](Component* c) {
        GameObject& o = c->gameObject();
        if (!TagBeginsWith(o.tag(), TagNames::Enemy)) return;
        const auto* body = o.GetComponent<Rigidbody2D>();
        const Vec3 p = o.position();
        _threats.push_back({{p.x, p.y}, body ? body->velocity : Vec2{}, 0.15f});
    });
    _world.ForEachOfType(Missile::StaticType(), [&](Component* c) {
        GameObject& o = c->gameObject();
        if (!TagBeginsWith(o.tag(), TagNames::Enemy)) return;
        const auto* body = o.GetComponent<Rigidbody2D>();
        const Vec3 p = o.position();
        _threats.push_back({{p.x, p.y}, body ? body->velocity : Vec2{}, 0.25f});
    });
    _world.ForEachOfType(Enemy::StaticType(), [&](Component* c) {
        const Vec3 p = c->gameObject().position();
        _enemies.push_back({p.x, p.y});
        _threats.push_back({{p.x, p.y}, {}, 0.5f});
    });
    auto addGoody = [&](Component* c) {
        const Vec3 p = c->gameObject().position();
        if (view.Contains({p.x, p.y})) _goodies.push_back({p.x, p.y});
    };
    _world.ForEachOfType(Coin::StaticType(), addGoody);
    _world.ForEachOfType(AddPowerUp::StaticType(), addGoody);

    const Vec3 p3 = ship.position();
    const Vec2 here{p3.x, p3.y};
    const float homeY = view.y + view.height * 0.18f;
    // The enemy to hunt: the lowest one (it shoots soonest and is reached first by our bullets).
    std::optional<Vec2> prey;
    for (const Vec2& e : _enemies)
        if (!prey || e.y < prey->y) prey = e;

    float bestScore = 1e30f;
    Vec2 best = here;
    const float margin = 0.5f;
    for (int ix = 0; ix <= 16; ++ix) {
        for (int iy = 0; iy <= 4; ++iy) {
            const Vec2 c{view.x + margin + (view.width - 2 * margin) * static_cast<float>(ix) / 16.0f,
                         view.y + 0.8f + view.height * 0.38f * static_cast<float>(iy) / 4.0f};
            float score = Danger_(here, c) * 10.0f;
            score += 0.25f * std::abs(c.y - homeY);                 // stay low, with room to dodge
            score += 0.08f * Vec2::Distance(c, here);               // no needless travel
            if (prey) score += 0.35f * std::min(3.0f, std::abs(c.x - prey->x));  // line up a shot
            for (const Vec2& g : _goodies) {
                const float d = Vec2::Distance(c, g);
                if (d < 3.0f) score -= 1.2f * (1.0f - d / 3.0f);
            }
            if (score < bestScore) {
                bestScore = score;
                best = c;
            }
        }
    }
    _target = best;
    const Vec2 delta = best - here;
    auto axis = [](float d) { return std::clamp(d * 2.5f, -1.0f, 1.0f); };
    SetAxis_("Horizontal", axis(delta.x), out);
    SetAxis_("Vertical", axis(delta.y), out);
    SetAxis_("Jump", 1.0f, out);
}

}  // namespace zo

#pragma once
/// The autopilot: plays the game through the same input facility a person uses. Each frame it
/// looks at the field, picks the safest useful place for the player's ship (away from enemy
/// bullets and hulls, under an enemy to shoot it, onto coins and power-ups) and steers there with
/// the "Horizontal" and "Vertical" axes, holding "Jump" to fire. When the game is over it leaves
/// through the game-over dialog's button; on a screen without a game it presses the play button.
/// It drives the demo of ./play, the benchmarks and the soak runs.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_system.h"

namespace zo {

class World;
class GameObject;

class Autopilot : public InputSource {
public:
    explicit Autopilot(World& world) : _world(world) {}
    /// Chains a scripted source: its events come first (a scenario can still click or quit).
    void SetNext(InputSource* next) { _next = next; }

    void EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) override;

    /// The place chosen in the last frame (for tests and debugging).
    Vec2 target() const { return _target; }

private:
    struct Threat {
        Vec2 position;
        Vec2 velocity;
        float radius;
    };
    void Steer_(const GameObject& ship, std::vector<InputEvent>& out);
    void Navigate_(std::int64_t frame, std::vector<InputEvent>& out);
    float Danger_(Vec2 from, Vec2 to) const;
    void SetAxis_(const char* name, float value, std::vector<InputEvent>& out);

    World& _world;
    InputSource* _next = nullptr;
    std::vector<Threat> _threats;
    std::vector<Vec2> _goodies;
    std::vector<Vec2> _enemies;
    Vec2 _target{};
    float _axes[3] = {0, 0, 0};
    std::int64_t _lastClickFrame = -1000;
};

}  // namespace zo

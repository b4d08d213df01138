#pragma once
/// The autopilot: plays the game through the same input facility a person uses. Each frame it
/// reads the field (enemy bullets and hulls, the enemies to shoot, coins and power-ups), lets the
/// PilotPlanner choose a manoeuvre, and steers with the "Horizontal" and "Vertical" axes, holding
/// "Jump" to fire. At the first game over of a game it asks for the rewarded video (and watches it
/// to the end), at the next one it leaves through the game-over dialog's button; on a screen
/// without a game it presses the play button. It waits while an outside platform's overlay is in
/// front (it signs in at the game-services prompt). It drives the demo of ./play, the benchmarks
/// and the long runs.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gameplay/pilot_planner.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/input/input_system.h"

namespace zo {

class World;
class Player;
class GameController;

class Autopilot : public InputSource {
public:
    explicit Autopilot(World& world) : _world(world) {}
    /// Chains a scripted source: its events come first (a scenario can still click or quit).
    void SetNext(InputSource* next) { _next = next; }

    void EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) override;

    /// Where the manoeuvre chosen in the last frame ends (for tests and debugging).
    Vec2 target() const { return _target; }

private:
    void Steer_(Player& player, std::vector<InputEvent>& out);
    /// Fills _view from the field; false when there is no camera to judge the field by.
    bool Look_(Player& player);
    void Navigate_(std::int64_t frame, std::vector<InputEvent>& out);
    void SetAxis_(const char* name, float value, std::vector<InputEvent>& out);
    /// Whether an interactable button calls `operation`.
    bool OffersOperation_(std::string_view operation) const;

    World& _world;
    InputSource* _next = nullptr;
    PilotPlanner _planner;
    PilotView _view;                   // kept between frames so that its lists keep their memory
    std::vector<GameObject*> _tagged;  // scratch for the tag search
    Ref<GameObject> _prey;
    std::int64_t _kills = -1;    // the game's kill count when last seen
    double _lastKillTime = 0.0;  // game clock of the last kill seen
    Vec2 _target{};
    float _axes[3] = {0, 0, 0};
    std::int64_t _lastClickFrame = -1000;
    std::int64_t _promptSeenFrame = -1;
    /// The game in which the video was asked for (one revive per game).
    Ref<GameController> _watchedIn;
};

}  // namespace zo

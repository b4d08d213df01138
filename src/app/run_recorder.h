#pragma once
/// Records every game of a run of the program as a run (app/run_file.h): it sits on the input
/// facility's recording path and watches the scenes. A run begins with the frame in which the
/// endless scene starts and ends after the last frame in which that scene is still the running one
/// (or when the program ends); what it earned is the game controller's counters after that frame.
///
/// A replay (app/run_verify.h) puts a recorder of its own on the replayed game, so the two are
/// measured the same way: the same frames, the same checks, the same result.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/run_file.h"
#include "platform/core/time.h"
#include "platform/input/input_system.h"

namespace zo {

class World;
class GameServicesClient;

/// A hash of what decides the game: the place, turn and health of every active object with a tag
/// (ships, bullets) or a ship, whatever the order of the world's lists.
std::uint64_t GameStateHash(const World& world);

struct RunRecorderContext {
    std::string build;
    std::string version;
    std::string ads;  ///< "local" or "off"
    /// The player's id now and the public id of the device's session with the game services, empty
    /// when signed out (either may be unset: always signed out).
    std::function<std::string()> account;
    std::function<std::string()> session;
    /// Whether a signed-in game is bound to its player: its scene's seed is then derived from the
    /// account, the session and a nonce drawn for it (SeedFor). Off where the seed is the command
    /// line's (--seed, a scenario) or the run's own (a replay): such runs are bound to no one.
    bool bind = false;
    /// Whether to stamp the runs with the wall clock's date (the program's own runs; never a
    /// replay's).
    bool stampDate = true;
};

class RunRecorder : public InputSink {
public:
    /// Watches `world` from its next frame on (construct it before the first scene starts).
    RunRecorder(World& world, RunRecorderContext context);

    /// Another recorder that gets every frame's events too (--record's).
    void SetNext(InputSink* next) { _next = next; }
    /// Called with every run that ends, once it has ended.
    void SetOnRun(std::function<void(RunFile)> onRun) { _onRun = std::move(onRun); }
    /// Called with every check as it is made (a replay compares them as it goes).
    void SetOnCheck(std::function<void(const RunCheck&)> onCheck) { _onCheck = std::move(onCheck); }

    void Record(std::int64_t frame, const ScreenInfo& screen, std::span<const InputEvent> events) override;
    /// The seed of a scene that starts (World::SetSceneSeedSource): for the endless scene of a
    /// signed-in game when binding, the one derived from its binding, made here; else nothing.
    std::optional<std::uint64_t> SeedFor(std::string_view scene);
    /// Call after every World::Step.
    void AfterFrame();
    /// The window's focus changed (World::SendApplicationFocus): the game hears of it in the next
    /// frame, which the run gets as a focus line.
    void Focus(bool hasFocus);
    /// Ends the run in progress, if any (the program is ending).
    void Finish();

    /// Whether a run is being recorded, and its frames so far.
    bool InRun() const { return _run.has_value(); }
    std::int64_t RunFrames() const { return _run ? _run->frames : 0; }

private:
    void Begin_(const TimeState& before, std::int64_t firstFrame);
    void End_();
    void Line_(const std::string& line);

    World& _world;
    RunRecorderContext _context;
    InputSink* _next = nullptr;
    std::function<void(RunFile)> _onRun;
    std::function<void(const RunCheck&)> _onCheck;
    std::optional<RunFile> _run;
    struct Binding {
        std::string account, session, nonce;
        std::uint64_t seed = 0;
    };
    std::optional<Binding> _binding;  // made by SeedFor for the scene that starts next
    std::uint64_t _runScene = 0;      // World::scenesStarted of the run's scene
    std::int64_t _firstFrame = 0;     // the world's frame that is the run's frame 1
    std::uint64_t _scenesAfter = 0;   // scenesStarted after the last frame
    std::uint64_t _scenesInput = 0;   // scenesStarted at the last input phase
    TimeState _before;                // the clocks after the last frame
    std::int32_t _width = 0, _height = 0;
};

}  // namespace zo

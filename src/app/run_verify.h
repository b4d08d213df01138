#pragma once
/// Checks a run by playing it again: the game is built as the run's first frame found it (its
/// scene's seed, ship, control mode, keys, screen and clocks), the run's input is played into it
/// headless with nothing drawn and no sound, and a run recorder (app/run_recorder.h) measures the
/// replay as it measured the game. The run is accepted when every check and the result agree; the
/// first frame where they part is kept.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run_file.h"
#include "platform/input/input_system.h"
#include "platform/input/scenario.h"

namespace zo {

class GameRuntime;

/// A folder of its own under $TMPDIR (else /tmp), removed with everything in it when destroyed: the
/// records of a replayed game, which are not the player's. path() is empty when it could not be made.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// Plays a run's input, whose frames count from the run's first frame, into a world whose frame
/// count goes on from the frame before it.
class RunInput : public InputSource {
public:
    RunInput(Scenario scenario, std::int64_t before) : _player(std::move(scenario)), _before(before) {}
    void EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) override {
        _player.EventsForFrame(frame - _before, screen, out);
    }
    /// The window's focus from the world's frame `frame` on, when the run changes it by then.
    std::optional<bool> FocusBefore(std::int64_t frame) { return _player.FocusBefore(frame - _before); }

private:
    ScenarioPlayer _player;
    std::int64_t _before;
};

/// Why `run`'s header cannot describe a game of this program (a ship that is no id, a control
/// mode, keys or a screen out of range), or empty.
std::string RunHeaderFault(const RunFile& run);

/// Makes `runtime` (built on a scratch data folder, not yet started) what the run's first frame
/// found: the ship, the control mode, the keys, the screen (without drawing: the drawing's screen
/// is the window's), the clocks and the scene's seed. Then runtime.Start("endless_scene") starts
/// the game. Throws std::runtime_error for a ship the assets do not have.
void PrepareReplay(GameRuntime& runtime, const RunFile& run);

/// The id of this program's build: a hash of its version, its code (ZO_CODE_HASH) and every file
/// of the game's data in `assetsDir`, as 16 hexadecimal digits. Runs name it; a run of another
/// build cannot be checked by this one.
std::string BuildId(const std::filesystem::path& assetsDir);

struct VerifyOptions {
    std::filesystem::path assetsDir;
    /// This program's BuildId (worked out from assetsDir when empty).
    std::string build;
    /// The frames a replay may run at most, however long the run says it is.
    std::int64_t maxFrames = kMaxRunFrames;
};

struct Verdict {
    enum class Kind : std::uint8_t { Accepted, Rejected, Unverifiable };
    Kind kind = Kind::Rejected;
    /// Why it is not accepted, in one line.
    std::string reason;
    /// The run's first frame at which the replay went another way.
    std::optional<std::int64_t> badFrame;
    /// What the replay earned, and in how many frames.
    RunResult replayed;
    std::int64_t frames = 0;
    double seconds = 0.0;  ///< the replay's own time on this machine
};

/// "accepted", "rejected" or "unverifiable".
std::string_view VerdictName(Verdict::Kind kind);

/// Replays `run` and compares. Never throws: a run that cannot be replayed is rejected (a build
/// that is not this one's: unverifiable).
Verdict VerifyRun(const RunFile& run, const VerifyOptions& options);

/// The verdict as one line of JSON: {"verdict":..,"reason":..,"bad_frame":..,"score":..,...}.
std::string VerdictJson(const Verdict& verdict, const RunFile* run);

}  // namespace zo

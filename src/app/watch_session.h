#pragma once
/// Watching a run inside the running game: the run's game is built beside the player's, on records
/// of its own in a scratch folder, signed out, drawn offscreen on the play field it was played on,
/// and plays the run's input at ×1, ×2 or ×4. The player's game stands still meanwhile (its world
/// is not stepped) and its game manager is set aside, so nothing of the watched game reaches the
/// player's progress, coins, achievements or scores; ending the session puts everything back as it
/// was. The run is held in memory: nothing is read or written beyond the scratch folder, and there
/// are no threads, so it works the same in the browser.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_file.h"
#include "platform/core/math.h"

struct SDL_Surface;

namespace zo {

class ClipLibrary;
class Draw2D;
class GameRuntime;
class TextRenderer;
class RenderSystem;
class RunInput;
class ScratchFolder;
struct GameManagerAside;

struct WatchOptions {
    /// The game's data; must be the build the run names.
    std::string assetsDir;
    /// This program's BuildId (worked out from assetsDir when empty).
    std::string build;
    /// Draw the watched game (offscreen, at the run's play field); without it nothing is drawn.
    bool draw = true;
    /// The folder of the font faces (empty: the default search).
    std::string fontDir;
    /// The player's game's clips, shared (empty: synthesised anew, which takes a while).
    std::shared_ptr<const ClipLibrary> clips;
    /// The ads of the player's game use the network's test units.
    bool adsTestMode = false;
    /// Play the watched game's sound on a device of its own (the player's game's is paused
    /// meanwhile), at the player's volumes; without it the run plays silent.
    bool sound = false;
    float musicVolume = 0.5f;
    float fxVolume = 0.5f;
};

/// Why `run` cannot be watched by the program of `build`, in a player's words, or empty.
std::string WatchFault(const RunFile& run, const std::string& build);

/// A run's compressed bytes (as a store keeps them) read for watching: the run, or nothing with
/// the reason in a player's words in `error`.
std::optional<RunFile> ReadRunForWatching(std::string_view bytes, const std::string& build, std::string* error);

class WatchSession {
public:
    /// Builds the run's game and starts it. Nothing, with one line in `error`, for a run that
    /// cannot be watched here (see WatchFault) or whose game cannot be built.
    static std::unique_ptr<WatchSession> Open(const RunFile& run, const WatchOptions& options, std::string* error);
    ~WatchSession();
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;

    /// The buttons drawn over the watched game, under its badge.
    enum class Button : std::uint8_t { None, Speed1, Speed2, Speed4, Leave };
    /// The button at `pixel` of the run's play field (origin at its top-left corner).
    Button Press(Vec2 pixel) const;

    /// 1, 2 or 4 frames of the run per step (anything else counts as the nearest of them).
    void SetSpeed(std::int32_t speed);
    std::int32_t Speed() const { return _speed; }
    /// Plays the next frames at the speed, drawing the last of them when `draw`. Once the run is
    /// over it only draws the last picture again. Returns whether any of the run's frames played.
    bool Step(bool draw = true);
    /// Whether every frame of the run has been played.
    bool Over() const { return FramesPlayed() >= _run.frames; }
    std::int64_t FramesPlayed() const;
    const RunFile& Run() const { return _run; }
    /// What the watched game has earned so far (its counters; the in-game display shows them).
    RunResult Shown() const;
    /// The score text of the in-game display as the player sees it (empty before it exists).
    std::string ScoreText() const;
    /// The last picture drawn (ARGB8888, the run's play field); null without drawing.
    const SDL_Surface* Picture() const;
    GameRuntime& runtime() { return *_runtime; }

private:
    struct SceneInstances;
    WatchSession(const RunFile& run, const WatchOptions& options);
    /// Where each button sits on the run's play field, and what it says.
    struct Place {
        Button button;
        Rect rect;
        const char* label;
    };
    std::vector<Place> Places_() const;
    void DrawControls_(Draw2D& draw, TextRenderer* text, Rect field) const;

    RunFile _run;
    // In this order: the player's manager and scene instances go aside before the watched game is
    // built, and come back after it is gone.
    std::unique_ptr<GameManagerAside> _aside;
    std::unique_ptr<SceneInstances> _instances;
    std::unique_ptr<ScratchFolder> _scratch;
    std::unique_ptr<RunInput> _input;
    std::unique_ptr<GameRuntime> _runtime;
    std::int32_t _speed = 1;
};

/// The REPLAY badge of a watched run ("REPLAY ×2", "REPLAY ENDED" once over), centred below
/// the in-game display's top panels, over everything else drawn by `render`.
void AddWatchBadge(RenderSystem& render, std::function<std::string()> label);

}  // namespace zo

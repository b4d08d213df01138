#pragma once
/// Scenario files: timed input for headless runs (and what --record writes).
///
/// One event per line, `<when> <event>`; blank lines and lines starting with '#' are skipped.
/// See docs/scenario.md for the whole format. In short:
///
///     screen 540 960                      positions below are pixels of a 540 x 960 play field
///     at 1.5s key down Left               at a time since the start (seconds; "s" optional) ...
///     frame 120 touch 0 began 270 800     ... or at a frame number
///     frame 125 touch 0 moved 300 780
///     frame 130 touch 0 ended 300 780
///     frame 140 axis Horizontal -0.5      a device axis (as a gamepad would set it) until changed
///     frame 150 click pause_button        click the active interface object of that name
///     at 10s screenshot hud               write the picture after that frame is drawn
///     frame 160 focus lost                the window loses its focus (the game pauses), or gains it
///     at 12s quit                         stop after that frame
///
/// A time t stands for frame ceil(t * 60): the first frame by whose end the run has lasted t
/// seconds of real time (the game clock stands still while the game is paused; this does not).
/// Events come in time order; events of frame 0 happen in the first frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input_event.h"
#include "platform/input/input_system.h"

namespace zo {

/// One timed line of a scenario.
struct ScenarioEvent {
    enum class Kind : std::uint8_t { Input, Screenshot, Quit, Focus };
    Kind kind = Kind::Input;
    std::int64_t frame = 0;
    std::int32_t line = 0;  ///< line number in the file, from 1
    InputEvent input;       ///< Kind::Input
    std::string name;       ///< Kind::Screenshot: the picture's name (file name without ".png")
    bool hasFocus = true;   ///< Kind::Focus: the window's focus from this frame on
    /// The play-field size the touch position is given in ("screen" line), or 0 x 0 for "the
    /// screen of the run that plays it".
    Vec2 screen{};
};

struct Scenario {
    std::vector<ScenarioEvent> events;  ///< in time order
};

/// Parses a scenario's text. On the first bad line returns nothing and sets `error` to one line:
/// "<fileName>:<line>: <what is wrong>".
std::optional<Scenario> ParseScenario(std::string_view text, std::string_view fileName, std::string* error);
/// The most a scenario file may hold (a recording of a long game is far below it).
inline constexpr std::size_t kMaxScenarioFileBytes = std::size_t{16} << 20;
/// Reads and parses a scenario file. A folder, a file that cannot be read or one larger than
/// kMaxScenarioFileBytes gives one line "the scenario file <path>: <why>".
std::optional<Scenario> LoadScenario(const std::string& path, std::string* error);

/// The frame a scenario time stands for: ceil(seconds * 60), with a little tolerance for times
/// written in decimals (1.5s is frame 90).
std::int64_t FrameOfTime(double seconds);

/// Plays a scenario into the input facility: input events go in during the input phase of their
/// frame; screenshots and the quit are done by the runner after the frame, through AfterFrame.
class ScenarioPlayer : public InputSource {
public:
    explicit ScenarioPlayer(Scenario scenario) : _scenario(std::move(scenario)) {}

    /// Appends the input events of frames up to `frame` not yet played, with their positions
    /// scaled from the scenario's screen to `screen`.
    void EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) override;

    struct Actions {
        std::function<void(const std::string& name)> screenshot;
        std::function<void()> quit;
    };
    /// Call after World::Step of `frame`: runs the screenshots and the quit due by then, in order.
    void AfterFrame(std::int64_t frame, const Actions& actions);
    /// Whether a screenshot falls due after `frame`, so that the runner can ask the renderer to
    /// keep that frame's picture before drawing it.
    bool ScreenshotDue(std::int64_t frame) const;
    /// The window's focus as the scenario has it from `frame` on, when it changes at or before that
    /// frame (the last such change not yet given); call before World::Step of `frame`.
    std::optional<bool> FocusBefore(std::int64_t frame);
    /// Whether every event has been played.
    bool Done() const { return _nextInput >= _scenario.events.size() && _nextAction >= _scenario.events.size(); }

private:
    Scenario _scenario;
    std::size_t _nextInput = 0;
    std::size_t _nextAction = 0;
    std::size_t _nextFocus = 0;
};

}  // namespace zo

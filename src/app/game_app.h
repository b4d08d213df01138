#pragma once
/// The program: the game runtime with the run's options, and one frame of the run around it
/// (window events, screenshots, the scenario's end, the run's figures). The loop that drives the
/// frames and paces them is the platform's (app/frame_loop.h).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/options.h"

namespace zo {

/// A bad line in a scenario file, or an option the run cannot use (a safe area that leaves too
/// little of the screen): the program exits with 2. A file that cannot be read exits with 1.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    /// Builds the first scene (--scene, else the first of the splash, main and endless scenes).
    /// Throws std::runtime_error when there is none.
    void Start();
    /// One frame of the run: the window's events, the game's frame, the screenshots and the
    /// scenario's actions. False, with nothing run, once the run is over: the window closed, the
    /// frame or time limit reached, the scenario or the player quit, or the --until-scene scene
    /// asked for. Paces nothing: the caller's loop (app/frame_loop.h) does. With `draw` false the
    /// frame is stepped and not drawn (unless a screenshot needs its picture): a loop that owes
    /// several frames draws only the last.
    bool Frame(bool draw = true);
    /// Whether the run has no window (--headless).
    bool IsHeadless() const;
    /// The window's edges that the device covers (a phone's notch, rounded corners and gesture
    /// bar), in window pixels: the play field's safe area keeps out of them.
    void SetWindowSafeArea(float left, float top, float right, float bottom);
    /// The frames run so far.
    std::int64_t FramesRun() const;
    /// The game clock's pace: 0 while the game is paused (or over), 1 while it plays.
    float TimeScale() const;
    /// Between frames where there are no threads: makes a step of the music ahead of need (at
    /// most one short piece). With `spareTime` false (the frame used its time) only a piece due
    /// now is made. Whether any work was done; nothing is due where the music has threads.
    bool MakeSoundAhead(bool spareTime);
    /// Frames of silence the music has played in place of pieces not made in time.
    std::int64_t SoundGapFrames() const;
    /// After the last frame: writes the run's figures and recording. The process exit code.
    int Finish();

private:
    /// One frame of watching a run: as many of its frames as the speed asks, the last drawn.
    bool WatchFrame_();
    /// One frame of a run watched from the menu (started first when one was asked for): its
    /// frames at the chosen speed, the last presented in the window; the player's game stands
    /// still until it is left.
    bool SessionFrame_(bool draw);
    /// Shows the watched run's last picture on the window's play field (and writes it as
    /// `screenshot`.png when named).
    void PresentSession_(const std::string& screenshot);
    /// Ends the run watched from the menu, if any: the player's game goes on as it was.
    void EndSession_();

    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace zo

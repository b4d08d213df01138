#pragma once
/// The program: the game runtime with the run's options, and the frame loop around it (window
/// events, frame pacing, screenshots, the scenario's end, the run's figures).
#include <memory>
#include <stdexcept>
#include <string>

#include "app/options.h"

namespace zo {

/// A scenario file that cannot be read or has a bad line (the program exits with 2).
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

    /// Runs until the window closes, the frame or time limit is reached, the scenario quits or the
    /// --until-scene scene is asked for. Returns the process exit code.
    int Run();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace zo

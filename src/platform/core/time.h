#pragma once
/// The engine's clocks. Every frame steps a fixed 1/60 s of real time; the game clock advances by
/// that times the time scale.
#include <cstdint>

namespace zo {

struct TimeState {
    /// Multiplies the frame time; 0 freezes everything that runs in game time.
    float timeScale = 1.0f;
    /// Game clock: scaled seconds since start.
    double time = 0.0;
    /// Unscaled seconds since start.
    double realtimeSinceStartup = 0.0;
    /// Scaled seconds since the previous frame.
    float deltaTime = 0.0f;
    /// Unscaled seconds since the previous frame ("real time" for tweens and dialogs).
    float unscaledDeltaTime = 0.0f;
    std::int64_t frameCount = 0;
    /// Frame-rate cap asked for by the game (-1: none). The frame loop never runs faster than 60.
    std::int32_t targetFrameRate = -1;
};

/// Seconds of one frame: every run steps the game by this much.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

}  // namespace zo

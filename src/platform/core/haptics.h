#pragma once
/// The device's vibration. The program installs what actually vibrates (a gamepad's rumble, a
/// phone's motor); without one a vibration is only counted. Main thread only.
#include <cstdint>
#include <functional>

namespace zo {

class Haptics {
public:
    /// Vibrates the device once, briefly.
    static void Vibrate();
    /// Vibrations asked for since the program started (tests read the difference).
    static std::int64_t VibrationCount();
    /// Installs what vibrates; an empty function removes it.
    static void SetVibrator(std::function<void()> vibrate);
};

}  // namespace zo

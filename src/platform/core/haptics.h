#pragma once
/// The device's vibration, one per world (World::haptics()). The input system installs what
/// actually vibrates (a gamepad's rumble; a phone's motor on a phone); without it a vibration is
/// only counted. Main thread only.
#include <cstdint>
#include <functional>
#include <utility>

namespace zo {

class Haptics {
public:
    /// Vibrates the device once, briefly.
    void Vibrate();
    /// Vibrations asked for in this world (tests read the difference).
    std::int64_t VibrationCount() const { return _count; }
    /// Installs what vibrates; an empty function removes it.
    void SetVibrator(std::function<void()> vibrate) { _vibrate = std::move(vibrate); }

private:
    std::int64_t _count = 0;  // 64 bits: no game asks for 2^63 vibrations
    std::function<void()> _vibrate;
};

}  // namespace zo

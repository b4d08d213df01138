#pragma once
/// The state a run ends in, as text that two runs can be compared by byte for byte: the scene,
/// the frame, the game's counters and every active object with its exact position and rotation.
/// Replays on other machines (another CPU, another compiler) are checked against it.
///
///     scene endless_scene
///     frame 5400
///     game score 1250 wave 4 coins 37 kills 25 over False
///     object canvas/score_text 0x0p+0 0x0p+0 0x0p+0 0x0p+0
///     ...
///
/// Numbers are written in hexadecimal floating point, so every bit of them is compared.
#include <string>

namespace zo {

class World;

/// The final state of `world` as text.
std::string DescribeFinalState(const World& world);

/// Writes DescribeFinalState to `path`; false with `error` set when the file cannot be written.
bool WriteFinalState(const World& world, const std::string& path, std::string* error);

}  // namespace zo

#pragma once
namespace zo {
/// Registers the sound and effects component types of the game for scene data.
void RegisterGameAudioComponents();
}  // namespace zo

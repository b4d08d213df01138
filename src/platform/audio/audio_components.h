#pragma once
namespace zo {
/// Registers the sound component types (AudioSource) for scene data.
void RegisterAudioComponents();
}  // namespace zo

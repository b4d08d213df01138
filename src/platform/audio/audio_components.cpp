/*
 * Hands AudioSource to the component registry when its one function is called.
 */
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_source.h"
#include "platform/core/component_registry.h"

namespace zo {

void RegisterAudioComponents() { RegisterComponent<AudioSource>(); }

}  // namespace zo

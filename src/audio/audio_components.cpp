/*
 * Enters the particle, sound and screen shake components in the component registry, with one call
 * for each type.
 */
#include "audio/audio_components.h"

#include "audio/particles_controller.h"
#include "audio/screen_shake.h"
#include "audio/sound_manager.h"
#include "platform/core/component_registry.h"

namespace zo {
void RegisterGameAudioComponents() {
    RegisterComponent<ParticlesController>();
    RegisterComponent<SoundManager>();
    RegisterComponent<ScreenShake>();
}
}  // namespace zo

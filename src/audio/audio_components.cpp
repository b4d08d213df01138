#include "audio/audio_components.h"

#include "audio/particles_controller.h"
#include "audio/screen_shake.h"
#include "audio/sound_manager.h"
#include "platform/core/scene_data.h"

namespace zo {
void RegisterAudioComponents() {
    RegisterComponent<ParticlesController>();
    RegisterComponent<SoundManager>();
    RegisterComponent<ScreenShake>();
}
}  // namespace zo

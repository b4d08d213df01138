#include "audio/audio_components.h"

#include "audio/particles_controller.h"
#include "platform/core/scene_data.h"

namespace zo {
void RegisterAudioComponents() {
    RegisterComponent<ParticlesController>();
}
}  // namespace zo

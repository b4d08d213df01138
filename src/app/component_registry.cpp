#include "app/component_registry.h"

#include "audio/audio_components.h"
#include "combat/combat_components.h"
#include "gameplay/gameplay_components.h"
#include "input/input_components.h"
#include "platform/audio/audio_source.h"
#include "platform/core/core_components.h"
#include "platform/core/scene_data.h"
#include "platform/input/input_components.h"
#include "platform/physics/physics_system.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/widget_components.h"
#include "ui/screen_components.h"
#include "ui/ui_components.h"

namespace zo {

void RegisterAllComponents() {
    RegisterCoreComponents();
    RegisterPhysicsComponents();
    RegisterComponent<SpriteRenderer>();
    RegisterComponent<ParticleSystem>();
    RegisterComponent<AudioSource>();
    RegisterWidgetComponents();
    RegisterInputComponents();
    RegisterGameplayComponents();
    RegisterCombatComponents();
    RegisterInputControllerComponents();
    RegisterUiComponents();
    RegisterScreenComponents();
    RegisterAudioComponents();
}

}  // namespace zo

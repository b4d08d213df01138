/*
 * Gathers the registration functions of the component folders into one call, which GameRuntime's
 * constructor makes before it builds the world; a new folder needs its include and its call here.
 */
#include "app/component_registry.h"

#include "ads/ads_components.h"
#include "audio/audio_components.h"
#include "combat/combat_components.h"
#include "gameplay/gameplay_components.h"
#include "input/input_components.h"
#include "platform/audio/audio_components.h"
#include "platform/core/core_components.h"
#include "platform/input/input_components.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/widgets/widget_components.h"
#include "ui/ui_components.h"

namespace zo {

void RegisterAllComponents() {
    // The engine's folders, then the game's.
    RegisterCoreComponents();
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterWidgetComponents();
    RegisterInputComponents();
    RegisterGameplayComponents();
    RegisterCombatComponents();
    // "Game" in this name and in the audio one below keeps them distinct from the engine's
    // functions in the same namespace.
    RegisterGameInputComponents();
    RegisterUiComponents();
    RegisterGameAudioComponents();
    RegisterAdsComponents();
}

}  // namespace zo

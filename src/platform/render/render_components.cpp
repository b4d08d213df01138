/*
 * Registers both drawing components in one call, so callers need not include either component's
 * header.
 */
#include "platform/render/render_components.h"

#include "platform/core/component_registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace zo {

void RegisterRenderComponents() {
    RegisterComponent<SpriteRenderer>();
    RegisterComponent<ParticleSystem>();
}

}  // namespace zo

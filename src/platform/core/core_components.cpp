#include "platform/core/core_components.h"

#include "platform/core/animation.h"
#include "platform/core/camera.h"
#include "platform/core/rigidbody.h"
#include "platform/core/scene_data.h"

namespace zo {
void RegisterCoreComponents() {
    RegisterComponent<Camera>();
    RegisterComponent<Animation>();
    RegisterComponent<Rigidbody2D>();
}
}  // namespace zo

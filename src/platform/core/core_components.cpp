#include "platform/core/core_components.h"

#include "platform/core/animation.h"
#include "platform/core/camera.h"
#include "platform/core/scene_data.h"

namespace zo {
void RegisterCoreComponents() {
    RegisterComponent<Camera>();
    RegisterComponent<Animation>();
}
}  // namespace zo

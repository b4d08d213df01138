/*
 * On creation, asks the world to keep this object across scene loads.
 */
#include "ui/dont_destroy_on_load.h"

#include "platform/core/world.h"

namespace zo {

void DontDestroyOnLoad::Awake() { world().DontDestroyOnLoad(gameObject()); }

}  // namespace zo

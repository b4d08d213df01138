/*
 * Turns the left-view callback straight into a destroy request, keeping no state.
 */
#include "combat/destroy_on_invisible.h"

#include "platform/core/world.h"

namespace zo {

void DestroyOnInvisible::OnBecameInvisible() { world().Destroy(gameObject()); }

}  // namespace zo

#include "platform/widgets/click_object.h"

#include "platform/core/world.h"
#include "platform/widgets/raycast.h"
#include "platform/widgets/selectable.h"

namespace zo {

bool ClickObject(World& world, std::string_view name, std::string* error) {
    GameObject* object = world.Find(name);
    if (!object) {
        if (error) *error = "no active object named '" + std::string(name) + "'";
        return false;
    }
    Selectable* widget = PointerHandlerFor(object);
    if (!widget) {
        if (error) *error = "'" + std::string(name) + "' has no button or toggle";
        return false;
    }
    return widget->ScriptedClick(error);
}

}  // namespace zo

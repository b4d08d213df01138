/*
 * Resolves a name to an object, the object to the widget that would handle a pointer on it, and
 * leaves the click to that widget. Each stage that fails writes its own error line.
 */
#include "platform/widgets/click_object.h"

#include "platform/core/world.h"
#include "platform/widgets/raycast.h"
#include "platform/widgets/selectable.h"

namespace zo {

namespace {
// Built by appending: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string here.
std::string Quoted(std::string_view before, std::string_view name, std::string_view after) {
    std::string text(before);
    text.append(name).append(after);
    return text;
}
}  // namespace

bool ClickObject(World& world, std::string_view name, std::string* error) {
    GameObject* object = world.Find(name);
    if (!object) {
        if (error) *error = Quoted("no active object named '", name, "'");
        return false;
    }
    Selectable* widget = PointerHandlerFor(object);
    if (!widget) {
        if (error) *error = Quoted("'", name, "' has no button or toggle");
        return false;
    }
    // The widget may still refuse, in which case it fills in `error` itself.
    return widget->ScriptedClick(error);
}

}  // namespace zo

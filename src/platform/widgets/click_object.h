#pragma once
/// Clicks on interface objects by name, for scripted runs ("click pause_button" in a scenario).
#include <string>
#include <string_view>

namespace zo {

class World;

/// Clicks the active object called `name`: runs its button, flips its toggle (the widget on the
/// object or the nearest one above it). False, with `error` set to one line, when there is no
/// such active object, it has no button or toggle, or that widget is not interactable.
bool ClickObject(World& world, std::string_view name, std::string* error);

}  // namespace zo

#pragma once
namespace zo {
/// Registers the component types of the screens for scene data: scene loading, the splash, the
/// main screen with the ship selector, the options, and the desktop's shortcuts.
void RegisterScreenComponents();
}  // namespace zo

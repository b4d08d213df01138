#pragma once
namespace zo {
/// Registers the interface component types of the game for scene data: the screens (scene
/// loading, splash, main screen, ship selector, options, shortcuts), the in-game panel and the
/// dialogs.
void RegisterUiComponents();
}  // namespace zo

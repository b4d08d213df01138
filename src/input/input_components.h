#pragma once
namespace zo {
/// Registers the player-input component types (InputController) for scene data.
void RegisterInputControllerComponents();
}  // namespace zo

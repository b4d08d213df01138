#pragma once
namespace zo {
/// Registers the player-input component types (InputController) for scene data.
void RegisterGameInputComponents();
}  // namespace zo

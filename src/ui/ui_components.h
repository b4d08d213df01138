#pragma once
namespace zo {
/// Registers the interface component types of the game for scene data.
void RegisterUiComponents();
}  // namespace zo

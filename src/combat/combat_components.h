#pragma once
namespace zo {
/// Registers the combat component types (ships, guns, projectiles, shield, movers) for scene data.
void RegisterCombatComponents();
}  // namespace zo

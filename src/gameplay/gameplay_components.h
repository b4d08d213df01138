#pragma once
namespace zo {
/// Registers the gameplay component types (game controller, endless screen, spawner, pickups)
/// for scene data.
void RegisterGameplayComponents();
}  // namespace zo

#pragma once
namespace zo {
/// Registers every component type that scene data may name: the engine's and the game's. The
/// program calls it once at start-up; the content check uses the same list.
void RegisterAllComponents();
}  // namespace zo

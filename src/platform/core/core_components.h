#pragma once
namespace zo {
/// Registers the engine's own component types (Camera, Animation, ...) for scene data.
void RegisterCoreComponents();
}  // namespace zo

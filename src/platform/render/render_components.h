#pragma once
namespace zo {
/// Registers the drawing component types (SpriteRenderer, ParticleSystem) for scene data.
void RegisterRenderComponents();
}  // namespace zo

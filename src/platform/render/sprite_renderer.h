#pragma once
/// Draws a vector sprite (assets/sprites/<name>.json) at its object's transform, tinted by `color`.
#include <memory>

#include "platform/core/asset.h"
#include "platform/core/renderer.h"
#include "platform/render/sprite_shape.h"

namespace zo {

/// The asset kind of sprites, so that scene data can name them.
const AssetTypeInfo& SpriteAssetType();

class SpriteRenderer : public Renderer {
    ZO_COMPONENT(SpriteRenderer, Renderer)
public:
    std::shared_ptr<const SpriteShape> sprite;
    /// Multiplies every colour of the sprite.
    Color color = Color::White();
    /// How much the sprite lights up (0..1): its colours are added over it once more. Set by code
    /// (a hit flash), not authored.
    float light = 0.0f;
    void Reflect(FieldVisitor& v) override;
    void Draw(Draw2D& draw, const ViewTransform& view) const override;
    std::optional<Rect> WorldBounds() const override;
};

}  // namespace zo

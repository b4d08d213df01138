/*
 * Draws a sprite at its object's world transform, with an optional second pass of light, and
 * reports the world box that the sprite covers. The asset type defined here is what reflection
 * uses to let scene data name a sprite.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace zo {

const AssetTypeInfo& SpriteAssetType() {
    // Built on the first call and then shared, so every caller gets the same reference.
    static const AssetTypeInfo info = MakeAssetTypeInfo<SpriteShape>(
        "Sprite", "sprites",
        [](World& world, std::string_view name, std::string& error) -> std::shared_ptr<const void> {
            auto shape =
                SpriteShape::Load(world.settings().assetsDir + "/sprites/" + std::string(name) + ".json", &error);
            if (!shape) return nullptr;
            return std::make_shared<const SpriteShape>(std::move(*shape));
        });
    return info;
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    // `light` is left out on purpose: it is runtime state that code sets.
    v.AssetField("sprite", &sprite, SpriteAssetType());
    v.Field("color", color);
}

void SpriteRenderer::Draw(Draw2D& draw, const ViewTransform& view) const {
    if (!sprite) return;
    const GameObject& o = gameObject();
    const Vec3 p = o.position();
    const Vec3 s = o.lossyScale();
    sprite->Draw(draw, view, {p.x, p.y}, o.rotation(), {s.x, s.y}, color);
    // Comes after the normal pass because the light is added over the pixels already drawn.
    if (light > 0.0f) sprite->DrawLight(draw, view, {p.x, p.y}, o.rotation(), {s.x, s.y}, light);
}

std::optional<Rect> SpriteRenderer::WorldBounds() const {
    if (!sprite) return std::nullopt;
    // The transform is read once (each read walks the parents), then the box's corners placed.
    const GameObject& o = gameObject();
    const Vec3 p = o.position();
    const Vec3 s = o.lossyScale();
    const float rotation = o.rotation();
    const Rect b = sprite->Bounds();
    const Vec2 corners[4] = {{b.x, b.y}, {b.x + b.width, b.y}, {b.x, b.y + b.height}, {b.x + b.width, b.y + b.height}};
    // The box starts inside out, so the first corner sets both ends. Taking min and max also
    // covers negative scales, which swap corners, and turns: a centred 2 by 1 box turned 90
    // degrees becomes 1 by 2.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vec2& c : corners) {
        const Vec2 w =
            Vec2{p.x, p.y} + (rotation == 0.0f ? Vec2{c.x * s.x, c.y * s.y} : Rotate({c.x * s.x, c.y * s.y}, rotation));
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace zo

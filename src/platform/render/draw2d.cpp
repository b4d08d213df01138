/*
 * Gathers triangles into one pending batch and sends it on when the texture, blend mode, clip or
 * target changes, or when it grows too large. Begin opens or continues a batch and decides whether
 * it can take the direct path; Flush sends it there or to SDL and resets the batch state. Whatever
 * changes the state a batch is drawn under, or reads the target back, has to flush first, or
 * earlier shapes would be drawn under the new state or be missing from the copy.
 */
#include "platform/render/draw2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/draw2d_detail.h"
#include "platform/render/sprite_cache.h"

// Draw2D's batcher: primitives that share a texture and a blend mode are gathered here and sent
// to SDL (or to the direct software path, draw2d_direct.cpp) in one go.
namespace zo {
namespace {

// Upper bound of one batch, so a huge frame goes to SDL in pieces of bounded size.
constexpr std::size_t kMaxBatchVertices = 1u << 16;

}  // namespace

using draw2d_detail::CanDrawDirectly;

// The target is set first because CreateTexture chooses the texture access from _direct.
Draw2D::Draw2D(SDL_Renderer* renderer, bool cacheSprites, SDL_Surface* target) : _renderer(renderer) {
    SetTarget(target);
    if (cacheSprites) _sprites = std::make_unique<SpriteCache>(_renderer);
    _vertices.reserve(4096);
    _indices.reserve(8192);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _drawable = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    CreateDotAtlas();
}

void Draw2D::SetTarget(SDL_Surface* target) {
    // The pixel pointer, pitch and size are compared as well as the surface, so a surface whose
    // memory or size changed counts as a new offer.
    const OfferedTarget offered =
        target ? OfferedTarget{target, target->pixels, target->pitch, target->w, target->h} : OfferedTarget{};
    if (offered == _offered && (target || !_direct)) return;
    // Sends the pending batch while the old target and path are still in force.
    Flush();
    _offered = offered;
    _direct = CanDrawDirectly(_renderer, target);
    _target = _direct ? target : nullptr;
    // Only the direct path's clip is reset here. SDL's clip and _drawable stay as they were until
    // the next SetClip, which Display::BeginFrame calls after this.
    if (_direct) _clipPixels = {0, 0, target->w, target->h};
}

// The caller owns the result, which is null on failure. A pitch of 0 or less means tightly packed
// rows, so 16 pixels take 64 bytes.
SDL_Texture* Draw2D::CreateTexture(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                   std::int32_t pitch) {
    // Streaming textures of the software renderer are plain surfaces that lock without a copy:
    // the direct copies read them there.
    const int access = _direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (texture && SDL_UpdateTexture(texture, nullptr, argb, pitch > 0 ? pitch : width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

// The textures are destroyed through the renderer, so it must outlive this object.
Draw2D::~Draw2D() {
    _sprites.reset();
    for (auto& [key, r] : _ramps)
        if (r.ramp.texture) SDL_DestroyTexture(r.ramp.texture);
    if (_dots) SDL_DestroyTexture(_dots);
}

void Draw2D::NewFrame() {
    if (_sprites) _sprites->NewFrame();
    ++_frame;
    DropIdleRamps();
    DropIdlePrepared();
}

// Additive wins over `opaque`, since even a solid colour must be added to what is below. Otherwise
// an opaque shape skips blending, which would give the same pixels.
SDL_BlendMode Draw2D::SolidMode(BlendMode blend, bool opaque) const {
    if (blend == BlendMode::Additive) return SDL_BLENDMODE_ADD;
    return opaque || blend == BlendMode::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Returns the index the caller's first new vertex will have, to be added to its own indices. With
// 65,000 vertices waiting, a request for 600 would pass 65,536, so the batch is flushed and 0 is
// returned. A single request above the limit is still accepted, in a batch of its own.
std::int32_t Draw2D::Begin(SDL_Texture* texture, SDL_BlendMode mode, std::size_t vertexCount) {
    if (texture != _batchTexture || mode != _batchMode || _vertices.size() + vertexCount > kMaxBatchVertices) {
        Flush();
        _batchTexture = texture;
        _batchMode = mode;
        _batchDirect = false;
        if (_direct && !texture) {
            _batchDirect = mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD || mode == SDL_BLENDMODE_NONE;
        } else if (_direct) {
            // A texture qualifies only as ARGB8888, streaming and unfiltered; any other, or a
            // failed query, leaves the batch to SDL. This is checked once, when the batch starts.
            Uint32 format = 0;
            int access = 0;
            SDL_ScaleMode scale = SDL_ScaleModeNearest;
            _batchDirect = SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) == 0 &&
                           format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING &&
                           SDL_GetTextureScaleMode(texture, &scale) == 0 && scale == SDL_ScaleModeNearest;
        }
    }
    return static_cast<std::int32_t>(_vertices.size());
}

void Draw2D::Flush() {
    if (!_indices.empty() && _batchDirect) {
        if (_batchTexture)
            FlushDirect();
        else
            FlushDirectShapes();
    } else if (!_indices.empty()) {
        // SDL takes the blend mode from the texture when there is one and from the renderer's draw
        // state otherwise.
        if (_batchTexture)
            SDL_SetTextureBlendMode(_batchTexture, _batchMode);
        else
            SDL_SetRenderDrawBlendMode(_renderer, _batchMode);
        SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size()));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    }
    _vertices.clear();
    _indices.clear();
    _batchTexture = nullptr;
    // No real batch uses the invalid mode, so the next Begin starts afresh even for untextured
    // shapes, whose null texture would match.
    _batchMode = SDL_BLENDMODE_INVALID;
    _batchDirect = false;
}

// Takes over `reuse`: it may be destroyed here, so the caller must go on with the returned pointer
// only. An empty region gives it back untouched, and a failed read destroys it and returns null.
SDL_Texture* Draw2D::CopyToTexture(Rect region, SDL_Texture* reuse) {
    Flush();
    const SDL_Rect r{static_cast<int>(std::lround(region.x)), static_cast<int>(std::lround(region.y)),
                     static_cast<int>(std::lround(region.width)), static_cast<int>(std::lround(region.height))};
    if (r.w <= 0 || r.h <= 0) return reuse;
    int width = 0, height = 0;
    // Sizes are compared after rounding, so a region 100.4 wide still fits a texture of 100.
    if (reuse && (SDL_QueryTexture(reuse, nullptr, nullptr, &width, &height) != 0 || width != r.w || height != r.h)) {
        SDL_DestroyTexture(reuse);
        reuse = nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), r.w * 4) != 0) {
        if (reuse) SDL_DestroyTexture(reuse);
        return nullptr;
    }
    // What is on screen is opaque, whatever alpha the blending left in the target.
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    if (reuse) {
        SDL_UpdateTexture(reuse, nullptr, pixels.data(), r.w * 4);
        return reuse;
    }
    reuse = CreateTexture(r.w, r.h, pixels.data());
    if (reuse) SDL_SetTextureBlendMode(reuse, SDL_BLENDMODE_BLEND);
    return reuse;
}

void Draw2D::SetClip(std::optional<Rect> clip) {
    // Shapes already gathered belong to the old clip.
    Flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (clip) {
        const SDL_Rect r{static_cast<int>(std::lround(clip->x)), static_cast<int>(std::lround(clip->y)),
                         static_cast<int>(std::lround(clip->width)), static_cast<int>(std::lround(clip->height))};
        SDL_RenderSetClipRect(_renderer, &r);
        // _drawable keeps the exact rectangle, while SDL and the direct path clip to the rounded
        // one.
        _drawable = *clip;
        // Cut to the surface because the direct path writes into its memory: a clip from -10 to 90
        // on a target 80 wide becomes 0 to 80.
        if (_target) _clipPixels = PixelRect{r.x, r.y, r.w, r.h}.Intersect({0, 0, _target->w, _target->h});
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
        _drawable = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
        if (_target) _clipPixels = {0, 0, _target->w, _target->h};
    }
}

}  // namespace zo

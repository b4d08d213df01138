#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/draw2d.h"
#include "platform/render/draw2d_detail.h"

// Draw2D's direct software path: what the software renderer would make of a batch, written
// straight into its target's pixels with the arithmetic of SDL's x86-64 build (software_blit.h),
// the same on every CPU.
namespace zo {

namespace {

// SDL's nearest-texel stretch of a copy that replaces the pixels (no blending, no tint): `from`
// stretched over `to`, which lies inside the target, each row and column sampled from the 16.16
// position half a step in, as SDL_SoftStretch does.
void CopyStretched(const PixelTarget& dst, PixelRect to, const std::uint32_t* src, std::int32_t srcPitch,
                   PixelRect from) {
    const auto incY = static_cast<std::uint32_t>((from.h << 16) / to.h);
    const auto incX = static_cast<std::uint32_t>((from.w << 16) / to.w);
    std::uint32_t posY = incY / 2u;
    for (std::int32_t j = 0; j < to.h; ++j, posY += incY) {
        const std::uint32_t* srcRow =
            src + static_cast<std::ptrdiff_t>(from.y + static_cast<std::int32_t>(posY >> 16)) * srcPitch + from.x;
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(to.y + j) * dst.pitch + to.x;
        if (incX == 1u << 16) {
            std::memcpy(row, srcRow, static_cast<std::size_t>(to.w) * sizeof(std::uint32_t));
            continue;
        }
        std::uint32_t posX = incX / 2u;
        for (std::int32_t i = 0; i < to.w; ++i, posX += incX) row[i] = srcRow[posX >> 16];
    }
}

}  // namespace

using draw2d_detail::Argb;
using draw2d_detail::kQuadIndices;

bool draw2d_detail::CanDrawDirectly(SDL_Renderer* renderer, SDL_Surface* target) {
    if (!target ||
        (target->format->format != SDL_PIXELFORMAT_ARGB8888 && target->format->format != SDL_PIXELFORMAT_RGB888) ||
        SDL_MUSTLOCK(target) || target->pitch % 4 != 0)
        return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 2, 2);
    if (!probe) return false;
    const std::uint32_t pattern[4] = {0x80FF0000u, 0x0000FF00u, 0xFF0000FFu, 0x12345678u};
    bool same = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_UpdateTexture(probe, nullptr, pattern, 8) == 0 && SDL_LockTexture(probe, nullptr, &pixels, &pitch) == 0) {
        const auto* p = static_cast<const std::uint8_t*>(pixels);
        same = pitch >= 8 && std::memcmp(p, pattern, 8) == 0 && std::memcmp(p + pitch, pattern + 2, 8) == 0;
        SDL_UnlockTexture(probe);
    }
    SDL_DestroyTexture(probe);
    return same;
}

namespace {

// SDL lays an unscaled copy down with its fast loops (for alpha blending, its vector code on
// x86-64) and a stretched one with its generic nearest-texel loop; the rounding differs.
//
// How SDL cuts a stretched copy of `from` over `to` to the clip rectangle: the sides past it cut
// from both in doubles, each side then rounded to a whole pixel and the two cut to the texture
// and to the clip rectangle again. False when nothing is left to draw.
bool ClipStretched(PixelRect clip, std::int32_t textureWidth, std::int32_t textureHeight, PixelRect& from,
                   PixelRect& to) {
    const double scaleX = static_cast<double>(to.w) / from.w, scaleY = static_cast<double>(to.h) / from.h;
    double sx0 = from.x, sy0 = from.y, sx1 = sx0 + from.w, sy1 = sy0 + from.h;
    double dx0 = to.x - clip.x, dy0 = to.y - clip.y;
    double dx1 = static_cast<double>(to.x) + to.w - clip.x, dy1 = static_cast<double>(to.y) + to.h - clip.y;
    if (dx0 < 0.0) {
        sx0 -= dx0 / scaleX;
        dx0 = 0.0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scaleX;
        dx1 = clip.w;
    }
    if (dy0 < 0.0) {
        sy0 -= dy0 / scaleY;
        dy0 = 0.0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scaleY;
        dy1 = clip.h;
    }
    dx0 += clip.x;
    dx1 += clip.x;
    dy0 += clip.y;
    dy1 += clip.y;
    auto whole = [](double v) { return static_cast<std::int32_t>(std::round(v)); };
    const PixelRect source{whole(sx0), whole(sy0), whole(sx1 - sx0), whole(sy1 - sy0)};
    const PixelRect target{whole(dx0), whole(dy0), whole(dx1 - dx0), whole(dy1 - dy0)};
    auto cut = [](const PixelRect& a, const PixelRect& b) {
        return a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0 ? PixelRect{a.x, a.y, 0, 0} : a.Intersect(b);
    };
    from = cut(source, {0, 0, textureWidth, textureHeight});
    to = cut(target, clip);
    return to.w > 0 && to.h > 0 && from.w > 0 && from.h > 0;
}

}  // namespace

std::optional<Draw2D::DirectCopy> Draw2D::PlanDirect(const SDL_Vertex* quad, std::int32_t textureWidth,
                                                     std::int32_t textureHeight) {
    // What the software renderer makes of the two triangles: an axis-aligned quad of one colour
    // is a copy of the source rectangle under its top-left and bottom-right corners, truncated to
    // whole pixels; the same arithmetic in the same order here. Anything else is left to SDL.
    const float x0 = quad[0].position.x, y0 = quad[0].position.y, x1 = quad[2].position.x, y1 = quad[2].position.y;
    if (!(quad[1].position.x == x1 && quad[1].position.y == y0 && quad[3].position.x == x0 &&
          quad[3].position.y == y1 && x0 < x1 && y0 < y1))
        return std::nullopt;
    const std::uint32_t tint = Argb(quad[0].color);
    if (Argb(quad[1].color) != tint || Argb(quad[2].color) != tint || Argb(quad[3].color) != tint) return std::nullopt;
    const auto tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    PixelRect from{static_cast<std::int32_t>(quad[0].tex_coord.x * tw),
                   static_cast<std::int32_t>(quad[0].tex_coord.y * th), 0, 0};
    from.w = static_cast<std::int32_t>(quad[2].tex_coord.x * tw - static_cast<float>(from.x));
    from.h = static_cast<std::int32_t>(quad[2].tex_coord.y * th - static_cast<float>(from.y));
    if (from.w <= 0 || from.h <= 0 || !PixelRect{0, 0, textureWidth, textureHeight}.Contains(from)) return std::nullopt;
    const PixelRect to{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                       static_cast<std::int32_t>(y1 - y0)};
    const bool stretched = to.w != from.w || to.h != from.h;
    const bool add = _batchMode == SDL_BLENDMODE_ADD;
    const bool blend = _batchMode == SDL_BLENDMODE_BLEND;
    if (stretched) {
        // Added and blended stretched copies are drawn here, not by SDL: its own arithmetic for
        // them differs from CPU to CPU (Debian builds it to fuse multiply-adds where the CPU has
        // them, as arm64 does). A copy narrower or lower than a pixel is SDL's.
        if (to.w <= 0 || to.h <= 0) return std::nullopt;
        // An opaque stretch inside the clip is SDL's plain nearest stretch (the sky's two pieces).
        if (_batchMode == SDL_BLENDMODE_NONE && tint == 0xFFFFFFFFu && _clipPixels.Contains(to))
            return DirectCopy{DirectCopy::Kind::CopyStretched, to, from, tint, false, false, {}, 0, 0};
        if (!add && !blend) return std::nullopt;
        const DirectCopy::Kind kind = add ? DirectCopy::Kind::Add : DirectCopy::Kind::Blend;
        const bool onScreen =
            x1 > 0.0f && x0 < static_cast<float>(_target->w) && y1 > 0.0f && y0 < static_cast<float>(_target->h);
        if (!onScreen) return DirectCopy{};  // SDL leaves it before anything
        if (to.x < 0 || to.y < 0 || to.x + to.w > _target->w || to.y + to.h > _target->h) {
            // Past the picture's edge SDL stretches into a temporary surface of its own, then
            // lays that down with the fast loops (the generic one when tinted), clipped.
            DirectCopy copy{kind, to, from, tint, tint != 0xFFFFFFFFu, true, {0, 0, to.w, to.h}, to.x, to.y};
            if (!ClipPlainCopy(_clipPixels, to.w, to.h, copy.part, copy.atX, copy.atY)) return DirectCopy{};
            return copy;
        }
        // Cut by the clip rectangle as SDL cuts it.
        PixelRect cutFrom = from, cutTo = to;
        if (!_clipPixels.Contains(to) && !ClipStretched(_clipPixels, textureWidth, textureHeight, cutFrom, cutTo))
            return DirectCopy{};
        return DirectCopy{kind, cutTo, cutFrom, tint, true, false, {}, 0, 0};
    }
    // Opaque copies replace the pixels, in every loop of SDL's alike.
    const bool copyAll = _batchMode == SDL_BLENDMODE_NONE && tint == 0xFFFFFFFFu;
    if (!add && !copyAll && !blend) return std::nullopt;
    DirectCopy copy{add       ? DirectCopy::Kind::Add
                    : copyAll ? DirectCopy::Kind::Copy
                              : DirectCopy::Kind::Blend,
                    to,
                    from,
                    tint,
                    tint != 0xFFFFFFFFu,
                    false,
                    {},
                    0,
                    0};
    if (!ClipPlainCopy(_clipPixels, textureWidth, textureHeight, copy.from, copy.to.x, copy.to.y)) return DirectCopy{};
    copy.to.w = copy.from.w;
    copy.to.h = copy.from.h;
    return copy;
}

namespace {

constexpr std::int64_t kPreparedIdleFrames = 60;       // a prepared copy not used this long goes
constexpr std::size_t kSparePreparedBytes = 1u << 20;  // memory of dropped ones kept for the next

}  // namespace

void Draw2D::KeepPixels(SDL_Texture* texture) {
    if (texture && _direct) _kept.try_emplace(texture);
}

void Draw2D::DestroyTexture(SDL_Texture* texture) {
    if (!texture) return;
    if (texture == _batchTexture) Flush();
    if (const auto it = _kept.find(texture); it != _kept.end()) {
        for (KeptTexture::Slot& slot : it->second.slots)
            if (slot.used) Retire(slot.blend);
        _kept.erase(it);
    }
    SDL_DestroyTexture(texture);
}

std::size_t Draw2D::PreparedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [texture, kept] : _kept)
        for (const KeptTexture::Slot& slot : kept.slots) bytes += slot.blend.Bytes();
    for (const PreparedBlend& spare : _sparePrepared) bytes += spare.Bytes();
    return bytes;
}

void Draw2D::Retire(PreparedBlend& prepared) {
    std::size_t spare = 0;
    for (const PreparedBlend& p : _sparePrepared) spare += p.Bytes();
    if (spare + prepared.Bytes() <= kSparePreparedBytes) _sparePrepared.push_back(std::move(prepared));
    prepared = PreparedBlend{};
}

void Draw2D::DropIdlePrepared() {
    if (_frame % 30 != 0) return;
    for (auto& [texture, kept] : _kept) {
        for (KeptTexture::Slot& slot : kept.slots) {
            if (!slot.used || _frame - slot.lastFrame <= kPreparedIdleFrames) continue;
            Retire(slot.blend);
            slot.used = false;
        }
    }
}

const PreparedBlend* Draw2D::PreparedFor(KeptTexture& kept, std::uint32_t tint, bool generic,
                                         const std::uint32_t* source, std::int32_t sourcePitch, std::int32_t width,
                                         std::int32_t height) {
    for (KeptTexture::Slot& slot : kept.slots) {
        if (slot.used && slot.blend.modulate == tint && slot.blend.generic == generic) {
            slot.lastFrame = _frame;
            return &slot.blend;
        }
    }
    if (width > 65535) return nullptr;  // the runs are kept in 16 bits
    // Only a copy drawn twice in one frame is worth preparing (bullets, a formation's ships): one
    // drawn once a frame may soon be drawn no more (a turning ship's bake, a tint that fades).
    if (!kept.hasCandidate || kept.candidateTint != tint || kept.candidateGeneric != generic ||
        kept.candidateFrame != _frame) {
        kept.hasCandidate = true;
        kept.candidateTint = tint;
        kept.candidateGeneric = generic;
        kept.candidateFrame = _frame;
        return nullptr;
    }
    kept.hasCandidate = false;
    KeptTexture::Slot* slot = &kept.slots[0];
    for (KeptTexture::Slot& s : kept.slots) {
        if (!s.used) {
            slot = &s;
            break;
        }
        if (s.lastFrame < slot->lastFrame) slot = &s;
    }
    if (!slot->used && !_sparePrepared.empty()) {
        // The spare that fits with the least room left, else the largest (it grows once).
        const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        auto best = _sparePrepared.begin();
        for (auto it = _sparePrepared.begin(); it != _sparePrepared.end(); ++it) {
            const bool fits = it->share.capacity() >= texels, bestFits = best->share.capacity() >= texels;
            if ((fits && (!bestFits || it->share.capacity() < best->share.capacity())) ||
                (!fits && !bestFits && it->share.capacity() > best->share.capacity()))
                best = it;
        }
        slot->blend = std::move(*best);
        _sparePrepared.erase(best);
    }
    PrepareBlend(slot->blend, source, sourcePitch, width, height, tint, generic);
    slot->used = true;
    slot->lastFrame = _frame;
    return &slot->blend;
}

void Draw2D::SubmitQuads(std::size_t first, std::size_t count) {
    if (count == 0) return;
    _quadIndices.clear();
    for (std::size_t q = 0; q < count; ++q)
        for (std::int32_t i : kQuadIndices) _quadIndices.push_back(static_cast<int>(4 * q) + i);
    SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data() + 4 * first, static_cast<int>(4 * count),
                       _quadIndices.data(), static_cast<int>(_quadIndices.size()));
    ++_stats.drawCalls;
}

void Draw2D::FlushDirect() {
    _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    SDL_SetTextureBlendMode(_batchTexture, _batchMode);
    int width = 0, height = 0;
    SDL_QueryTexture(_batchTexture, nullptr, nullptr, &width, &height);
    const PixelTarget target{static_cast<std::uint32_t*>(_target->pixels), _target->pitch / 4, _target->w, _target->h};
    SDL_RenderFlush(_renderer);  // what SDL holds is drawn first, in order
    const std::size_t quads = _vertices.size() / 4;
    const std::uint32_t* source = nullptr;
    std::int32_t sourcePitch = 0;
    std::size_t pendingFirst = 0, pending = 0;  // quads left to SDL, not yet sent
    KeptTexture* kept = nullptr;
    if (!_kept.empty())
        if (const auto it = _kept.find(_batchTexture); it != _kept.end()) kept = &it->second;
    for (std::size_t q = 0; q < quads; ++q) {
        const std::optional<DirectCopy> copy = PlanDirect(_vertices.data() + 4 * q, width, height);
        if (!copy) {
            if (pending == 0) pendingFirst = q;
            ++pending;
            continue;
        }
        if (pending > 0) {
            if (source) SDL_UnlockTexture(_batchTexture);
            source = nullptr;
            SubmitQuads(pendingFirst, pending);
            SDL_RenderFlush(_renderer);
            pending = 0;
        }
        if (copy->kind == DirectCopy::Kind::Nothing) continue;
        if (!source) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(_batchTexture, nullptr, &pixels, &pitch) != 0) {
                pendingFirst = q;
                pending = quads - q;
                break;
            }
            source = static_cast<const std::uint32_t*>(pixels);
            sourcePitch = pitch / 4;
        }
        const bool add = copy->kind == DirectCopy::Kind::Add;
        ++_stats.directCopies;
        if (kept && copy->kind == DirectCopy::Kind::Blend && !copy->throughTemporary && copy->to.w == copy->from.w &&
            copy->to.h == copy->from.h) {
            if (const PreparedBlend* prepared =
                    PreparedFor(*kept, copy->tint, copy->generic, source, sourcePitch, width, height)) {
                LayPrepared(target, copy->to.x, copy->to.y, *prepared, copy->from);
                continue;
            }
        }
        if (copy->throughTemporary)
            StretchedPart(target, copy->atX, copy->atY, source, sourcePitch, copy->from, copy->to.w, copy->to.h,
                          copy->part, copy->tint, add);
        else if (copy->kind == DirectCopy::Kind::CopyStretched)
            CopyStretched(target, copy->to, source, sourcePitch, copy->from);
        else if (copy->kind == DirectCopy::Kind::Copy)
            PlainCopy(target, copy->to.x, copy->to.y, source, sourcePitch, copy->from);
        else if (add && copy->tint == 0xFFFFFFFFu)
            AddStretched(target, copy->to, source, sourcePitch, copy->from);
        else if (add || copy->generic)
            ModulatedStretched(target, copy->to, source, sourcePitch, copy->from, copy->tint, add);
        else
            BlendCopy(target, copy->to.x, copy->to.y, source, sourcePitch, copy->from);
    }
    if (source) SDL_UnlockTexture(_batchTexture);
    SubmitQuads(pendingFirst, pending);
}

void Draw2D::FlushDirectShapes() {
    // The software renderer's reading of an untextured batch, step for step: consecutive
    // triangles that share an edge and make an axis-aligned rectangle of one colour are filled as
    // a rectangle (always alpha-blended), every other triangle is rasterised on its own.
    _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    SDL_RenderFlush(_renderer);  // what SDL holds is drawn first, in order
    const PixelTarget target{static_cast<std::uint32_t*>(_target->pixels), _target->pitch / 4, _target->w, _target->h};
    // The renderer fills a rectangle with alpha blending and leaves its blend mode so: the rest of
    // the batch after one is alpha-blended too.
    PixelOp op = _batchMode == SDL_BLENDMODE_ADD     ? PixelOp::Add
                 : _batchMode == SDL_BLENDMODE_BLEND ? PixelOp::Blend
                                                     : PixelOp::Replace;
    const auto argb = Argb;
    auto triangle = [&](const int(&k)[3]) {
        FixedPoint p[3];
        std::uint32_t colors[3];
        for (std::int32_t i = 0; i < 3; ++i) {
            const SDL_Vertex& v = _vertices[static_cast<std::size_t>(k[i])];
            // Corners far outside the picture are rasterised here too, in 64 bits; past 2^24 pixels
            // (or not a number) a float no longer holds whole pixels: leave such a triangle to SDL.
            if (!(std::fabs(v.position.x) < 16777216.0f && std::fabs(v.position.y) < 16777216.0f)) {
                const SDL_Vertex corners[3] = {_vertices[static_cast<std::size_t>(k[0])],
                                               _vertices[static_cast<std::size_t>(k[1])],
                                               _vertices[static_cast<std::size_t>(k[2])]};
                SDL_SetRenderDrawBlendMode(_renderer, op == PixelOp::Add     ? SDL_BLENDMODE_ADD
                                                      : op == PixelOp::Blend ? SDL_BLENDMODE_BLEND
                                                                             : SDL_BLENDMODE_NONE);
                SDL_RenderGeometry(_renderer, nullptr, corners, 3, nullptr, 0);
                SDL_RenderFlush(_renderer);
                ++_stats.drawCalls;
                return;
            }
            p[i] = {static_cast<std::int32_t>(v.position.x) * 2, static_cast<std::int32_t>(v.position.y) * 2};
            colors[i] = argb(v.color);
        }
        FillTriangle(target, _clipPixels, p, colors, op);
    };
    int prev[3] = {-1, -1, -1};
    for (std::size_t i = 0; i + 2 < _indices.size(); i += 3) {
        const int k[3] = {_indices[i], _indices[i + 1], _indices[i + 2]};
        if (prev[0] == -1) {
            std::copy(k, k + 3, prev);
            continue;
        }
        std::int32_t shared = 0;
        for (int p : prev) shared += (p == k[0] || p == k[1] || p == k[2]) ? 1 : 0;
        bool quad = shared == 2;
        int a = -1, b = -1;
        if (quad) {
            auto at = [&](int index) { return _vertices[static_cast<std::size_t>(index)].position; };
            const SDL_FPoint p0 = at(k[0]), p1 = at(k[1]), p2 = at(k[2]);
            if (p0.x <= p1.x && p0.y <= p1.y)
                a = p0.x <= p2.x && p0.y <= p2.y ? k[0] : k[2];
            else
                a = p1.x <= p2.x && p1.y <= p2.y ? k[1] : k[2];
            if (p0.x >= p1.x && p0.y >= p1.y)
                b = p0.x >= p2.x && p0.y >= p2.y ? k[0] : k[2];
            else
                b = p1.x >= p2.x && p1.y >= p2.y ? k[1] : k[2];
            const int c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
            const int c2 = (prev[0] != a && prev[0] != b)   ? prev[0]
                           : (prev[1] != a && prev[1] != b) ? prev[1]
                                                            : prev[2];
            const SDL_FPoint pa = at(a), pb = at(b);
            auto rectangle = [&](SDL_FPoint pc) {
                return (pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x);
            };
            quad = rectangle(at(c)) && rectangle(at(c2));
            if (quad) {
                const std::uint32_t ca = argb(_vertices[static_cast<std::size_t>(a)].color);
                quad = ca == argb(_vertices[static_cast<std::size_t>(b)].color) &&
                       ca == argb(_vertices[static_cast<std::size_t>(c)].color) &&
                       ca == argb(_vertices[static_cast<std::size_t>(c2)].color);
            }
        }
        if (quad) {
            const SDL_FPoint pa = _vertices[static_cast<std::size_t>(a)].position,
                             pb = _vertices[static_cast<std::size_t>(b)].position;
            const float w = pb.x - pa.x, h = pb.y - pa.y;
            if (w != 0.0f && h != 0.0f) {
                const PixelRect rect{static_cast<std::int32_t>(pa.x), static_cast<std::int32_t>(pa.y),
                                     std::max(static_cast<std::int32_t>(w), 1),
                                     std::max(static_cast<std::int32_t>(h), 1)};
                BlendFillRect(target, _clipPixels, rect, argb(_vertices[static_cast<std::size_t>(k[0])].color));
                op = PixelOp::Blend;
            }
            prev[0] = -1;
        } else {
            triangle(prev);
            std::copy(k, k + 3, prev);
        }
    }
    if (prev[0] != -1) triangle(prev);
}

}  // namespace zo

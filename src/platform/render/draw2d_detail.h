#pragma once
/// What the parts of Draw2D (draw2d*.cpp) share; not for use outside them.
#include <SDL.h>

#include <cstdint>

namespace zo::draw2d_detail {

// The two triangles of a quad over its corners 0..3.
inline constexpr std::int32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

inline std::uint32_t Argb(const SDL_Color& c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Whether `renderer` draws on `target` in a way Draw2D can write to directly: a software
// renderer on an unlocked ARGB8888 surface (or XRGB8888, a window's, whose unused top byte then
// holds what alpha would), whose streaming textures hand out their own pixels.
bool CanDrawDirectly(SDL_Renderer* renderer, SDL_Surface* target);

}  // namespace zo::draw2d_detail

#pragma once
/// The scrolling backdrop of the play field: a dark gradient with faint nebulae, and layers of
/// stars drifting down at different speeds (near stars faster, brighter and haloed), twinkling.
/// Everything follows from the seed, so a run draws the same sky every time.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/backdrop_cache.h"
#include "platform/render/draw2d.h"

namespace zo {

struct StarFieldSettings {
    std::uint64_t seed = 1;
    std::int32_t starCount = 150;  ///< over all layers; far layers get more
    std::int32_t layerCount = 3;   ///< at least 1
    float nearSpeed = 0.045f;      ///< the nearest layer's drift, in play-field heights per second
    float backdropSpeed = 0.004f;  ///< the nebula backdrop's drift, likewise
    Color skyTop{0.035f, 0.045f, 0.12f, 1.0f};
    Color skyBottom{0.012f, 0.01f, 0.04f, 1.0f};
    Color nebulaA{0.42f, 0.14f, 0.50f, 1.0f};
    Color nebulaB{0.06f, 0.30f, 0.48f, 1.0f};
    float nebulaStrength = 0.55f;  ///< 0: plain gradient
};

class StarField {
public:
    explicit StarField(const StarFieldSettings& settings = {});
    /// Releases the backdrop texture: destroy the star field before the renderer, and draw it with
    /// one renderer only.
    ~StarField();
    StarField(const StarField&) = delete;
    StarField& operator=(const StarField&) = delete;

    /// Scrolls and twinkles by `dt` seconds.
    void Step(float dt);
    /// Fills `viewport` (target pixels) with the sky. Makes the backdrop texture on first use and
    /// again when the viewport's size changes.
    void Draw(Draw2D& draw, Rect viewport);

    /// Keeps the first backdrop this star field makes in `cache`, and reads any backdrop it needs
    /// from there when it was kept before. `build` names the program that makes them (a hash of
    /// its code), so that a backdrop another build made is never shown. Call before the first Draw.
    void KeepBackdrops(BackdropCache cache, std::string build);
    /// The key a backdrop of `width` x `height` is kept under (its settings, size and build).
    std::uint64_t BackdropKey(std::int32_t width, std::int32_t height) const;

    float Time() const { return _time; }
    const StarFieldSettings& Settings() const { return _settings; }

private:
    struct Star {
        float u, v;        // position in the play field, 0..1
        float size;        // diameter in pixels at a 960-pixel-high field
        float brightness;  // 0..1
        float twinkleRate, twinklePhase;
        std::int32_t layer;
        std::int32_t tint;  // which of the four star colours
        Rgba8 color;
    };
    void MakeBackdrop(Draw2D& draw, std::int32_t width, std::int32_t height);
    std::vector<std::uint32_t> PaintBackdrop(std::int32_t w, std::int32_t h) const;

    StarFieldSettings _settings;
    std::vector<Star> _stars;
    std::vector<float> _layerSpeed;
    float _time = 0.0f;
    float _backdropOffset = 0.0f;  // 0..1 of the height
    SDL_Texture* _backdrop = nullptr;
    std::int32_t _backdropWidth = 0, _backdropHeight = 0;
    std::int32_t _viewWidth = 0, _viewHeight = 0;
    BackdropCache _cache;
    std::string _build;
    bool _keptOne = false;  // only the start-up's backdrop is written: a window resized by dragging makes many
};

}  // namespace zo

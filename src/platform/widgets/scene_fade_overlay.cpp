#include "platform/widgets/scene_fade_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/draw2d.h"

namespace zo {

namespace {
/// The night sky behind every screen, which a scene fades in from when there is no old picture.
constexpr Rgba8 kNight{2, 4, 12, 255};

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

SceneFadeOverlay::SceneFadeOverlay(const World& world) : _world(world) {}

SceneFadeOverlay::~SceneFadeOverlay() {
    if (_picture) SDL_DestroyTexture(_picture);
}

void SceneFadeOverlay::HoldFirstScene(float minimumSeconds, float fadeSeconds) {
    _firstSceneSeconds = std::max(0.0f, minimumSeconds);
    _firstSceneFadeSeconds = std::max(0.01f, fadeSeconds);
}

bool SceneFadeOverlay::Showing() const {
    // Also while a load is read (to keep its picture) and once a new scene is there (to cover it
    // from its first drawn frame).
    return _fading || _world.sceneLoading() || _world.scenesStarted() != _scenes;
}

void SceneFadeOverlay::Follow_() {
    const std::uint64_t started = _world.scenesStarted();
    if (started == _scenes) return;
    _scenes = started;
    _fading = true;
    _elapsed = 0.0f;
    _usePicture = _pictureFresh;
    _pictureFresh = false;
    _fadeSeconds = kFadeSeconds;
    _holdLeft = 0.0f;
    if (started == 2 && _usePicture && _firstSceneSeconds > 0.0f) {
        // The first scene gave way: its picture stays until it has been seen long enough.
        _holdLeft = std::max(0.0f, _firstSceneSeconds - static_cast<float>(_world.time().realtimeSinceStartup));
        _fadeSeconds = _firstSceneFadeSeconds;
    }
}

void SceneFadeOverlay::Step(float realSeconds) {
    Follow_();
    if (!_fading) return;
    if (_holdLeft > 0.0f) {
        _holdLeft = std::max(0.0f, _holdLeft - realSeconds);
        return;
    }
    _elapsed += realSeconds;
    if (_elapsed < _fadeSeconds) return;
    _fading = false;
    // The picture is a screenful of pixels: kept only from a load to the end of its fade.
    if (_picture && !_world.sceneLoading()) {
        SDL_DestroyTexture(_picture);
        _picture = nullptr;
        _pictureFresh = false;
    }
}

float SceneFadeOverlay::Cover() const {
    if (!_fading) return 0.0f;
    if (_holdLeft > 0.0f) return 1.0f;
    return 1.0f - SmoothStep(_elapsed / _fadeSeconds);
}

void SceneFadeOverlay::Layout(const OverlayGeometry& geometry) {
    _buttons.clear();
    if (Holding()) _buttons.push_back({kSkipButton, geometry.field, true});
}

void SceneFadeOverlay::OnButton(std::string_view name) {
    if (name == kSkipButton) _holdLeft = 0.0f;
}

void SceneFadeOverlay::Draw(const OverlayFrame& frame) {
    Follow_();
    // The picture of the screen a load is leaving: everything drawn below this overlay.
    if (_world.sceneLoading()) {
        _picture = frame.draw.CopyToTexture(frame.field, _picture);
        _pictureFresh = _picture != nullptr;
    }
    const float cover = Cover();
    if (cover <= 0.0f) return;
    const auto alpha = static_cast<std::uint8_t>(std::lround(cover * 255.0f));
    if (_usePicture && _picture)
        frame.draw.DrawTexture(_picture, frame.field, {255, 255, 255, alpha});
    else
        frame.draw.FillRect(frame.field, {kNight.r, kNight.g, kNight.b, alpha});
}

}  // namespace zo

#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/core/camera.h"
#include "platform/core/renderer.h"
#include "platform/render/font_files.h"
#include "platform/render/view_transform.h"

namespace zo {

RenderSystem::RenderSystem(World& world, Display& display, std::uint64_t seed)
    : _world(world), _display(display), _draw(&display.Draw()), _stars([&] {
          StarFieldSettings s;
          s.seed = seed;
          return s;
      }()) {
    world.systems().renderer = this;
    SyncScreen(world);
}

RenderSystem::~RenderSystem() {
    if (_world.systems().renderer == this) _world.systems().renderer = nullptr;
}

RenderSystem* RenderSystem::Of(World& world) { return static_cast<RenderSystem*>(world.systems().renderer); }

bool RenderSystem::OpenFonts(const std::string& fontDirectory, std::string* error) {
    auto files = FindFontFiles(fontDirectory, error);
    if (!files) return false;
    _text = TextRenderer::Create(*_draw, *files, error);
    return _text != nullptr;
}

void RenderSystem::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    _insets = {left, top, right, bottom};
    SyncScreen(_world);
}

void RenderSystem::SetWindowSafeAreaInsets(SafeAreaInsets insets) {
    _windowInsets = insets;
    SyncScreen(_world);
}

void RenderSystem::SyncScreen(World& world) {
    const Rect field = _display.PlayFieldViewport();
    ScreenInfo& screen = world.screen();
    screen.width = std::max(1, static_cast<std::int32_t>(field.width + 0.5f));
    screen.height = std::max(1, static_cast<std::int32_t>(field.height + 0.5f));
    const SafeAreaInsets fromWindow = FieldInsetsFromWindow(
        _windowInsets, field, static_cast<float>(_display.OutputWidth()), static_cast<float>(_display.OutputHeight()));
    screen.safeArea = SafeAreaFromInsets(screen.width, screen.height, LargerInsets(_insets, fromWindow));
}

void RenderSystem::Run(World& world) {
    SyncScreen(world);
    // The sky moves every frame, drawn or not, so a run that draws only some frames shows the
    // same sky on them as a run that draws them all.
    _stars.Step(world.time().unscaledDeltaTime);
    if (!_captureRequested && (_skipDrawing || world.time().frameCount % _drawInterval != 0)) return;
    const Rect field = _display.PlayFieldViewport();
    _display.BeginFrame({0, 0, 0, 255}, false);  // the star field covers the play field
    // The sky goes on past the play field to the window's edges, a little darker there, so a wide
    // or fullscreen window shows space around the field rather than flat bars.
    const Rect window{0.0f, 0.0f, static_cast<float>(_display.OutputWidth()),
                      static_cast<float>(_display.OutputHeight())};
    if (window.width > field.width + 0.5f || window.height > field.height + 0.5f) {
        _draw->SetClip(window);
        _stars.Draw(*_draw, window);
        constexpr Rgba8 kBarShade{0, 0, 0, 110};
        if (field.x > 0.0f) {
            _draw->FillRect({0.0f, 0.0f, field.x, window.height}, kBarShade);
            _draw->FillRect({field.x + field.width, 0.0f, window.width - field.x - field.width, window.height},
                            kBarShade);
        }
        if (field.y > 0.0f) {
            _draw->FillRect({field.x, 0.0f, field.width, field.y}, kBarShade);
            _draw->FillRect({field.x, field.y + field.height, field.width, window.height - field.y - field.height},
                            kBarShade);
        }
        _draw->SetClip(field);
    } else {
        _stars.Draw(*_draw, field);
    }
    if (Camera* camera = world.mainCamera()) {
        const Vec3 c = camera->gameObject().position();
        const ViewTransform view = ViewTransform::Orthographic(
            field, {c.x + camera->drawOffset.x, c.y + camera->drawOffset.y}, camera->orthographicSize);
        // Sorting order first, then the order found: a total order, so std::sort (which, unlike
        // stable_sort, needs no scratch memory) gives the same picture every frame.
        _queue.clear();
        world.ForEachOfType(Renderer::StaticType(), [&](Component* comp) {
            if (!comp->enabled()) return;
            auto* r = static_cast<Renderer*>(comp);
            const auto key =
                (static_cast<std::int64_t>(r->sortingOrder) << 32) | static_cast<std::int64_t>(_queue.size());
            _queue.emplace_back(key, r);
        });
        std::sort(_queue.begin(), _queue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, r] : _queue) r->Draw(*_draw, view);
    }
    for (auto& overlay : _overlays) overlay(world, *_draw, _text.get(), field);
    _draw->Flush();
    if (_captureRequested) {
        _captureRequested = false;
        _capture = _display.Capture();  // the whole window: the play field and the sky around it
    }
    _display.Present();
}

std::optional<Image> RenderSystem::TakeCapture() {
    auto out = std::move(_capture);
    _capture.reset();
    return out;
}

Image RenderSystem::Capture() {
    _draw->Flush();
    return _display.Capture(_display.PlayFieldViewport());
}

}  // namespace zo

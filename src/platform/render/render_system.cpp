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
    // Another system may have taken the slot since, and its registration must survive this
    // destructor.
    if (_world.systems().renderer == this) _world.systems().renderer = nullptr;
}

// The cast is unchecked: the slot must hold a RenderSystem or null.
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
        _queue.clear();
        world.ForEachOfType(Renderer::StaticType(), [&](Component* comp) {
            if (comp->enabled()) _queue.push_back(static_cast<Renderer*>(comp));
        });
        SortQueue_();
        for (const Renderer* r : _queue) r->Draw(*_draw, view);
    }
    for (auto& overlay : _overlays) overlay(world, *_draw, _text.get(), field);
    _draw->Flush();
    if (_captureRequested) {
        _captureRequested = false;
        _capture = _display.Capture();  // the whole window: the play field and the sky around it
    }
    _display.Present();
}

void RenderSystem::SortQueue_() {
    // Sorting order first, then the order found. A frame holds a few sorting orders (the sky's
    // layers, ships, bullets, effects) among thousands of renderers: each renderer goes straight to
    // its place among those of its order, in one pass and without scratch memory from the heap
    // once the buffers have grown.
    constexpr std::size_t kMostOrders = 64;
    _orders.clear();
    bool sorted = true;
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < _queue.size(); ++i) {
        const std::int32_t order = _queue[i]->sortingOrder;
        if (i > 0 && order == previous) continue;
        if (i > 0 && order < previous) sorted = false;
        previous = order;
        if (_orders.size() <= kMostOrders && std::find(_orders.begin(), _orders.end(), order) == _orders.end())
            _orders.push_back(order);
    }
    if (sorted) return;
    if (_orders.size() > kMostOrders) {
        // Many orders: a comparison sort on (order, place found), a total order, so the same picture
        // every frame (std::sort, unlike stable_sort, needs no scratch memory).
        _keyed.clear();
        for (std::size_t i = 0; i < _queue.size(); ++i)
            _keyed.emplace_back(
                (static_cast<std::int64_t>(_queue[i]->sortingOrder) << 32) | static_cast<std::int64_t>(i), _queue[i]);
        std::sort(_keyed.begin(), _keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < _keyed.size(); ++i) _queue[i] = _keyed[i].second;
        return;
    }
    std::sort(_orders.begin(), _orders.end());
    _starts.assign(_orders.size() + 1, 0);
    // Each renderer's bucket, remembered for the run of equal orders it belongs to.
    auto bucket = [this, lastOrder = _orders.front(), lastBucket = std::size_t{0}](std::int32_t order) mutable {
        if (order != lastOrder) {
            lastOrder = order;
            lastBucket =
                static_cast<std::size_t>(std::lower_bound(_orders.begin(), _orders.end(), order) - _orders.begin());
        }
        return lastBucket;
    };
    for (const Renderer* r : _queue) ++_starts[bucket(r->sortingOrder) + 1];
    for (std::size_t b = 1; b < _starts.size(); ++b) _starts[b] += _starts[b - 1];
    _sorted.resize(_queue.size());
    for (Renderer* r : _queue) _sorted[_starts[bucket(r->sortingOrder)]++] = r;
    _queue.swap(_sorted);
}

std::optional<Image> RenderSystem::TakeCapture() {
    auto out = std::move(_capture);
    // A moved-from optional still counts as holding a value, so without the reset a second call
    // would return a hollow image.
    _capture.reset();
    return out;
}

Image RenderSystem::Capture() {
    _draw->Flush();
    return _display.Capture(_display.PlayFieldViewport());
}

}  // namespace zo

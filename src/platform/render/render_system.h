#pragma once
/// Draws the world each frame: the star field, every active renderer through the main camera in
/// sorting order, then the overlays (the interface canvases), and presents the frame. It also keeps
/// the world's screen size equal to the play field's size in pixels.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/safe_area_insets.h"
#include "platform/core/world.h"
#include "platform/render/display.h"
#include "platform/render/draw2d.h"
#include "platform/render/image.h"
#include "platform/render/star_field.h"
#include "platform/render/text_renderer.h"

namespace zo {

class Renderer;

class RenderSystem : public FrameSystem {
public:
    /// Draws to `display` (which must outlive this system); sets itself as the world's renderer.
    RenderSystem(World& world, Display& display, std::uint64_t seed);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Of(World& world);

    /// Opens the fonts; without them text is not drawn. Returns false with `error` set.
    bool OpenFonts(const std::string& fontDirectory, std::string* error);

    /// Something drawn after the world, in play-field pixels (the interface).
    using Overlay = std::function<void(World&, Draw2D&, TextRenderer*, Rect playField)>;
    void AddOverlay(Overlay overlay) { _overlays.push_back(std::move(overlay)); }

    void Run(World& world) override;
    /// Draws only every n-th frame (and every frame whose picture is asked for): long headless
    /// runs that check the game, not the picture, go faster. 1 draws every frame.
    void SetDrawInterval(std::int64_t n) { _drawInterval = n < 1 ? 1 : n; }
    /// While set, frames are stepped and not drawn (a window's frame loop catching up on frames
    /// it owes draws only the last of them); a frame whose picture is asked for is still drawn.
    void SetSkipDrawing(bool skip) { _skipDrawing = skip; }
    /// The play field as an RGBA picture, read now (after Present this is exact only on the
    /// software renderer; use RequestCapture for a frame's own picture).
    Image Capture();
    /// Asks for the picture of the next frame drawn, taken before it is presented.
    void RequestCapture() { _captureRequested = true; }
    /// The picture asked for with RequestCapture, once that frame is drawn (then it is handed over).
    std::optional<Image> TakeCapture();
    /// Keeps the sky's backdrop in `cache` between runs (see StarField::KeepBackdrops).
    void KeepBackdrops(BackdropCache cache, std::string build) {
        _stars.KeepBackdrops(std::move(cache), std::move(build));
    }
    Draw2D& draw() { return *_draw; }
    TextRenderer* text() { return _text.get(); }
    Display& display() { return _display; }
    /// Updates the world's screen to the play field's current size (also done every frame).
    void SyncScreen(World& world);
    /// Insets (left, top, right, bottom, pixels of the play field) of a simulated phone screen.
    void SetSafeAreaInsets(float left, float top, float right, float bottom);
    /// Insets (pixels of the window) that the device covers at the window's edges, as a phone's
    /// browser reports them; the play field's safe area leaves out what of them reaches past the
    /// bars beside it, whatever size the window takes later.
    void SetWindowSafeAreaInsets(SafeAreaInsets insets);

private:
    World& _world;
    Display& _display;
    Draw2D* _draw;
    std::unique_ptr<TextRenderer> _text;
    StarField _stars;
    std::vector<Overlay> _overlays;
    // Puts the renderers in drawing order: by sorting order, then in the order found.
    void SortQueue_();
    std::vector<Renderer*> _queue;  // this frame's renderers, in drawing order once sorted
    // SortQueue_'s scratch space, kept from frame to frame.
    std::vector<std::int32_t> _orders;
    std::vector<std::size_t> _starts;
    std::vector<Renderer*> _sorted;
    std::vector<std::pair<std::int64_t, Renderer*>> _keyed;
    SafeAreaInsets _insets;        // of the play field
    SafeAreaInsets _windowInsets;  // of the window
    bool _captureRequested = false;
    std::int64_t _drawInterval = 1;
    bool _skipDrawing = false;
    std::optional<Image> _capture;
};

}  // namespace zo

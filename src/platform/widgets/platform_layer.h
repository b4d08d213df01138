#pragma once
/// The platform layer: what the outside services' platforms show over the game (a sign-in prompt,
/// an achievement toast, the achievements and leaderboard views, an ad banner, a rewarded video).
///
/// Platform overlays are drawn above the scene and every canvas, and while a modal overlay shows
/// it takes the pointer, key and pad input first: the input system hands this layer the frame's
/// presses and key downs instead of the game (releases always reach the game, so nothing it holds
/// stays held). Overlays draw with the game's drawing and fonts but belong to the engine: they know
/// no ship, coin or wave.
///
/// Layout is in play-field pixels (top-left origin, y down), the space touches are in; drawing
/// goes to target pixels through OverlayFrame::ToTarget. Scripted runs click an overlay's buttons
/// by name, as they click interface objects. A button exists once its overlay has been drawn.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace zo {

class Draw2D;
class TextRenderer;
class RenderSystem;
struct TextStyle;

/// A button of an overlay, as its last layout placed it.
struct OverlayButton {
    /// What a scripted click names it by ("sign_in_button").
    std::string name;
    /// Play-field pixels.
    Rect rect{};
    bool enabled = true;
};

/// Where overlays are laid out: the play field (play-field pixels, origin at its top-left corner),
/// its safe area, and the scale of the 540 x 960 reference screen overlays are designed on.
struct OverlayGeometry {
    Rect field;
    Rect safeArea;
    float scale = 1.0f;
    /// The geometry of a play field of `size` pixels with `safeArea`.
    static OverlayGeometry Of(Vec2 size, Rect safeArea);
};

/// What an overlay draws with in one frame.
struct OverlayFrame {
    Draw2D& draw;
    /// Null when no fonts are open.
    TextRenderer* text;
    /// The play field in target pixels.
    Rect field;
    /// The safe area in play-field pixels.
    Rect safeArea;
    /// Play-field pixels per unit of the 540 x 960 reference screen overlays are designed on.
    float scale = 1.0f;
    /// Real seconds since the start (animations).
    double realTime = 0.0;
    /// The button the mouse rests on, the one held down, and the one the keys and pad move to.
    std::string_view hovered, pressed, focused;

    OverlayGeometry Geometry() const { return {{0.0f, 0.0f, field.width, field.height}, safeArea, scale}; }
    Rect ToTarget(Rect r) const { return {r.x + field.x, r.y + field.y, r.width, r.height}; }
    Vec2 ToTarget(Vec2 p) const { return {p.x + field.x, p.y + field.y}; }
};

class PlatformOverlay {
public:
    virtual ~PlatformOverlay() = default;

    virtual bool Showing() const = 0;
    /// Whether it takes all input while it shows (a toast does not).
    virtual bool Modal() const { return true; }
    /// Advances its animations by `realSeconds`; every frame, showing or not.
    virtual void Step(float /*realSeconds*/) {}
    /// Places its buttons (in _buttons) for `geometry`: every frame while it shows, before the
    /// frame's input (so that a run that draws nothing can still click them), and before drawing.
    virtual void Layout(const OverlayGeometry& /*geometry*/) {}
    /// Draws it (after Layout with the frame's geometry).
    virtual void Draw(const OverlayFrame& frame) = 0;
    /// Its buttons, as last laid out, in focus order.
    virtual const std::vector<OverlayButton>& Buttons() const { return _buttons; }
    /// A button was clicked (pointer, Return on the focused one, or a scripted click).
    virtual void OnButton(std::string_view /*name*/) {}
    /// A key went down while it is in front, before the layer's own use of it (focus, Return,
    /// Escape, scrolling). True when it took the key (an overlay that types: letters, digits,
    /// Backspace).
    virtual bool OnKey(std::string_view /*key*/) { return false; }
    /// Escape, or the pad's B or Start.
    virtual void OnBack() {}
    /// Up or Down (keys, pad), for overlays that scroll: -1 up, +1 down.
    virtual void OnScroll(float /*rows*/) {}
    /// A pointer drag that began outside every button, in pixels.
    virtual void OnDrag(Vec2 /*delta*/) {}

protected:
    std::vector<OverlayButton> _buttons;
};

class PlatformLayer {
public:
    /// Adds `overlay` (not owned; it must outlive the layer or be removed) above those added before
    /// (and below the one added with AddOnTop).
    void Add(PlatformOverlay& overlay);
    /// Adds `overlay` above every other, those added later included (the dissolve between scenes).
    void AddOnTop(PlatformOverlay& overlay);
    /// Adds `overlay` below every other, those added later included: a banner, which the
    /// platforms' views and dialogs cover.
    void AddBelow(PlatformOverlay& overlay);
    void Remove(PlatformOverlay& overlay);

    /// The topmost showing modal overlay, or null: while there is one, the game gets no new input.
    PlatformOverlay* Front() const;

    // ---- Input, from the input system's phase (play-field pixels) ----
    /// Once per frame, before the frame's events: steps every overlay and lays out the showing ones
    /// on a play field of `screenSize` pixels (none: they keep their last layout).
    void BeginFrame(float realSeconds, Vec2 screenSize = {}, Rect safeArea = {});
    /// A finger touched down while an overlay was in front; the layer follows it until it ends.
    void PointerDown(std::int32_t fingerId, Vec2 position);
    /// Whether the layer follows `fingerId` (it began on an overlay).
    bool OwnsPointer(std::int32_t fingerId) const;
    void PointerMove(std::int32_t fingerId, Vec2 position);
    /// The finger ended (`canceled`: taken away, no click).
    void PointerUp(std::int32_t fingerId, Vec2 position, bool canceled);
    void Hover(std::optional<Vec2> position) { _hover = position; }
    /// A key went down while an overlay was in front: Left, Right and Tab move the focus, Return
    /// (and Space) clicks the focused button, Escape goes back, Up and Down scroll.
    void KeyDown(std::string_view key);
    /// A pad axis changed while an overlay was in front ("Horizontal", "Vertical", "Jump" for A):
    /// turned into the keys above when it crosses half way.
    void Axis(std::string_view name, float value);
    /// Whether a showing overlay has a button called `name` (laid out by its last drawing).
    bool HasButton(std::string_view name) const;
    /// The mouse wheel turned `rows` (down positive): scrolls the overlay in front.
    void Wheel(float rows);
    /// Clicks the button `name` of a showing overlay. False, with `error` set, when none has it.
    bool Click(std::string_view name, std::string* error);

    // ---- Drawing ----
    /// Draws every showing overlay, lowest first.
    void Draw(Draw2D& draw, TextRenderer* text, Rect field, Rect safeArea, double realTime);

private:
    struct Hit {
        PlatformOverlay* overlay = nullptr;
        std::string name;
    };
    Hit ButtonAt_(Vec2 position) const;
    void MoveFocus_(PlatformOverlay& front, int step);

    std::vector<PlatformOverlay*> _overlays;
    PlatformOverlay* _top = nullptr;
    std::optional<Vec2> _hover;
    struct Pointer {
        std::int32_t fingerId;
        Vec2 last;
        PlatformOverlay* overlay;
        std::string button;
    };
    std::vector<Pointer> _pointers;
    PlatformOverlay* _focusOwner = nullptr;
    std::string _focused;
    float _axes[3] = {0.0f, 0.0f, 0.0f};
};

/// Adds the platform layer's drawing to `renderer`, after what was added before (the canvases).
void AddPlatformLayerOverlay(RenderSystem& renderer, PlatformLayer& layer);

// ---- The look overlays share (the game's dialog style) ----
enum class OverlayButtonStyle : std::uint8_t { Primary, Secondary, Close };
/// A panel: the dialogs' navy rounded rectangle with a light outline (play-field pixels).
void DrawOverlayPanel(const OverlayFrame& frame, Rect rect);
/// A button with its label, showing hover, press and focus.
void DrawOverlayButton(const OverlayFrame& frame, const OverlayButton& button, std::string_view label,
                       OverlayButtonStyle style);
/// A line of text at `anchor` (play-field pixels).
void DrawOverlayText(const OverlayFrame& frame, std::string_view text, Vec2 anchor, const TextStyle& style);
/// `text` whole when it fits `maxWidth` pixels in `style`, otherwise cut after a whole character
/// and ended with an ellipsis ("…") so that it fits; "" when not even the ellipsis fits.
std::string FitText(TextRenderer& renderer, std::string_view text, const TextStyle& style, float maxWidth);

}  // namespace zo

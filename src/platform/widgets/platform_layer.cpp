/*
 * Keeps a back-to-front list of overlays, steps and lays them out, sends them input and draws
 * them, and holds the drawing helpers they share. A new press, a key, a pad axis or the wheel goes
 * to Front(), while a press stays with the overlay it began on and a scripted click searches the
 * showing overlays by name. Presses and focus remember a button's name, not its address, and look
 * it up again when they act, because Layout may rebuild the list. BeginFrame comes before the
 * frame's input, since it places the buttons that hits are tested against.
 */
#include "platform/widgets/platform_layer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/render/text_renderer.h"

namespace zo {

namespace {

constexpr float kReferenceWidth = 540.0f;
constexpr float kReferenceHeight = 960.0f;

// The first button of that name wins. The result points into the overlay's own list, so it holds
// only until that list is next changed.
const OverlayButton* FindButton(const PlatformOverlay& overlay, std::string_view name) {
    for (const OverlayButton& b : overlay.Buttons())
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace

// Adding an overlay twice changes nothing, not even its place in the order.
void PlatformLayer::Add(PlatformOverlay& overlay) {
    if (std::find(_overlays.begin(), _overlays.end(), &overlay) != _overlays.end()) return;
    const auto top = std::find(_overlays.begin(), _overlays.end(), _top);
    _overlays.insert(top, &overlay);  // the end when there is no top
}

void PlatformLayer::AddOnTop(PlatformOverlay& overlay) {
    // Taking both out first keeps each overlay in the list once. With [A, T] and T on top, adding
    // B gives [A, T, B]; adding T again leaves [A, T].
    std::erase(_overlays, &overlay);
    if (_top) std::erase(_overlays, _top);
    if (_top && _top != &overlay) _overlays.push_back(_top);  // the earlier top becomes an ordinary overlay
    _top = &overlay;
    _overlays.push_back(&overlay);
}

// Inserting at the very front means that of two overlays added this way, the later one lies
// lowest.
void PlatformLayer::AddBelow(PlatformOverlay& overlay) {
    if (std::find(_overlays.begin(), _overlays.end(), &overlay) != _overlays.end()) return;
    _overlays.insert(_overlays.begin(), &overlay);
}

void PlatformLayer::Remove(PlatformOverlay& overlay) {
    if (_top == &overlay) _top = nullptr;
    std::erase(_overlays, &overlay);
    // Presses and focus hold plain pointers to the overlay, so they go with it. Its fingers are
    // then no longer owned by the layer, and their later moves and ends do nothing here.
    std::erase_if(_pointers, [&](const Pointer& p) { return p.overlay == &overlay; });
    if (_focusOwner == &overlay) _focusOwner = nullptr;
}

// Searches from the end because the last overlay is drawn topmost. A non-modal one is skipped, so
// a toast above a dialog leaves the dialog its input.
PlatformOverlay* PlatformLayer::Front() const {
    for (auto it = _overlays.rbegin(); it != _overlays.rend(); ++it)
        if ((*it)->Showing() && (*it)->Modal()) return *it;
    return nullptr;
}

OverlayGeometry OverlayGeometry::Of(Vec2 size, Rect safeArea) {
    // The smaller ratio wins, so the whole reference screen fits: 1080 x 2400 gives min(2.0, 2.5)
    // = 2.0, and the extra height stays free.
    return {{0.0f, 0.0f, size.x, size.y}, safeArea, std::min(size.x / kReferenceWidth, size.y / kReferenceHeight)};
}

void PlatformLayer::BeginFrame(float realSeconds, Vec2 screenSize, Rect safeArea) {
    // Stepping comes first, so an overlay that starts or stops showing in its Step is treated
    // accordingly by the layout below. Step and Layout must not add or remove overlays, as these
    // loops walk the list itself.
    for (PlatformOverlay* o : _overlays) o->Step(realSeconds);
    if (screenSize.x > 0.0f && screenSize.y > 0.0f) {
        const OverlayGeometry geometry = OverlayGeometry::Of(screenSize, safeArea);
        for (PlatformOverlay* o : _overlays)
            if (o->Showing()) o->Layout(geometry);
    }
    // A pointer whose overlay closed is still followed to its end, but clicks nothing.
    for (Pointer& p : _pointers)
        if (!p.overlay->Showing()) p.button.clear();
}

// A disabled button counts as empty panel: the hit then has the overlay but no name, and the press
// becomes a drag. Only a null overlay means the touch is not the layer's.
PlatformLayer::Hit PlatformLayer::ButtonAt_(Vec2 position) const {
    PlatformOverlay* front = Front();
    if (!front) return {};
    for (const OverlayButton& b : front->Buttons())
        if (b.enabled && b.rect.Contains(position)) return {front, b.name};
    return {front, {}};
}

void PlatformLayer::PointerDown(std::int32_t fingerId, Vec2 position) {
    const Hit hit = ButtonAt_(position);
    if (!hit.overlay) return;
    // Drops a press left over under the same id, so that each finger has at most one entry.
    std::erase_if(_pointers, [&](const Pointer& p) { return p.fingerId == fingerId; });
    _pointers.push_back({fingerId, position, hit.overlay, hit.name});
}

bool PlatformLayer::OwnsPointer(std::int32_t fingerId) const {
    return std::any_of(_pointers.begin(), _pointers.end(), [&](const Pointer& p) { return p.fingerId == fingerId; });
}

void PlatformLayer::PointerMove(std::int32_t fingerId, Vec2 position) {
    for (Pointer& p : _pointers) {
        if (p.fingerId != fingerId) continue;
        const Vec2 delta = position - p.last;
        p.last = position;
        // An empty name marks a drag. It is also what a press becomes after sliding off its
        // button, so its next moves drag the overlay, and coming back onto the button does not
        // restore the click.
        if (p.button.empty()) {
            if (p.overlay->Showing()) p.overlay->OnDrag(delta);
        } else if (const OverlayButton* b = FindButton(*p.overlay, p.button); !b || !b->rect.Contains(position)) {
            // Slid off the button: its release clicks nothing.
            p.button.clear();
        }
    }
}

void PlatformLayer::PointerUp(std::int32_t fingerId, Vec2 position, bool canceled) {
    const auto it =
        std::find_if(_pointers.begin(), _pointers.end(), [&](const Pointer& p) { return p.fingerId == fingerId; });
    if (it == _pointers.end()) return;
    // Copied and erased before OnButton runs, so the finger is already released if the handler
    // asks the layer or changes its overlays.
    const Pointer p = *it;
    _pointers.erase(it);
    if (canceled || p.button.empty() || !p.overlay->Showing()) return;
    const OverlayButton* b = FindButton(*p.overlay, p.button);
    // The button must still exist, be enabled and lie under the finger at the moment of release;
    // the state at the press is not enough.
    if (b && b->enabled && b->rect.Contains(position)) p.overlay->OnButton(p.button);
}

void PlatformLayer::MoveFocus_(PlatformOverlay& front, int step) {
    const auto& buttons = front.Buttons();
    if (buttons.empty()) return;
    const int n = static_cast<int>(buttons.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (buttons[static_cast<std::size_t>(i)].name == _focused) at = i;
    // Steps round the ring past disabled buttons, at most n times so that it ends when all are
    // disabled. With three buttons, left from 0 gives (0 - 1 + 3) % 3 = 2. With no focus yet,
    // right starts at 0 and left at the last one.
    for (int tries = 0; tries < n; ++tries) {
        at = ((at < 0 ? (step > 0 ? -1 : 0) : at) + step + n) % n;
        if (buttons[static_cast<std::size_t>(at)].enabled) break;
    }
    _focused = buttons[static_cast<std::size_t>(at)].name;
}

void PlatformLayer::KeyDown(std::string_view key) {
    PlatformOverlay* front = Front();
    if (!front) return;
    // A new overlay in front starts with its first enabled button focused, so Return as the very
    // first key already has a target. This happens before OnKey, even if the overlay then takes
    // the key.
    if (_focusOwner != front) {
        _focusOwner = front;
        _focused.clear();
        MoveFocus_(*front, 1);
    }
    if (front->OnKey(key)) return;
    if (key == "Escape") {
        front->OnBack();
    } else if (key == "Return" || key == "Space") {
        if (const OverlayButton* b = FindButton(*front, _focused); b && b->enabled) front->OnButton(b->name);
    } else if (key == "Left" || key == "A") {
        MoveFocus_(*front, -1);
    } else if (key == "Right" || key == "D" || key == "Tab") {
        MoveFocus_(*front, 1);
    } else if (key == "Up" || key == "W") {
        front->OnScroll(-1.0f);
    } else if (key == "Down" || key == "S") {
        front->OnScroll(1.0f);
    }
}

void PlatformLayer::Axis(std::string_view name, float value) {
    const int index = name == "Horizontal" ? 0 : name == "Vertical" ? 1 : name == "Jump" ? 2 : -1;
    if (index < 0) return;
    const float before = _axes[index];
    _axes[index] = value;
    // True only for the change that reaches the threshold from the centre side. Moving 0.3 to 0.6
    // is one key, 0.6 to 0.9 is none, and the axis must fall below 0.5 before it can count again.
    auto crossed = [&](float threshold) {
        return threshold > 0 ? before < threshold && value >= threshold : before > threshold && value <= threshold;
    };
    if (index == 0 && crossed(0.5f)) KeyDown("Right");
    if (index == 0 && crossed(-0.5f)) KeyDown("Left");
    // The axis grows upwards.
    if (index == 1 && crossed(0.5f)) KeyDown("Up");
    if (index == 1 && crossed(-0.5f)) KeyDown("Down");
    if (index == 2 && crossed(0.5f)) KeyDown("Return");
}

void PlatformLayer::Wheel(float rows) {
    if (PlatformOverlay* front = Front()) front->OnScroll(rows);
}

// Unlike pointer input this looks at non-modal overlays too, and a disabled button counts.
bool PlatformLayer::HasButton(std::string_view name) const {
    return std::any_of(_overlays.begin(), _overlays.end(),
                       [&](const PlatformOverlay* o) { return o->Showing() && FindButton(*o, name); });
}

bool PlatformLayer::Click(std::string_view name, std::string* error) {
    for (auto it = _overlays.rbegin(); it != _overlays.rend(); ++it) {
        PlatformOverlay& o = **it;
        if (!o.Showing()) continue;
        if (const OverlayButton* b = FindButton(o, name)) {
            // The topmost match decides: if it is disabled the search ends, even when a lower
            // overlay has an enabled button of that name.
            if (!b->enabled) {
                if (error) *error = "'" + std::string(name) + "' is not enabled";
                return false;
            }
            o.OnButton(name);
            return true;
        }
    }
    if (error) *error = "no showing platform overlay has a button named '" + std::string(name) + "'";
    return false;
}

void PlatformLayer::Draw(Draw2D& draw, TextRenderer* text, Rect field, Rect safeArea, double realTime) {
    const PlatformOverlay* front = Front();
    std::string_view hovered, pressed;
    if (_hover && front) {
        for (const OverlayButton& b : front->Buttons())
            if (b.enabled && b.rect.Contains(*_hover)) hovered = b.name;
    }
    for (const Pointer& p : _pointers)
        if (p.overlay == front && !p.button.empty()) pressed = p.button;
    // The same rule as OverlayGeometry::Of, so drawing and button places agree when the field has
    // the size given to BeginFrame.
    const float scale = std::min(field.width / kReferenceWidth, field.height / kReferenceHeight);
    for (PlatformOverlay* o : _overlays) {
        if (!o->Showing()) continue;
        const bool isFront = o == front;
        OverlayFrame frame{draw,
                           text,
                           field,
                           safeArea,
                           scale,
                           realTime,
                           isFront ? hovered : std::string_view(),
                           isFront ? pressed : std::string_view(),
                           isFront && _focusOwner == o ? std::string_view(_focused) : std::string_view()};
        o->Draw(frame);
    }
    // Puts the clip back to the whole field, so one set by an overlay does not carry over to later
    // drawing.
    draw.SetClip(field);
}

// The callback keeps a reference to `layer`, which must live as long as the renderer may call it.
// Safe area and time are read anew at each draw.
void AddPlatformLayerOverlay(RenderSystem& renderer, PlatformLayer& layer) {
    renderer.AddOverlay([&layer](World& world, Draw2D& draw, TextRenderer* text, Rect field) {
        layer.Draw(draw, text, field, world.screen().safeArea, world.time().realtimeSinceStartup);
    });
}

// ---- The shared look ----

void DrawOverlayPanel(const OverlayFrame& frame, Rect rect) {
    const float s = frame.scale;
    const Rect r = frame.ToTarget(rect);
    // The outline is a larger rectangle drawn first, with the panel over it: at scale 2 it reaches
    // 6 pixels out on each side.
    frame.draw.FillRoundedRect({r.x - 3 * s, r.y - 3 * s, r.width + 6 * s, r.height + 6 * s}, 30 * s,
                               Rgba8{106, 184, 255, 150});
    frame.draw.FillRoundedRect(r, 28 * s, Rgba8{12, 20, 48, 250});
}

void DrawOverlayButton(const OverlayFrame& frame, const OverlayButton& button, std::string_view label,
                       OverlayButtonStyle style) {
    const float s = frame.scale;
    const Rect r = frame.ToTarget(button.rect);
    const bool hovered = frame.hovered == button.name;
    const bool pressed = frame.pressed == button.name;
    const bool focused = frame.focused == button.name;
    Rgba8 fill = style == OverlayButtonStyle::Primary     ? Rgba8{47, 191, 106, 245}
                 : style == OverlayButtonStyle::Secondary ? Rgba8{38, 58, 110, 245}
                                                          : Rgba8{60, 70, 100, 230};
    Rgba8 rim = style == OverlayButtonStyle::Primary ? Rgba8{157, 255, 192, 210} : Rgba8{128, 200, 255, 190};
    // Alpha stays as it is. The cap at 255 keeps the cast in range when a factor above 1
    // brightens: green 191 at 1.15 becomes 219.
    auto shade = [](Rgba8 c, float k) {
        return Rgba8{static_cast<std::uint8_t>(std::min(255.0f, c.r * k)),
                     static_cast<std::uint8_t>(std::min(255.0f, c.g * k)),
                     static_cast<std::uint8_t>(std::min(255.0f, c.b * k)), c.a};
    };
    // Disabled outranks pressed, and pressed outranks hovered. Focus is shown by the rim alone, so
    // it can appear together with any of them.
    if (!button.enabled)
        fill = shade(fill, 0.55f);
    else if (pressed)
        fill = shade(fill, 0.78f);
    else if (hovered)
        fill = shade(fill, 1.15f);
    const bool round = style == OverlayButtonStyle::Close;
    // Half the height is the most a corner can take: at scale 1 a 40 pixel high button gets 20
    // instead of 22, which makes its ends round.
    const float radius = round ? std::min(r.width, r.height) * 0.5f : std::min(22 * s, r.height * 0.5f);
    const float rimWidth = (focused ? 4.5f : 2.5f) * s;
    if (focused) rim = Rgba8{255, 255, 255, 235};
    frame.draw.FillRoundedRect({r.x - rimWidth, r.y - rimWidth, r.width + 2 * rimWidth, r.height + 2 * rimWidth},
                               radius + rimWidth, rim);
    frame.draw.FillRoundedRect(r, radius, fill);
    if (round) {
        // A cross: the close button.
        const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        const float d = std::min(r.width, r.height) * 0.2f;
        const Vec2 a[] = {{c.x - d, c.y - d}, {c.x + d, c.y + d}};
        const Vec2 b[] = {{c.x + d, c.y - d}, {c.x - d, c.y + d}};
        frame.draw.StrokePolyline(a, false, 3.5f * s, Rgba8{255, 255, 255, 255});
        frame.draw.StrokePolyline(b, false, 3.5f * s, Rgba8{255, 255, 255, 255});
        // The close style ignores `label` and needs no font, so it leaves before the text check.
        return;
    }
    if (!frame.text) return;
    TextStyle labelStyle;
    // Low buttons get smaller text: at scale 1 a height of 40 gives min(26, 18) = 18.
    labelStyle.size = std::round(std::min(26 * s, r.height * 0.45f));
    labelStyle.weight = FontWeight::Bold;
    labelStyle.align = TextAlign::Center;
    labelStyle.verticalAlign = TextVerticalAlign::Middle;
    labelStyle.color = button.enabled ? Color::White() : Color{1, 1, 1, 0.55f};
    labelStyle.outline = static_cast<std::int32_t>(std::round(1.5f * s));
    labelStyle.outlineColor = Color{0, 0, 0, 0.45f};
    frame.text->Draw(label, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, labelStyle);
}

void DrawOverlayText(const OverlayFrame& frame, std::string_view text, Vec2 anchor, const TextStyle& style) {
    if (frame.text) frame.text->Draw(text, frame.ToTarget(anchor), style);
}

std::string FitText(TextRenderer& renderer, std::string_view text, const TextStyle& style, float maxWidth) {
    if (renderer.Measure(text, style).x <= maxWidth) return std::string(text);
    constexpr std::string_view kEllipsis = "\u2026";
    std::string cut(text);
    while (!cut.empty()) {
        // Back by one whole UTF-8 character (its continuation bytes are 10xxxxxx).
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0u) == 0x80u) cut.pop_back();
        // Removes the lead byte, or a plain ASCII character. With "Gold é" the first pass drops
        // both bytes of "é" and then the space, and tries "Gold…".
        if (!cut.empty()) cut.pop_back();
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        std::string candidate = cut + std::string(kEllipsis);
        if (renderer.Measure(candidate, style).x <= maxWidth) return candidate;
    }
    // Reached when no shortened text fitted, or when `text` was empty and `maxWidth` is below its
    // measured width.
    return renderer.Measure(kEllipsis, style).x <= maxWidth ? std::string(kEllipsis) : std::string();
}

}  // namespace zo

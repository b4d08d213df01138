// The link code's card: the code in two groups of four, how long it still works, and how to use it.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

void LinkCodeCard::Show(const LinkCode& code, std::int64_t secondsLeft, std::string failure) {
    _code = code;
    _failure = std::move(failure);
    _secondsLeft = static_cast<double>(std::max<std::int64_t>(0, secondsLeft));
    _showing = true;
    _age = 0.0f;
}

void LinkCodeCard::Step(float realSeconds) {
    _age += realSeconds;
    if (_showing) _secondsLeft = std::max(0.0, _secondsLeft - realSeconds);
}

void LinkCodeCard::OnButton(std::string_view name) {
    if (name == services_buttons::kLinkCodeDone) _showing = false;
}

void LinkCodeCard::Layout(const OverlayGeometry& g) {
    const float s = g.scale;
    const Rect safe = g.safeArea;
    const float width = std::min(safe.width - 32 * s, 480 * s), height = 420 * s;
    _card = {safe.x + (safe.width - width) * 0.5f, safe.y + (safe.height - height) * 0.5f, width, height};
    const float bw = 200 * s, bh = 64 * s;
    _buttons = {{std::string(services_buttons::kLinkCodeDone),
                 {_card.x + (_card.width - bw) * 0.5f, _card.y + _card.height - bh - 28 * s, bw, bh},
                 true}};
}

void LinkCodeCard::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const float shown = std::clamp(_age / 0.2f, 0.0f, 1.0f);
    frame.draw.FillRect(frame.field, Rgba8{2, 4, 12, static_cast<std::uint8_t>(200 * shown)});
    DrawOverlayPanel(frame, _card);
    const float cx = _card.x + _card.width * 0.5f;
    TextStyle title;
    title.size = std::round(26 * s);
    title.weight = FontWeight::Bold;
    title.align = TextAlign::Center;
    title.outline = static_cast<std::int32_t>(std::round(1.5f * s));
    DrawOverlayText(frame, "Link a device", {cx, _card.y + 24 * s}, title);
    TextStyle body;
    body.size = std::round(16 * s);
    body.align = TextAlign::Center;
    body.color = Color{0.78f, 0.84f, 0.96f, 1.0f};
    body.wrapWidth = _card.width - 56 * s;

    const bool expired = _failure.empty() && _secondsLeft <= 0.0;
    if (!_failure.empty()) {
        TextStyle failure = body;
        failure.size = std::round(18 * s);
        failure.color = Color{1.0f, 0.55f, 0.5f, 1.0f};
        DrawOverlayText(frame, _failure, {cx, _card.y + 150 * s}, failure);
    } else {
        DrawOverlayText(frame, "On your other device, choose \"I have a code\" when it asks you to sign in, and enter:",
                        {cx, _card.y + 70 * s}, body);
        const Rect band = frame.ToTarget(Rect{_card.x + 36 * s, _card.y + 140 * s, _card.width - 72 * s, 96 * s});
        frame.draw.FillRoundedRect(band, 16 * s, Rgba8{20, 30, 64, 255});
        TextStyle code;
        code.size = std::round(48 * s);
        code.weight = FontWeight::Bold;
        code.align = TextAlign::Center;
        code.verticalAlign = TextVerticalAlign::Middle;
        code.color = expired ? Color{0.5f, 0.55f, 0.65f, 1.0f} : Color{1.0f, 0.9f, 0.6f, 1.0f};
        const std::string shownCode =
            _code.Code.size() == 8 ? _code.Code.substr(0, 4) + " " + _code.Code.substr(4) : _code.Code;
        DrawOverlayText(frame, shownCode,
                        {band.x - frame.field.x + band.width * 0.5f, band.y - frame.field.y + band.height * 0.5f},
                        code);
        const auto left = static_cast<std::int64_t>(std::ceil(_secondsLeft));
        const std::string expiry = expired ? std::string("This code has expired: close and ask for a new one.")
                                           : "Works once, for " + std::to_string(left / 60) + ":" +
                                                 (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) + " more.";
        DrawOverlayText(frame, expiry, {cx, _card.y + 256 * s}, body);
    }
    DrawOverlayButton(frame, _buttons[0], "Done", OverlayButtonStyle::Primary);
}

}  // namespace zo

// The link code's card: the code in two groups of four, how long it still works, and how to use it.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

// Opens the card with either a code or a failure; a failure that is not empty is drawn in place of
// the code. Negative time counts as zero, which Draw shows as expired.
void LinkCodeCard::Show(const LinkCode& code, std::int64_t secondsLeft, std::string failure) {
    _code = code;
    _failure = std::move(failure);
    _secondsLeft = static_cast<double>(std::max<std::int64_t>(0, secondsLeft));
    _showing = true;
    _age = 0.0f;
}

void LinkCodeCard::Step(float realSeconds) {
    _age += realSeconds;
    // The countdown runs on the elapsed time passed in, not on a clock, and stops at zero. It
    // stands still while the card is hidden.
    if (_showing) _secondsLeft = std::max(0.0, _secondsLeft - realSeconds);
}

void LinkCodeCard::OnButton(std::string_view name) {
    if (name == services_buttons::kLinkCodeDone) _showing = false;
}

void LinkCodeCard::Layout(const OverlayGeometry& g) {
    const float s = g.scale;
    _card = LinkCodeCardRect(g, 480, 420);
    const float bw = 200 * s, bh = 64 * s;
    // Draw reads _buttons[0] without a check, so Layout has to run before the first Draw.
    _buttons = {{std::string(services_buttons::kLinkCodeDone),
                 {_card.x + (_card.width - bw) * 0.5f, _card.y + _card.height - bh - 28 * s, bw, bh},
                 true}};
}

void LinkCodeCard::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const TextStyle body = DrawLinkCodePanel(frame, _card, _age, "Link a device");
    const float cx = _card.x + _card.width * 0.5f;

    // A failure takes precedence, since there is then no code that could expire.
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
        // Eight characters are split in the middle, so ABCD2345 shows as "ABCD 2345"; a code of
        // another length is shown unsplit.
        const std::string shownCode =
            _code.Code.size() == 8 ? _code.Code.substr(0, 4) + " " + _code.Code.substr(4) : _code.Code;
        // The band is already in target coordinates, while DrawOverlayText takes positions
        // relative to the field, so the field's origin is subtracted again.
        DrawOverlayText(frame, shownCode,
                        {band.x - frame.field.x + band.width * 0.5f, band.y - frame.field.y + band.height * 0.5f},
                        code);
        // Rounded up, so that 0.4 seconds left still reads 0:01 and the count does not show 0:00
        // before the code expires. The seconds are padded to two digits: 65 gives 1:05.
        const auto left = static_cast<std::int64_t>(std::ceil(_secondsLeft));
        const std::string expiry = expired ? std::string("This code has expired: close and ask for a new one.")
                                           : "Works once, for " + std::to_string(left / 60) + ":" +
                                                 (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) + " more.";
        DrawOverlayText(frame, expiry, {cx, _card.y + 256 * s}, body);
    }
    DrawOverlayButton(frame, _buttons[0], "Done", OverlayButtonStyle::Primary);
}

}  // namespace zo

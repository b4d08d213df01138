// The platform's sign-in prompt: a card over a dimmed screen, rising into place.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {

/// The first character of a UTF-8 name, upper-cased when it is ASCII ("?" for an empty name).
std::string Initial(std::string_view name) {
    if (name.empty()) return "?";
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte tells the character's length: 0xC3, which starts "é", gives 2. A stray
    // continuation byte (0x80 to 0xBF) counts as 1.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The minimum keeps a name cut off in mid-character within its own bytes.
    std::string initial(name.substr(0, std::min(length, name.size())));
    if (length == 1 && initial[0] >= 'a' && initial[0] <= 'z') initial[0] = static_cast<char>(initial[0] - 'a' + 'A');
    return initial;
}

/// 0 to 1 over `seconds`, easing out.
float EaseOut(float age, float seconds) {
    const float t = std::clamp(age / seconds, 0.0f, 1.0f);
    // A cubic curve, fast at first: halfway through the time it is already at 1 - 0.125 = 0.875.
    // The clamp above holds it at 1 afterwards.
    return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

}  // namespace

// Restarts the rise from age 0 and replaces an unanswered callback without calling it. The card
// and buttons are not built here: Layout must run before Draw, which reads both.
void SignInPrompt::Show(const PlayerProfile& profile, bool offerCode, std::function<void(PromptAnswer)> onAnswer) {
    _profile = profile;
    _offerCode = offerCode;
    _onAnswer = std::move(onAnswer);
    _age = 0.0f;
}

void SignInPrompt::OnButton(std::string_view name) {
    if (name == services_buttons::kSignIn) Answer_(PromptAnswer::SignIn);
    if (name == services_buttons::kNotNow) Answer_(PromptAnswer::NotNow);
    // The code answer counts only while it is offered, even if its button name arrives otherwise.
    if (name == services_buttons::kHaveCode && _offerCode) Answer_(PromptAnswer::HaveCode);
}

void SignInPrompt::Answer_(PromptAnswer answer) {
    // Cleared before the call: the answer may open the prompt again.
    auto onAnswer = std::move(_onAnswer);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. A second
    // press then finds no callback and does nothing, which gives one answer per Show.
    _onAnswer = nullptr;
    _buttons.clear();
    if (onAnswer) onAnswer(answer);
}

// Recomputed from the current age, so the button rectangles move with the card as it rises and
// stay aligned with what is drawn.
void SignInPrompt::Layout(const OverlayGeometry& g) {
    const float s = g.scale;
    // A card at the bottom of the safe area, as a phone's account sheet, rising into place.
    const Rect safe = g.safeArea;
    // The card keeps a margin of 16 units on each side until it reaches 480 wide: a safe width of
    // 400 at scale 1 gives 368. The extra 68 units of height with a code match the 64 + 4 by which
    // its row sits above the buttons.
    const float width = std::min(safe.width - 32 * s, 480 * s), height = (_offerCode ? 440 : 372) * s;
    // Starts 80 units low and reaches 0 after 0.3 seconds.
    const float rise = (1.0f - EaseOut(_age, 0.3f)) * 80 * s;
    _card = {safe.x + (safe.width - width) * 0.5f, safe.y + safe.height - height - 24 * s + rise, width, height};
    // The 72 units are the left margin, the gap and the right margin, 24 each. A 480 card at scale
    // 1 gives two buttons 204 wide, at 24 to 228 and 252 to 456.
    const float buttonWidth = (_card.width - 72 * s) * 0.5f, buttonHeight = 64 * s;
    const float by = _card.y + _card.height - buttonHeight - 28 * s;
    // The order matters: Draw picks sign-in, not-now and the code link by index 0, 1 and 2.
    _buttons = {{std::string(services_buttons::kSignIn), {_card.x + 24 * s, by, buttonWidth, buttonHeight}, true},
                {std::string(services_buttons::kNotNow),
                 {_card.x + _card.width - 24 * s - buttonWidth, by, buttonWidth, buttonHeight},
                 true}};
    // "I have a code" sits under the two, a lighter choice for a player who plays elsewhere already.
    if (_offerCode)
        _buttons.push_back({std::string(services_buttons::kHaveCode),
                            {_card.x + 24 * s, by - buttonHeight - 4 * s, _card.width - 48 * s, 56 * s},
                            true});
}

void SignInPrompt::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    // The dimming uses the same 0.3-second curve as the rise, so both settle together, at alpha
    // 190.
    frame.draw.FillRect(frame.field, Rgba8{2, 4, 12, static_cast<std::uint8_t>(190 * EaseOut(_age, 0.3f))});
    const Rect card = _card;
    DrawOverlayPanel(frame, card);
    const float cx = card.x + card.width * 0.5f;

    TextStyle brand;
    brand.size = std::round(15 * s);
    brand.weight = FontWeight::Bold;
    brand.align = TextAlign::Center;
    brand.color = Color{0.55f, 0.82f, 1.0f, 1.0f};
    DrawOverlayText(frame, "GAME SERVICES", {cx, card.y + 22 * s}, brand);

    // The account: its initial in a ring, then its name.
    const Vec2 avatar = frame.ToTarget(Vec2{cx, card.y + 100 * s});
    frame.draw.FillCircle(avatar, 44 * s, Rgba8{106, 184, 255, 200});
    // Four units smaller than the circle beneath, which leaves that one's edge showing as the
    // ring.
    frame.draw.FillCircleGradient(avatar, 40 * s, Rgba8{72, 120, 220, 255}, Rgba8{36, 58, 130, 255});
    if (frame.text) {
        TextStyle letter;
        letter.size = std::round(40 * s);
        letter.weight = FontWeight::Bold;
        letter.align = TextAlign::Center;
        letter.verticalAlign = TextVerticalAlign::Middle;
        frame.text->Draw(Initial(_profile.DisplayName), avatar, letter);
    }
    TextStyle name;
    name.size = std::round(28 * s);
    name.weight = FontWeight::Bold;
    name.align = TextAlign::Center;
    name.outline = static_cast<std::int32_t>(std::round(1.5f * s));
    // Fitted to the card's width in target coordinates less 24 units a side, so a long name stays
    // inside. Without a text renderer there is nothing to measure with, and the name passes
    // through whole.
    const std::string shown =
        frame.text ? FitText(*frame.text, _profile.DisplayName, name, frame.ToTarget(card).width - 48 * s)
                   : _profile.DisplayName;
    DrawOverlayText(frame, shown, {cx, card.y + 156 * s}, name);
    TextStyle body;
    body.size = std::round(17 * s);
    body.align = TextAlign::Center;
    body.color = Color{0.78f, 0.84f, 0.96f, 1.0f};
    body.wrapWidth = card.width - 64 * s;
    DrawOverlayText(frame, "Sign in to keep your achievements, scores and saved games on all your devices.",
                    {cx, card.y + 198 * s}, body);

    DrawOverlayButton(frame, _buttons[0], "Sign in", OverlayButtonStyle::Primary);
    DrawOverlayButton(frame, _buttons[1], "Not now", OverlayButtonStyle::Secondary);
    // Show sets the flag but Layout adds the button, so the size is checked too before index 2 is
    // read.
    if (_offerCode && _buttons.size() > 2) {
        // A link rather than a third button: underlined text.
        const OverlayButton& code = _buttons[2];
        // Pointer hover, focus and press all light the link alike, and the underline follows the
        // same flag.
        const bool lit = frame.hovered == code.name || frame.focused == code.name || frame.pressed == code.name;
        TextStyle link;
        link.size = std::round(19 * s);
        link.weight = FontWeight::Bold;
        link.align = TextAlign::Center;
        link.verticalAlign = TextVerticalAlign::Middle;
        link.color = lit ? Color{1.0f, 1.0f, 1.0f, 1.0f} : Color{0.55f, 0.82f, 1.0f, 1.0f};
        const Vec2 at{code.rect.x + code.rect.width * 0.5f, code.rect.y + code.rect.height * 0.5f};
        DrawOverlayText(frame, "I have a code", at, link);
        if (frame.text) {
            // Measured with the link's own style so that the underline is as wide as the label,
            // not as the much wider button.
            const float w = frame.text->Measure("I have a code", link).x;
            frame.draw.FillRect(frame.ToTarget(Rect{at.x - w * 0.5f, at.y + 13 * s, w, 2 * s}),
                                lit ? Rgba8{255, 255, 255, 230} : Rgba8{140, 210, 255, 200});
        }
    }
}

}  // namespace zo

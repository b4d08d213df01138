// The link-code entry: eight boxes over an on-screen keyboard of the code's alphabet.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {

// Layout takes the key width from this as well as each key's row and column, so a change here
// reshapes the whole keyboard.
constexpr std::size_t kColumns = 8;

// A key's button name is the prefix plus exactly one character. OnButton checks for that length
// before typing the character, and Draw cuts the prefix off again to get the label.
std::string KeyName(char c) { return std::string(services_buttons::kCodeKeyPrefix) + c; }

}  // namespace

// Clears whatever an earlier entry left behind. Resetting _waiting matters most: while it is set,
// typing, deleting and joining are all ignored.
void CodeEntry::Show(std::function<void(std::string code)> onCode, std::function<void()> onBack) {
    _onCode = std::move(onCode);
    _onBack = std::move(onBack);
    _text.clear();
    _failure.clear();
    _waiting = false;
    _showing = true;
    _age = 0.0f;
}

// Ends the wait that Submit_ began. An empty failure means the code was accepted: the card closes
// and both callbacks are dropped without onBack being called. Otherwise the card stays open with
// the message, the boxes are emptied, and the callbacks are kept so that another code can be
// submitted.
void CodeEntry::Finish(std::string_view failure) {
    _waiting = false;
    if (failure.empty()) {
        _showing = false;
        _onCode = nullptr;
        _onBack = nullptr;
        _buttons.clear();
        return;
    }
    _failure = std::string(failure);
    _text.clear();
}

// On-screen and hardware keys both end up here, so this is where _text is kept to characters of
// kAlphabet and to at most kLength of them. Lower case is folded to upper case before the lookup.
void CodeEntry::Type_(char c) {
    if (_waiting) return;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kAlphabet.find(c) == std::string_view::npos || _text.size() >= kLength) return;
    // Only an accepted character clears the last failure; a rejected key leaves the message
    // readable.
    _failure.clear();
    _text += c;
}

void CodeEntry::Submit_() {
    if (_waiting || _text.size() != kLength || !_onCode) return;
    // Set before the call, because the callback may answer at once through Finish, which clears
    // the flag. Setting it afterwards would leave the card locked.
    _waiting = true;
    _onCode(_text);
}

void CodeEntry::OnButton(std::string_view name) {
    if (name == services_buttons::kCodeJoin) {
        Submit_();
    } else if (name == services_buttons::kCodeBack) {
        OnBack();
    } else if (name == services_buttons::kCodeDelete) {
        // The text is frozen while a submitted code is being checked.
        if (!_waiting && !_text.empty()) _text.pop_back();
    } else if (name.starts_with(services_buttons::kCodeKeyPrefix) &&
               name.size() == services_buttons::kCodeKeyPrefix.size() + 1) {
        Type_(name.back());
    }
}

// True means the key was consumed. That includes letters and digits Type_ then ignores, such as
// one outside the alphabet.
bool CodeEntry::OnKey(std::string_view key) {
    if (key == "Backspace") {
        OnButton(services_buttons::kCodeDelete);
        return true;
    }
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
        Type_(key[0]);
        return true;
    }
    // Return clicks the focused key; with no key focused yet, or a whole code typed, it joins.
    return false;
}

void CodeEntry::OnBack() {
    if (!_showing) return;
    _showing = false;
    _waiting = false;
    _buttons.clear();
    // The callback is moved out and the members are cleared before it runs, so that it can call
    // Show again without its new callbacks being wiped on return.
    auto onBack = std::move(_onBack);
    _onBack = nullptr;
    _onCode = nullptr;
    if (onBack) onBack();
}

// The enabled flags are worked out here from _waiting and _text, so a change in either reaches the
// buttons only with the next Layout.
void CodeEntry::Layout(const OverlayGeometry& g) {
    const float s = g.scale;
    _card = LinkCodeCardRect(g, 500, 640);
    _buttons.clear();
    const float bw = (_card.width - 72 * s) * 0.5f, bh = 64 * s;
    const float by = _card.y + _card.height - bh - 28 * s;
    // Join first: Return with nothing else focused submits.
    _buttons.push_back({std::string(services_buttons::kCodeJoin),
                        {_card.x + _card.width - 24 * s - bw, by, bw, bh},
                        !_waiting && _text.size() == kLength});
    _buttons.push_back({std::string(services_buttons::kCodeBack), {_card.x + 24 * s, by, bw, bh}, true});
    // The keyboard: the alphabet in rows of eight, then Delete at the end of the last row.
    const float gap = 8 * s;
    // Two side margins of 24 and seven gaps come off before dividing: a card 500 wide at scale 1
    // gives (500 - 48 - 56) / 8 = 49.5 per key.
    const float keyWidth = (_card.width - 48 * s - gap * static_cast<float>(kColumns - 1)) / kColumns;
    const float keyHeight = 52 * s;
    const float top = _card.y + 262 * s;
    // The bound is inclusive: the extra pass places Delete in the cell after the last character,
    // which starts a new row if the alphabet fills its rows exactly.
    for (std::size_t i = 0; i <= kAlphabet.size(); ++i) {
        const float x = _card.x + 24 * s + static_cast<float>(i % kColumns) * (keyWidth + gap);
        const float y = top + static_cast<float>(i / kColumns) * (keyHeight + gap);
        if (i == kAlphabet.size())
            _buttons.push_back({std::string(services_buttons::kCodeDelete), {x, y, keyWidth, keyHeight}, !_waiting});
        else
            _buttons.push_back({KeyName(kAlphabet[i]), {x, y, keyWidth, keyHeight}, !_waiting});
    }
}

void CodeEntry::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const TextStyle body = DrawLinkCodePanel(frame, _card, _age, "Enter a link code");
    const float cx = _card.x + _card.width * 0.5f;
    DrawOverlayText(frame, "On a device that is signed in, open OPTIONS and choose LINK A DEVICE to see its code.",
                    {cx, _card.y + 66 * s}, body);

    // The boxes: one per character, four and four.
    const float box = 44 * s, boxGap = 8 * s, middleGap = 22 * s;
    // Eight boxes have seven gaps, one of them the wider middle one, hence kLength - 2. At scale 1
    // that is 352 + 48 + 22 = 422.
    const float rowWidth = box * kLength + boxGap * (kLength - 2) + middleGap;
    float x = cx - rowWidth * 0.5f;
    const float y = _card.y + 136 * s;
    const bool blink = std::fmod(frame.realTime, 1.0) < 0.55;
    for (std::size_t i = 0; i < kLength; ++i) {
        const Rect r = frame.ToTarget(Rect{x, y, box, box * 1.2f});
        // With all the boxes filled, _text.size() equals kLength and no box is current, so the
        // cursor disappears.
        const bool current = i == _text.size() && !_waiting;
        frame.draw.FillRoundedRect(r, 8 * s, current ? Rgba8{44, 78, 150, 255} : Rgba8{20, 30, 64, 255});
        if (current && blink)
            frame.draw.FillRect({r.x + 10 * s, r.y + r.height - 10 * s, r.width - 20 * s, 3 * s},
                                Rgba8{140, 210, 255, 255});
        if (i < _text.size() && frame.text) {
            TextStyle letter;
            letter.size = std::round(28 * s);
            letter.weight = FontWeight::Bold;
            letter.align = TextAlign::Center;
            letter.verticalAlign = TextVerticalAlign::Middle;
            frame.text->Draw(std::string(1, _text[i]), {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, letter);
        }
        // The wide gap follows the fourth box, i == 3.
        x += box + (i == kLength / 2 - 1 ? middleGap : boxGap);
    }
    TextStyle note;
    note.size = std::round(16 * s);
    note.align = TextAlign::Center;
    note.wrapWidth = _card.width - 48 * s;
    if (_waiting) {
        note.color = Color{0.55f, 0.82f, 1.0f, 1.0f};
        DrawOverlayText(frame, "Checking the code...", {cx, _card.y + 204 * s}, note);
    } else if (!_failure.empty()) {
        note.color = Color{1.0f, 0.55f, 0.5f, 1.0f};
        DrawOverlayText(frame, _failure, {cx, _card.y + 204 * s}, note);
    }

    for (const OverlayButton& b : _buttons) {
        if (b.name == services_buttons::kCodeJoin)
            DrawOverlayButton(frame, b, "Join", OverlayButtonStyle::Primary);
        else if (b.name == services_buttons::kCodeBack)
            DrawOverlayButton(frame, b, "Back", OverlayButtonStyle::Secondary);
        else if (b.name == services_buttons::kCodeDelete)
            DrawOverlayButton(frame, b, "Del", OverlayButtonStyle::Secondary);
        else
            DrawOverlayButton(frame, b, std::string_view(b.name).substr(services_buttons::kCodeKeyPrefix.size()),
                              OverlayButtonStyle::Secondary);
    }
}

}  // namespace zo

/*
 * Sets the text on its own object to the wording for the input device used last. The choice is
 * made again on every update, so a change of device or of key bindings shows without any
 * notification. Only the keyboard wording has its placeholders filled in.
 */
#include "ui/device_prompt.h"

#include "platform/input/input_system.h"
#include "platform/widgets/text.h"

namespace zo {

namespace {

// "{Pause}" -> the first key of Pause, in capitals ("P"); an action without keys reads "-".
std::string WithKeys(std::string text, const KeyBindings& bindings) {
    for (std::size_t a = 0; a < kInputActionCount; ++a) {
        const auto action = static_cast<InputAction>(a);
        const std::string placeholder = "{" + std::string(ActionName(action)) + "}";
        // The second key stands in when the first slot is empty: keys "" and "p" give "P".
        std::string key = !bindings.Key(action, 0).empty() ? bindings.Key(action, 0) : bindings.Key(action, 1);
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (key.empty()) key = "-";
        // The search resumes at the inserted key, not after it. This ends because the key is in
        // capitals and cannot contain a placeholder such as "{Pause}".
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), key);
    }
    return text;
}

}  // namespace

void DevicePrompt::Reflect(FieldVisitor& v) {
    v.Field("Keyboard", Keyboard);
    v.Field("Gamepad", Gamepad);
    v.Field("Touch", Touch);
}

void DevicePrompt::Update() {
    Text* text = gameObject().GetComponent<Text>();
    const InputSystem* input = InputSystem::Of(world());
    if (!text || !input) return;
    switch (input->lastDevice()) {
        case InputDevice::Keyboard:
            text->text = WithKeys(Keyboard, input->keyBindings());
            break;
        case InputDevice::Gamepad:
            text->text = Gamepad;
            break;
        case InputDevice::Touch:
            text->text = Touch;
            break;
    }
}

}  // namespace zo

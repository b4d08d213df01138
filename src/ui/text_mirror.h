#pragma once
/// Shows what another text shows: the game-over dialog repeats the display's final score and wave
/// this way, in the display's own formats. It copies while its object is active.
#include "platform/core/game_object.h"

namespace zo {

class Text;

class TextMirror : public Component {
    ZO_COMPONENT(TextMirror, Component)
public:
    /// The text to repeat.
    Ref<Text> Source;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override { Copy_(); }
    void Update() override { Copy_(); }

private:
    void Copy_();
};

}  // namespace zo

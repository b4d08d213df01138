/*
 * Copies the source's string into the Text on its own object, writing only when the two differ.
 */
#include "ui/text_mirror.h"

#include "platform/widgets/text.h"

namespace zo {

void TextMirror::Reflect(FieldVisitor& v) { v.Field("Source", Source); }

void TextMirror::Copy_() {
    const Text* source = Source.get();
    Text* target = gameObject().GetComponent<Text>();
    if (source && target && target->text != source->text) target->text = source->text;
}

}  // namespace zo

/*
 * Keeps the watch button's caption, icon and colours in step with whether its video can be shown.
 * Update polls the video and touches the widgets only when the answer changes, with _ready holding
 * the last one applied.
 */
#include "ads/rewarded_video_button.h"

#include "ads/admob_rewarded_video.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"

namespace zo {

void RewardedVideoButton::Reflect(FieldVisitor& v) {
    v.Field("Video", Video);
    v.Field("Caption", Caption);
    v.Field("Icon", Icon);
    v.Field("ReadyText", ReadyText);
    v.Field("UnavailableText", UnavailableText);
    v.Field("ReadyColor", ReadyColor);
    v.Field("UnavailableColor", UnavailableColor);
}

void RewardedVideoButton::Update() {
    const AdmobRewardedVideo* video = Video.get();
    if (!video || !video->HasAdNetwork()) {
        gameObject().SetActive(false);  // nothing to watch in this run
        return;
    }
    const int ready = video->IsVideoReady() ? 1 : 0;
    // The starting -1 equals neither 0 nor 1, so the first look gets past this and sets every
    // widget.
    if (ready == _ready) return;
    _ready = ready;
    if (Text* caption = Caption.get()) {
        caption->text = ready ? ReadyText : UnavailableText;
        // Without the icon the caption takes the whole face, centred.
        if (auto* place = caption->gameObject().GetComponent<RectTransform>(); place && Icon) {
            // Read once, before the first write below; a later read could take the centred place
            // for the authored one.
            if (!_captionPlaceKnown) {
                _captionPlaceKnown = true;
                _captionPosition = place->anchoredPosition;
                _captionSize = place->sizeDelta;
            }
            // Only x moves: an authored (18, 2) becomes (0, 2) without a video.
            place->anchoredPosition = ready ? _captionPosition : Vec2{0.0f, _captionPosition.y};
            place->sizeDelta = ready ? _captionSize : Vec2{-24.0f, _captionSize.y};
        }
    }
    if (GameObject* icon = Icon.get()) icon->SetActive(ready == 1);
    if (UiImage* face = gameObject().GetComponent<UiImage>()) face->color = ready ? ReadyColor : UnavailableColor;
}

}  // namespace zo

/*
 * Compares the video's readiness with the last one shown on every update and switches caption and
 * face colour together when it differs. With no video or no ad network it deactivates its own
 * object instead.
 */
#include "ads/rewarded_video_button.h"

#include "ads/admob_rewarded_video.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"

namespace zo {

void RewardedVideoButton::Reflect(FieldVisitor& v) {
    v.Field("Video", Video);
    v.Field("Caption", Caption);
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
    // Skips unchanged frames, so a caption or colour set elsewhere stays until readiness next
    // flips.
    if (ready == _ready) return;
    _ready = ready;
    if (Text* caption = Caption.get()) caption->text = ready ? ReadyText : UnavailableText;
    if (UiImage* face = gameObject().GetComponent<UiImage>()) face->color = ready ? ReadyColor : UnavailableColor;
}

}  // namespace zo

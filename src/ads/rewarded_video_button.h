#pragma once
/// The look of the button that asks for the rewarded video (the game-over dialog's "watch to
/// revive"): bright with its call to action and its play icon while a video is ready, dimmed with
/// a short "no video" text and no icon (the caption centred on the button) while none is, and
/// hidden when the game runs without an ad network. The button stays
/// pressable while dimmed, so a press is always heard (the video component logs it and shows
/// nothing).
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class AdmobRewardedVideo;
class Text;
class UiImage;

class RewardedVideoButton : public Component {
    ZO_COMPONENT(RewardedVideoButton, Component)
public:
    /// The video the button asks for.
    Ref<AdmobRewardedVideo> Video;
    /// The button's caption, and its texts.
    Ref<Text> Caption;
    /// The play icon beside the caption, shown only while a video is ready.
    Ref<GameObject> Icon;
    std::string ReadyText = "WATCH AD TO REVIVE";
    std::string UnavailableText = "NO VIDEO AVAILABLE";
    /// The button's face (its own image), bright and dimmed.
    Color ReadyColor{0.96f, 0.72f, 0.18f, 1.0f};
    Color UnavailableColor{0.35f, 0.38f, 0.45f, 1.0f};

    void Reflect(FieldVisitor& v) override;
    /// Follows the video: the button is drawn only while its dialog is open, so this is cheap.
    void Update() override;

    /// Whether the button shows a ready video now.
    bool showsReady() const { return _ready == 1; }

private:
    /// -1 before the first look, then 0 or 1.
    int _ready = -1;
    /// The caption's authored place beside the icon, read at the first look.
    bool _captionPlaceKnown = false;
    Vec2 _captionPosition, _captionSize;
};

}  // namespace zo

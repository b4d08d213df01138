#include "ui/dialog_controller.h"

#include <algorithm>
#include <utility>

#include "platform/core/world.h"
#include "platform/widgets/graphic.h"

namespace zo {

namespace {
constexpr std::string_view kContentName = "content";
constexpr std::string_view kBackdropName = "dim";
}  // namespace

void DialogController::Awake() {
    _initialScale = gameObject().localScale();
    _content = Ref<GameObject>(gameObject().FindChild(kContentName));
    if (GameObject* backdrop = gameObject().FindChild(kBackdropName)) {
        if (Graphic* graphic = backdrop->GetComponent<Graphic>()) {
            _backdrop = Ref<Graphic>(graphic);
            _backdropAlpha = graphic->color.a;
        }
    }
}

bool DialogController::IsShown() const { return gameObject().activeSelf(); }

bool DialogController::IsClosing() const {
    const TweenSystem& tweens = world().tweens();
    return std::any_of(_closing.begin(), _closing.end(), [&](TweenId id) { return tweens.IsRunning(id); });
}

GameObject* DialogController::Content_() {
    // Hide may come before the dialog was ever active (and so before Awake found the child).
    if (!_content) _content = Ref<GameObject>(gameObject().FindChild(kContentName));
    return _content.get();
}

void DialogController::Show() {
    gameObject().SetActive(true);  // the first activation runs Awake, which finds the content
    // A close still in flight would make the dialog inactive under the player's eyes; the latest
    // request wins, and the close's completion step is dropped with it.
    TweenSystem& tweens = world().tweens();
    for (const TweenId id : _closing) tweens.Cancel(id);
    _closing.clear();
    GameObject* content = Content_();
    if (!content) return;
    content->SetLocalScale(Vec3::Zero());
    tweens.Scale(*content, _initialScale, {_animationDuration, Ease::Spring, true});
    if (Graphic* backdrop = _backdrop.get()) backdrop->color.a = 0.0f;
    FadeBackdrop_(_backdropAlpha);
}

void DialogController::Hide(std::function<void()> onComplete) {
    GameObject* content = Content_();
    if (!content) {
        gameObject().SetActive(false);
        if (onComplete) onComplete();
        return;
    }
    TweenSystem& tweens = world().tweens();
    std::erase_if(_closing, [&](TweenId id) { return !tweens.IsRunning(id); });
    const Ref<DialogController> self(this);
    // The spring swings past its end; shrinking towards zero that would turn the content inside
    // out for a frame, so the scale stops at zero instead.
    const Vec3 from = content->localScale();
    const Ref<GameObject> target(content);
    _closing.push_back(tweens.Value(
        *content, 0.0f, 1.0f, {_animationDuration, Ease::Spring, true},
        [target, from](float v) {
            if (GameObject* shrinking = target.get()) shrinking->SetLocalScale(from * std::max(0.0f, 1.0f - v));
        },
        [self, onComplete = std::move(onComplete)] {
            if (DialogController* dialog = self.get()) dialog->gameObject().SetActive(false);
            if (onComplete) onComplete();
        }));
    FadeBackdrop_(0.0f);
}

void DialogController::FadeBackdrop_(float toAlpha) {
    Graphic* backdrop = _backdrop.get();
    if (!backdrop) return;
    TweenSystem& tweens = world().tweens();
    if (_backdropFade) tweens.Cancel(_backdropFade);
    const Ref<Graphic> target(backdrop);
    _backdropFade = tweens.Value(backdrop->gameObject(), backdrop->color.a, toAlpha,
                                 {_animationDuration, Ease::Linear, true}, [target](float alpha) {
                                     if (Graphic* graphic = target.get()) graphic->color.a = alpha;
                                 });
}

}  // namespace zo

#include "ui/dialog_controller.h"

#include <algorithm>
#include <utility>

#include "platform/core/world.h"

namespace zo {

namespace {
constexpr std::string_view kContentName = "content";
}

void DialogController::Awake() {
    _initialScale = gameObject().localScale();
    _content = Ref<GameObject>(gameObject().FindChild(kContentName));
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
    _closing.push_back(tweens.Scale(*content, Vec3::Zero(), {_animationDuration, Ease::Spring, true},
                                    [self, onComplete = std::move(onComplete)] {
                                        if (DialogController* dialog = self.get())
                                            dialog->gameObject().SetActive(false);
                                        if (onComplete) onComplete();
                                    }));
}

}  // namespace zo

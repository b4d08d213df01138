#pragma once
/// The animated dialog: every dialog of the game opens by growing its "content" child from
/// nothing to full size and closes by shrinking it back, in real time, so that dialogs animate
/// while the game is paused or over.
///
/// A dialog object carries this component and one direct child named "content" that holds
/// everything visible. The dialog's own object is switched active and inactive; its content is
/// scaled. An optional direct child named "dim" (a backdrop graphic laid under the content) is not
/// scaled: it fades in and out with the content over the same time, to its authored opacity.
#include <functional>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/tween.h"
#include "platform/widgets/graphic.h"

namespace zo {

class DialogController : public Component {
    ZO_COMPONENT(DialogController, Component)
public:
    /// Reads the size the content grows to (this object's own local scale) and finds "content".
    void Awake() override;

    /// Opens the dialog: makes its object active, sets the content's scale to zero and grows it to
    /// full size in 0.3 s of real time with spring easing. Callable in any state; it always
    /// restarts from scale zero. A closing animation still running is cancelled together with its
    /// completion step, so the dialog stays open.
    void Show();
    /// Closes the dialog: shrinks the content from its current scale to zero in 0.3 s of real time
    /// with spring easing; then makes the dialog object inactive and runs `onComplete` (if given).
    /// The dialog stays active during the whole closing animation. The spring's swing past the end
    /// stops at scale zero, so the content is never drawn mirrored.
    void Hide(std::function<void()> onComplete = {});

    /// Whether the dialog's object is active (opening, open or closing).
    bool IsShown() const;
    /// Whether a closing animation is running.
    bool IsClosing() const;

    /// Interface buttons may call Show, and Hide without a completion step.
    static void Operations(OperationTable<DialogController>& t) {
        t.Add<&DialogController::Show>("Show");
        t.Add<&DialogController::HideFromButton_>("Hide");
    }

private:
    void HideFromButton_() { Hide(); }
    /// The content child, looked up again if the dialog has not been created yet.
    GameObject* Content_();
    /// Fades the backdrop from its present opacity to `toAlpha` over the animation's length.
    void FadeBackdrop_(float toAlpha);

    /// Length of the opening and the closing animation, seconds.
    float _animationDuration = 0.3f;
    /// The direct child named "content"; this is what is scaled.
    Ref<GameObject> _content;
    /// The dialog object's own local scale when it was created: the size the content grows to.
    Vec3 _initialScale = Vec3::One();
    /// The closing animations in flight (Show cancels them).
    std::vector<TweenId> _closing;
    /// The "dim" child's graphic, if there is one, and its authored opacity.
    Ref<Graphic> _backdrop;
    float _backdropAlpha = 1.0f;
    TweenId _backdropFade;
};

}  // namespace zo

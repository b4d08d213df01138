#pragma once
/// Tweens: a scale or a value moving from a start to an end over a duration with an easing curve,
/// in game time (frozen at time scale 0) or real time. A tween holds its target by handle: when the
/// target object is destroyed the tween ends without running its completion step.
///
/// A tween created during a frame makes its first step in the next frame's tween phase, so a 0.3 s
/// tween ends 18 frames after it was made.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace zo {

enum class Ease : std::uint8_t { Linear, EaseInOutElastic, EaseOutElastic, Spring };

/// The eased fraction of the way at progress t (0..1).
float Evaluate(Ease ease, float t);

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr explicit operator bool() const { return generation != 0; }
};

/// How a tween runs.
struct TweenOptions {
    float duration = 1.0f;
    Ease ease = Ease::Linear;
    /// Counts unscaled seconds, so it runs while the game is paused.
    bool realTime = false;
};

class TweenSystem {
public:
    /// Scales `target` from its current local scale to `to`.
    TweenId Scale(GameObject& target, Vec3 to, TweenOptions options, std::function<void()> onComplete = {});
    /// Moves a value from `from` to `to`, calling `onUpdate` with each eased value; `target` is the
    /// object whose life bounds the tween.
    TweenId Value(GameObject& target, float from, float to, TweenOptions options, std::function<void(float)> onUpdate,
                  std::function<void()> onComplete = {});
    /// Ends a tween without its completion step.
    void Cancel(TweenId id);
    void CancelAll(ObjectId target);
    bool IsRunning(TweenId id) const;
    std::size_t Count() const { return _live; }

    /// Advances every tween made before this frame by the game or real frame time.
    void Step(float deltaTime, float unscaledDeltaTime, std::int64_t frame);

private:
    struct Tween {
        ObjectId target{};
        GameObject* object = nullptr;
        bool isScale = false;
        bool running = false;
        TweenOptions options;
        Vec3 fromScale{}, toScale{};
        float from = 0.0f, to = 0.0f;
        float elapsed = 0.0f;
        std::int64_t createdFrame = 0;
        std::uint32_t generation = 1;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };
    TweenId Add_(Tween&& tween);
    void Finish_(std::uint32_t index);

    std::vector<Tween> _tweens;
    std::vector<std::uint32_t> _free;
    std::size_t _live = 0;
    std::int64_t _frame = 0;
};

}  // namespace zo

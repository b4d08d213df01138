/*
 * Keeps tweens in slots of one vector and reuses finished slots through a free list. An id pairs a
 * slot with its generation, which changes when the tween ends, so an old id can't reach the slot's
 * next tenant. Step advances the running tweens, applies the eased value and frees those that are
 * done. Callbacks run in the middle of that loop and may add or cancel tweens, so slots are looked
 * up again by index after each one.
 */
#include "platform/core/tween.h"

#include "platform/core/det_math.h"
#include "platform/core/game_object.h"

namespace zo {

float Evaluate(Ease ease, float t) {
    const float u = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return u;
        case Ease::EaseOutElastic: {
            // The ends are returned as they are because the decaying wave has not died out at 1:
            // there the formula gives about 1.0005.
            if (u <= 0.0f || u >= 1.0f) return u;
            const float period = 0.3f;
            return DetExp2(-10.0f * u) * DetSin((u - period / 4.0f) * (2.0f * kPi) / period) + 1.0f;
        }
        case Ease::EaseInOutElastic: {
            if (u <= 0.0f || u >= 1.0f) return u;
            const float period = 0.3f * 1.5f;
            const float s = period / 4.0f;
            const float x = u * 2.0f - 1.0f;
            // x runs from -1 to 1, and the two halves meet at u = 0.5: with x = 0 the sine is -1,
            // so both formulas give 0.5.
            if (x < 0.0f) return -0.5f * DetExp2(10.0f * x) * DetSin((x - s) * (2.0f * kPi) / period);
            return DetExp2(-10.0f * x) * DetSin((x - s) * (2.0f * kPi) / period) * 0.5f + 1.0f;
        }
        case Ease::Spring: {
            // Overshoots the end and swings back; exactly 1 at u = 1.
            const float v =
                (DetSin(u * kPi * (0.2f + 2.5f * u * u * u)) * DetPow(1.0f - u, 2.2f) + u) * (1.0f + 1.2f * (1.0f - u));
            return v;
        }
    }
    return u;
}

TweenId TweenSystem::Add_(Tween&& tween) {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_tweens.size());
        _tweens.emplace_back();
    }
    // The slot's generation must outlive the assignment below. A fresh Tween carries generation 1,
    // which could make an id from the slot's first use valid again.
    const std::uint32_t generation = _tweens[index].generation;
    _tweens[index] = std::move(tween);
    _tweens[index].generation = generation;
    _tweens[index].running = true;
    _tweens[index].createdFrame = _frame;
    ++_live;
    return {index, generation};
}

TweenId TweenSystem::Scale(GameObject& target, Vec3 to, TweenOptions options, std::function<void()> onComplete) {
    Tween t;
    t.target = target.id();
    t.object = &target;
    t.isScale = true;
    t.options = options;
    t.fromScale = target.localScale();
    t.toScale = to;
    t.onComplete = std::move(onComplete);
    return Add_(std::move(t));
}

TweenId TweenSystem::Value(GameObject& target, float from, float to, TweenOptions options,
                           std::function<void(float)> onUpdate, std::function<void()> onComplete) {
    Tween t;
    t.target = target.id();
    t.object = &target;
    t.options = options;
    t.from = from;
    t.to = to;
    t.onUpdate = std::move(onUpdate);
    t.onComplete = std::move(onComplete);
    return Add_(std::move(t));
}

// Frees a slot that must be running: a second call would put the index in the free list twice and
// count _live down too far. The generation skips 0 when it wraps, since a TweenId with generation
// 0 tests as false.
void TweenSystem::Finish_(std::uint32_t index) {
    Tween& t = _tweens[index];
    t.running = false;
    t.onUpdate = nullptr;
    t.onComplete = nullptr;
    if (++t.generation == 0) t.generation = 1;
    _free.push_back(index);
    --_live;
}

void TweenSystem::Cancel(TweenId id) {
    if (IsRunning(id)) Finish_(id.index);
}

void TweenSystem::CancelAll(ObjectId target) {
    for (std::uint32_t i = 0; i < _tweens.size(); ++i)
        if (_tweens[i].running && _tweens[i].target == target) Finish_(i);
}

bool TweenSystem::IsRunning(TweenId id) const {
    return id.index < _tweens.size() && _tweens[id.index].running && _tweens[id.index].generation == id.generation;
}

void TweenSystem::Step(float deltaTime, float unscaledDeltaTime, std::int64_t frame) {
    _frame = frame;
    // Slots that callbacks append during the loop lie past this count and wait for a later Step.
    const std::size_t count = _tweens.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        // A tween added by a callback may land in a freed slot still ahead in this loop; it
        // carries the current frame number and is passed over.
        if (!_tweens[i].running || _tweens[i].createdFrame >= frame) continue;
        // This check must come before any use of t.object, a raw pointer that dangles once the
        // target is gone.
        if (!ObjectTable::IsAlive(_tweens[i].target)) {
            Finish_(i);  // the target is gone: no completion step
            continue;
        }
        Tween& t = _tweens[i];
        t.elapsed += t.options.realTime ? unscaledDeltaTime : deltaTime;
        const float progress = t.options.duration > 0.0f ? t.elapsed / t.options.duration : 1.0f;
        // Summed float frame times can end just short of the duration; the tolerance avoids an
        // extra frame. A duration of 0 or less is done on the first step.
        const bool done = progress >= 1.0f - 1e-6f;
        const float k = done ? 1.0f : Evaluate(t.options.ease, progress);
        if (t.isScale) {
            const Vec3 s = t.fromScale + (t.toScale - t.fromScale) * k;
            t.object->SetLocalScale(s);
        } else if (t.onUpdate) {
            // The callback may start or cancel tweens (and grow the vector): hold it outside.
            const float value = t.from + (t.to - t.from) * k;
            // The callback may cancel this tween and start another in the same slot. The
            // generation tells them apart, so the old callback is not put back into the new tween.
            const std::uint32_t generation = t.generation;
            auto update = std::move(t.onUpdate);
            update(value);
            if (!_tweens[i].running || _tweens[i].generation != generation) continue;
            _tweens[i].onUpdate = std::move(update);
        }
        if (done) {
            // The slot is freed before the completion step runs, so that step already finds the
            // tween ended and may start a new one in its place.
            auto complete = std::move(_tweens[i].onComplete);
            Finish_(i);
            if (complete) complete();
        }
    }
}

}  // namespace zo

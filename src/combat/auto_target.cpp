/*
 * Each Update does one of two things: it aims when Target resolves, otherwise it searches with the
 * rotation saved in Start, so a lost target resumes the search.
 */
#include "combat/auto_target.h"

#include "combat/aiming.h"

namespace zo {

void AutoTarget::Reflect(FieldVisitor& v) {
    v.EnumField("TargetType", TargetType, kTargetTypeNames);
    v.Field("Target", Target);
}

void AutoTarget::Start() { _initialRotation = gameObject().rotation(); }

void AutoTarget::Update() {
    if (const GameObject* target = Target.get())
        AimAt(gameObject(), *target);
    else
        SearchTarget(gameObject(), _initialRotation, TargetType, Target, _targetSearch);
}

}  // namespace zo

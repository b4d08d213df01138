#pragma once
/// The shield around the player's ship: catches the other side's bullets in the ship's place and
/// shows its strength on the shield bar.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace zo {

class SpriteRenderer;

/// A copy of the shield template, a child of the ship it protects. It pops up when it starts,
/// absorbs bullets until its strength runs out, and lets ships pass (ramming is not stopped).
class Shield : public Component {
    ZO_COMPONENT(Shield, Component)
public:
    /// Remaining strength; not clamped at 0.
    float Health = 100.0f;
    float MaxHealth = 100.0f;

    /// Health / MaxHealth (below 0 after a hit larger than what was left).
    float HealthPercent() const { return Health / MaxHealth; }

    void Reflect(FieldVisitor& v) override;
    /// Takes the renderer of its own object.
    void Awake() override;
    /// Moves to the centre of its ship, learns the ship's side, fills up, pops in and shows a
    /// full shield bar.
    void Start() override;
    /// A bullet of the other side does its damage to the shield and explodes; everything else
    /// passes.
    void OnTriggerEnter2D(GameObject& other) override;
    /// Takes `other` as a hit when it is a live bullet of the other side: its damage goes to the
    /// shield and it explodes. False (nothing happens) for anything else. The ship hands its own
    /// bullet contacts here while the shield is up, so the shield is hit in its place.
    bool TakeHit(GameObject& other);

    /// Shows `color` fully opaque (an alpha below 1 becomes 1).
    void Initialize(Color color);

private:
    Routine Animate_();
    void TakeDamage_(float damage);
    /// The tag of the ship it sits on, read when it starts (or at a contact before that).
    const std::string& ParentTag_();

    Ref<SpriteRenderer> _spriteRenderer;
    std::string _parentTag;
    bool _parentTagKnown = false;
};

}  // namespace zo

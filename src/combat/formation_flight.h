#pragma once
/// How an enemy ship flies once it has grown into its place in a formation. In formation it sways
/// about its place (and weaves, a figure of eight, when WeaveHeight is set), in a ripple along its
/// row. From the waves its kind unlocks them, it leaves the formation now and then: a strafing run
/// drops below the formation and crosses the field from side to side; a dive peels off, plunges at
/// the player's ship and either pulls up back to its place or goes on through the bottom of the
/// field and comes back in from the top. How many ships of the field are out at once, how often
/// they leave and how fast they fly grow with the wave.
///
/// The wave spawner keeps it off, with the ship's guns, until the ship has grown in. The place is
/// where the ship stands when the flight first runs. The guns keep firing on a run, but not while
/// the ship is outside the view (a bullet must start inside it to be cleaned up). A ship sheltered
/// by SpawnShelter is not dived at: a dive under way pulls up, so a revived ship is not rammed.
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class FormationFlight : public Component {
    ZO_COMPONENT(FormationFlight, Component)
public:
    /// World units to either side of the place.
    float SwayWidth = 0.3f;
    /// World units up and down, twice per sway: a figure of eight. 0 sways on a line.
    float WeaveHeight = 0.0f;
    /// Seconds per sway (there and back).
    float SwayPeriod = 4.0f;
    /// Fraction of a sway between neighbours one unit apart, so a row ripples.
    float PhaseBySlot = 0.15f;

    /// The first wave whose ships of this kind make strafing runs; 0: never.
    std::int32_t StrafeFromWave = 0;
    /// How far below its place a strafing run crosses the field.
    float StrafeDepth = 2.5f;
    /// The first wave whose ships of this kind dive at the player; 0: never.
    std::int32_t DiveFromWave = 0;
    /// Dives go on through the bottom of the field and come back in from the top; otherwise they
    /// pull up just above the player's ship and fly back.
    bool DiveThrough = false;
    /// World units per second along a run's path, at the wave that first unlocks a run.
    float AttackSpeed = 3.5f;
    /// Fraction of AttackSpeed added per later wave, up to MaxAttackSpeed.
    float SpeedByWave = 0.03f;
    float MaxAttackSpeed = 6.5f;
    /// Mean seconds in formation between two runs at the first unlocking wave; a fraction
    /// IntervalByWave less per later wave, down to MinAttackInterval.
    float AttackInterval = 7.0f;
    float IntervalByWave = 0.04f;
    float MinAttackInterval = 2.5f;
    /// Ships of the field out on a run at once: AttackersAtOnce + AttackersByWave × (wave − 1),
    /// rounded down, as this ship's kind counts them.
    float AttackersAtOnce = 1.0f;
    float AttackersByWave = 0.1f;
    /// Degrees the ship banks per world unit per second of sideways speed, at most MaxBank.
    float BankBySpeed = 7.0f;
    float MaxBank = 30.0f;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    /// True while the ship is out of its formation on a run.
    bool IsAttacking() const { return _state != State::formation; }
    /// The ship's velocity over the last frame, world units per second.
    Vec2 velocity() const { return _velocity; }

private:
    enum class State : std::uint8_t { formation, strafe_in, strafe_across, peel, plunge, exit, reenter, back };
    /// One curve of a run: a quadratic Bézier flown in `seconds`.
    struct Leg {
        Vec2 from, control, to;
        float seconds = 1.0f;
    };

    std::int32_t Wave_() const;
    /// The place's pose in formation at the current sway phase.
    Vec2 FormationPose_() const;
    float AttackSpeed_() const;
    float NextInterval_();
    bool MayAttack_() const;
    void StartAttack_();
    /// Starts the leg after the current one ends.
    void NextLeg_();
    void Fly_(State state, Vec2 control, Vec2 to);
    /// Turns back to the place from where the ship is.
    void Return_();
    void HoldFire_(bool hold);

    bool _hasPlace = false;
    Vec2 _place{};
    float _baseRotation = 0.0f;
    float _phase = 0.0f;  // sway phase, in sways; stands still while out on a run
    float _timer = 0.0f;  // seconds until the next run
    State _state = State::formation;
    Leg _leg;
    float _legTime = 0.0f;
    float _side = 1.0f;  // which way the current run turns
    Vec2 _velocity{};
    bool _fireHeld = false;
};

}  // namespace zo

#include "combat/formation_flight.h"

#include <algorithm>
#include <cmath>

#include "combat/auto_fire.h"
#include "combat/player.h"
#include "combat/spawn_shelter.h"
#include "gameplay/game_controller.h"
#include "platform/core/camera.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace zo {

namespace {

/// A smooth wave of period 1 between −1 and 1, shaped like a sine (two parabolas): plain
/// arithmetic, so the flight is the same on every machine.
float Swing(float phase) {
    const float f = phase - std::floor(phase);
    return f < 0.5f ? 16.0f * f * (0.5f - f) : -16.0f * (f - 0.5f) * (1.0f - f);
}

Vec2 Bezier(Vec2 a, Vec2 b, Vec2 c, float u) {
    const float v = 1.0f - u;
    return a * (v * v) + b * (2.0f * v * u) + c * (u * u);
}

/// About the length of a quadratic Bézier: between its chord and its control polygon.
float ApproxLength(Vec2 a, Vec2 b, Vec2 c) {
    return 0.5f * (Vec2::Distance(a, c) + Vec2::Distance(a, b) + Vec2::Distance(b, c));
}

/// The view the field is played in; a portrait field of 12 units when there is no camera.
Rect FieldView(const World& world) {
    if (const Camera* camera = world.mainCamera()) return camera->WorldViewRect();
    return {-3.375f, -6.0f, 6.75f, 12.0f};
}

/// Runs keep this far inside the view's sides.
constexpr float kSideMargin = 0.55f;
/// How far above the player's ship a dive that pulls up bottoms out.
constexpr float kPullUpHeight = 1.1f;
/// How far beyond the view a dive through the field goes before it comes back in from the top.
constexpr float kOutside = 1.2f;
/// Seconds to the next try when the field is full of ships on runs.
constexpr float kRetrySeconds = 0.5f;

const Player* LivePlayer(const World& world) {
    const Player* player = world.FindObjectOfType<Player>();
    return player && !player->IsDead() ? player : nullptr;
}

bool Sheltered(const Player& player) {
    const SpawnShelter* shelter = player.gameObject().GetComponent<SpawnShelter>();
    return shelter && shelter->IsSheltering();
}

}  // namespace

void FormationFlight::Reflect(FieldVisitor& v) {
    v.Field("SwayWidth", SwayWidth);
    v.Field("WeaveHeight", WeaveHeight);
    v.Field("SwayPeriod", SwayPeriod);
    v.Field("PhaseBySlot", PhaseBySlot);
    v.Field("StrafeFromWave", StrafeFromWave);
    v.Field("StrafeDepth", StrafeDepth);
    v.Field("DiveFromWave", DiveFromWave);
    v.Field("DiveThrough", DiveThrough);
    v.Field("AttackSpeed", AttackSpeed);
    v.Field("SpeedByWave", SpeedByWave);
    v.Field("MaxAttackSpeed", MaxAttackSpeed);
    v.Field("AttackInterval", AttackInterval);
    v.Field("IntervalByWave", IntervalByWave);
    v.Field("MinAttackInterval", MinAttackInterval);
    v.Field("AttackersAtOnce", AttackersAtOnce);
    v.Field("AttackersByWave", AttackersByWave);
    v.Field("BankBySpeed", BankBySpeed);
    v.Field("MaxBank", MaxBank);
}

void FormationFlight::OnEnable() {
    // The place is where the ship stands when the flight first runs (where the spawner put it);
    // being switched off and on again does not move it.
    if (_hasPlace) return;
    _hasPlace = true;
    _place = gameObject().position().xy();
    _baseRotation = gameObject().transform().localRotation;
    _phase = PhaseBySlot * _place.x;
    _phase -= std::floor(_phase);
    // The first run comes sooner than the later ones, so a wave gets going.
    _timer = NextInterval_() * 0.6f;
}

std::int32_t FormationFlight::Wave_() const {
    const GameController* controller = GameController::Instance.get();
    return controller ? std::max(controller->Waves, 1) : 1;
}

Vec2 FormationFlight::FormationPose_() const {
    return {_place.x + SwayWidth * Swing(_phase), _place.y + WeaveHeight * Swing(2.0f * _phase)};
}

namespace {
/// The first wave from which a kind makes any run, or 0.
std::int32_t FirstRunWave(std::int32_t strafe, std::int32_t dive) {
    if (strafe <= 0) return std::max(dive, 0);
    if (dive <= 0) return strafe;
    return std::min(strafe, dive);
}
}  // namespace

float FormationFlight::AttackSpeed_() const {
    const std::int32_t later = std::max(Wave_() - FirstRunWave(StrafeFromWave, DiveFromWave), 0);
    return std::min(AttackSpeed * (1.0f + SpeedByWave * static_cast<float>(later)), std::max(MaxAttackSpeed, 0.1f));
}

float FormationFlight::NextInterval_() {
    const std::int32_t later = std::max(Wave_() - FirstRunWave(StrafeFromWave, DiveFromWave), 0);
    const float mean =
        std::max(AttackInterval * (1.0f - IntervalByWave * static_cast<float>(later)), MinAttackInterval);
    return mean * world().random().Range(0.6f, 1.4f);
}

bool FormationFlight::MayAttack_() const {
    const std::int32_t wave = Wave_();
    const bool strafe = StrafeFromWave > 0 && wave >= StrafeFromWave;
    const bool dive = DiveFromWave > 0 && wave >= DiveFromWave;
    if (!strafe && !dive) return false;
    const Player* player = LivePlayer(world());
    if (!player) return false;
    if (!strafe && Sheltered(*player)) return false;
    const auto allowed = static_cast<std::int32_t>(AttackersAtOnce + AttackersByWave * static_cast<float>(wave - 1));
    std::int32_t out = 0;
    world().ForEachOfType(FormationFlight::StaticType(), [&](Component* c) {
        if (static_cast<const FormationFlight*>(c)->IsAttacking()) ++out;
    });
    return out < allowed;
}

void FormationFlight::StartAttack_() {
    const std::int32_t wave = Wave_();
    const bool strafe = StrafeFromWave > 0 && wave >= StrafeFromWave;
    bool dive = DiveFromWave > 0 && wave >= DiveFromWave;
    if (const Player* player = LivePlayer(world()); !player || Sheltered(*player)) dive = false;
    if (strafe && dive) dive = world().random().Value() < 0.5f;
    const Vec2 at = FormationPose_();
    // Out toward the nearer side of the field; a ship in the middle picks one.
    _side = at.x > 0.05f ? 1.0f : (at.x < -0.05f ? -1.0f : (world().random().Value() < 0.5f ? -1.0f : 1.0f));
    _leg.to = at;  // where the first leg starts
    if (dive) {
        // A small loop up and out before the plunge.
        Fly_(State::peel, at + Vec2{_side * 0.9f, 0.9f}, at + Vec2{_side * 1.3f, -0.2f});
        return;
    }
    const Rect view = FieldView(world());
    const float edge = view.x + view.width * 0.5f + _side * (view.width * 0.5f - kSideMargin);
    const float y = std::max(_place.y - StrafeDepth, view.y + view.height * 0.3f);
    Fly_(State::strafe_in, {at.x + _side * 0.4f, y + 0.6f}, {edge, y});
}

void FormationFlight::Fly_(State state, Vec2 control, Vec2 to) {
    _state = state;
    _leg.from = _leg.to;
    _leg.control = control;
    _leg.to = to;
    _leg.seconds = std::max(ApproxLength(_leg.from, control, to) / AttackSpeed_(), 0.2f);
    _legTime = 0.0f;
}

void FormationFlight::Return_() {
    const Vec2 at = gameObject().position().xy();
    const Vec2 home = FormationPose_();
    _leg.to = at;
    Fly_(State::back, {at.x + (home.x - at.x) * 0.2f + _side * 0.8f, at.y + (home.y - at.y) * 0.35f}, home);
}

void FormationFlight::NextLeg_() {
    const Rect view = FieldView(world());
    const Vec2 at = _leg.to;
    switch (_state) {
        case State::peel: {
            const Player* player = LivePlayer(world());
            Vec2 aim = player ? player->gameObject().position().xy() : Vec2{at.x, view.y + 1.5f};
            if (!DiveThrough) aim.y += kPullUpHeight;
            aim.y = std::min(aim.y, at.y - 1.0f);
            // Straight down at first, bending toward the ship on the way.
            Fly_(State::plunge, {at.x, at.y - 0.5f * (at.y - aim.y)}, aim);
            return;
        }
        case State::plunge: {
            if (!DiveThrough) {
                Return_();
                return;
            }
            // On along the plunge's last heading, out through the bottom of the field.
            Vec2 heading = (_leg.to - _leg.control).Normalized();
            if (heading.y > -0.3f) heading = Vec2{heading.x, -1.0f}.Normalized();
            const float drop = at.y - (view.y - kOutside);
            float x = at.x + heading.x / -heading.y * drop;
            x = Clamp(x, view.x + kSideMargin, view.x + view.width - kSideMargin);
            const Vec2 out{x, view.y - kOutside};
            Fly_(State::exit, (at + out) * 0.5f, out);
            return;
        }
        case State::exit: {
            // Back in from above the top, straight down into the place.
            const Vec2 home = FormationPose_();
            _leg.to = {_place.x, view.y + view.height + kOutside};
            Fly_(State::reenter, {home.x, home.y + 1.0f}, home);
            return;
        }
        case State::strafe_in: {
            const float across = view.x + view.width * 0.5f - _side * (view.width * 0.5f - kSideMargin);
            // A shallow sag toward the player's ship in the middle of the run.
            Fly_(State::strafe_across, {(at.x + across) * 0.5f, at.y - 0.6f}, {across, at.y});
            return;
        }
        case State::strafe_across:
            _side = -_side;
            Return_();
            return;
        case State::reenter:
        case State::back:
        case State::formation:
            _state = State::formation;
            _timer = NextInterval_();
            return;
    }
}

void FormationFlight::HoldFire_(bool hold) {
    if (hold == _fireHeld) return;
    _fireHeld = hold;
    if (AutoFire* autoFire = gameObject().GetComponent<AutoFire>()) autoFire->SetEnabled(!hold);
}

void FormationFlight::Update() {
    const float dt = world().time().deltaTime;
    if (dt <= 0.0f) return;
    GameObject& self = gameObject();
    const Vec3 before = self.position();
    Vec2 now;
    bool jumped = false;
    if (_state == State::formation) {
        if (SwayPeriod > 0.0f) {
            _phase += dt / SwayPeriod;
            _phase -= std::floor(_phase);
        }
        now = FormationPose_();
        _timer -= dt;
        if (_timer <= 0.0f) {
            if (MayAttack_())
                StartAttack_();
            else
                _timer = kRetrySeconds;
        }
    } else {
        // A ship that has just come back (a revive) is not dived at: the dive pulls up, or goes on
        // out of the field when it is already below the ship.
        if (_state == State::peel || _state == State::plunge) {
            if (const Player* player = LivePlayer(world()); player && Sheltered(*player)) {
                if (DiveThrough && before.y < player->gameObject().position().y) {
                    _state = State::plunge;
                    _leg.to = before.xy();
                    _leg.control = before.xy() + Vec2{0.0f, 0.5f};
                    NextLeg_();
                } else {
                    _side = before.x >= player->gameObject().position().x ? 1.0f : -1.0f;
                    Return_();
                }
            }
        }
        _legTime += dt;
        const float u = std::min(_legTime / _leg.seconds, 1.0f);
        now = Bezier(_leg.from, _leg.control, _leg.to, u);
        if (u >= 1.0f) {
            const State ended = _state;
            NextLeg_();
            // A dive through the field leaves at the bottom and comes back in at the top.
            if (ended == State::exit) {
                now = _leg.from;
                jumped = true;
            }
        }
    }
    self.SetPosition({now.x, now.y, before.z});
    _velocity = jumped ? Vec2{} : (now - before.xy()) / dt;
    self.transform().localRotation = _baseRotation + Clamp(_velocity.x * BankBySpeed, -MaxBank, MaxBank);
    // Guns fire on a run only from well inside the view: a bullet must start in it to be cleaned up.
    const Rect view = FieldView(world());
    const Rect inner{view.x, view.y + 0.6f, view.width, view.height - 0.8f};
    HoldFire_(IsAttacking() && !inner.Contains(now));
}

}  // namespace zo

#include "gameplay/pilot_planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zo {

namespace {

/// Seconds of flight every manoeuvre is judged over.
constexpr float kHorizon = 1.0f;
/// Extra clearance asked of every threat: contacts are sampled once a frame, and a bullet and the
/// ship together close up to a fifth of a unit between two samples.
constexpr float kMargin = 0.1f;
/// Clearance below which a near miss still counts against a manoeuvre.
constexpr float kNearMiss = 0.45f;
constexpr float kHitCost = 100.0f;
constexpr float kNearMissCost = 1.5f;
/// A bullet absorbed by the shield costs only a part of the shield.
constexpr float kShieldedBulletFactor = 0.12f;
constexpr std::int32_t kDirections = 16;
constexpr float kLongestManoeuvre = 0.6f;

/// How much a threat at `seconds` from now weighs: what comes soonest matters most.
float Urgency(float seconds) { return 1.0f / (0.25f + seconds); }

/// The closest a point at `offset` moving at `velocity` relative to the ship comes to it over
/// [0, duration]: the squared distance, and when.
struct Pass {
    float distance2;
    float time;
};
Pass Closest(Vec2 offset, Vec2 velocity, float duration) {
    const float a = Vec2::Dot(velocity, velocity);
    const float t = a < 1e-12f ? 0.0f : Clamp(-Vec2::Dot(offset, velocity) / a, 0.0f, duration);
    const Vec2 r = offset + velocity * t;
    return {Vec2::Dot(r, r), t};
}

/// When such a point, which does come within `reach`, first does so.
float Entry(Vec2 offset, Vec2 velocity, float reach) {
    const float c = Vec2::Dot(offset, offset) - reach * reach;
    if (c <= 0.0f) return 0.0f;  // already within (a still point is only ever found so)
    const float a = Vec2::Dot(velocity, velocity);
    const float b = Vec2::Dot(offset, velocity);
    return (-b - std::sqrt(std::max(b * b - a * c, 0.0f))) / a;
}

/// How long the ship can move at `velocity` from `from` before it leaves `bounds` (it may always
/// move back in from outside).
float TimeInside(Vec2 from, Vec2 velocity, const Rect& bounds, float wanted) {
    float t = wanted;
    auto limit = [&t](float position, float speed, float lo, float hi) {
        if (speed > 0.0f) t = std::min(t, std::max(0.0f, (hi - position) / speed));
        if (speed < 0.0f) t = std::min(t, std::max(0.0f, (lo - position) / speed));
    };
    limit(from.x, velocity.x, bounds.x, bounds.x + bounds.width);
    limit(from.y, velocity.y, bounds.y, bounds.y + bounds.height);
    return t;
}

}  // namespace

float PilotPlanner::Danger_(const PilotView& view, const Plan& plan, Vec2& end) const {
    const Vec2 velocity = plan.direction * (view.shipSpeed * plan.speedFactor);
    const float moving = TimeInside(view.ship, velocity, view.bounds, plan.seconds);
    end = view.ship + velocity * moving;
    const float resting = kHorizon - moving;
    float danger = 0.0f;
    for (const PilotThreat& threat : _near) {
        // Moving, then resting at the end: the closest approach in each part, without a square
        // root unless the threat comes near.
        const float reach = threat.radius + view.shipRadius + kMargin;
        const Vec2 offset = threat.position - view.ship;
        const Vec2 relative = threat.velocity - velocity;
        const Vec2 later = threat.position + threat.velocity * moving - end;
        const bool bullet = threat.velocity.x != 0.0f || threat.velocity.y != 0.0f;
        const float weight = bullet && view.shielded ? kShieldedBulletFactor : 1.0f;
        const Pass first = Closest(offset, relative, moving);
        float hit = -1.0f;
        if (first.distance2 < reach * reach) {
            hit = Entry(offset, relative, reach);
        } else if (const Pass second = Closest(later, threat.velocity, resting); second.distance2 < reach * reach) {
            hit = moving + Entry(later, threat.velocity, reach);
        } else {
            const bool firstCloser = first.distance2 < second.distance2;
            const float nearest2 = firstCloser ? first.distance2 : second.distance2;
            const float band = reach + kNearMiss;
            if (nearest2 < band * band) {
                const float closeness = 1.0f - (std::sqrt(nearest2) - reach) / kNearMiss;
                danger += kNearMissCost * weight * closeness * closeness *
                          Urgency(firstCloser ? first.time : second.time + moving);
            }
            continue;
        }
        danger += kHitCost * weight * Urgency(hit);
    }
    return danger;
}

float PilotPlanner::Goal_(const PilotView& view, Vec2 end) const {
    float cost = 0.35f * std::abs(end.y - view.homeY);
    if (view.preyX) cost += (0.7f + 3.0f * view.eagerness) * std::min(std::abs(end.x - *view.preyX), 3.0f);
    for (const PilotPickup& pickup : view.pickups) {
        if (pickup.value <= 0.0f) continue;
        // Where it will be by the time the ship can be there.
        const float eta = Vec2::Distance(view.ship, pickup.position) / std::max(view.shipSpeed, 0.1f);
        const Vec2 there = pickup.position + pickup.velocity * eta;
        const float d = Vec2::Distance(end, there);
        if (d < 4.0f) cost -= pickup.value * (1.0f - d / 4.0f);
    }
    return cost;
}

PilotMove PilotPlanner::Choose(const PilotView& view) {
    static const std::array<Vec2, kDirections> directions = [] {
        std::array<Vec2, kDirections> d{};
        for (std::int32_t i = 0; i < kDirections; ++i)
            d[static_cast<std::size_t>(i)] = Rotate({1.0f, 0.0f}, 360.0f * static_cast<float>(i) / kDirections);
        return d;
    }();
    struct Choice {
        Plan plan;
        Vec2 end;
        float cost = std::numeric_limits<float>::max();
    };
    // Only what can come near some manoeuvre's path is judged: the ship gets no further than its
    // longest manoeuvre takes it.
    const float farthest = view.shipSpeed * kLongestManoeuvre;
    _near.clear();
    for (const PilotThreat& threat : view.threats) {
        const float reach = threat.radius + view.shipRadius + kMargin + kNearMiss + farthest;
        if (Closest(threat.position - view.ship, threat.velocity, kHorizon).distance2 < reach * reach)
            _near.push_back(threat);
    }
    Choice best;
    auto consider = [&](const Plan& plan) {
        Vec2 end;
        float cost = Danger_(view, plan, end) + Goal_(view, end);
        // Changing course costs a little, so that equal choices do not alternate frame by frame.
        const bool still = plan.direction.x == 0.0f && plan.direction.y == 0.0f;
        const bool wasStill = _previousDirection.x == 0.0f && _previousDirection.y == 0.0f;
        if (still != wasStill || (!still && Vec2::Dot(plan.direction, _previousDirection) < 0.7f)) cost += 0.1f;
        if (cost < best.cost) best = {plan, end, cost};
    };
    consider({{}, 0.0f, 0.0f});
    for (const Vec2& d : directions) {
        for (const float seconds : {0.12f, 0.3f, kLongestManoeuvre}) consider({d, 1.0f, seconds});
        consider({d, 0.4f, 0.12f});
    }
    _previousDirection = best.plan.direction;
    return {best.plan.direction * best.plan.speedFactor, best.end};
}

}  // namespace zo

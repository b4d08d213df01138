// Finding the pairs of colliders that touch, one pair of meeting layers at a time.
#include <algorithm>

#include "platform/physics/contact_world_state.h"

namespace zo {

using physics_detail::EmptyBounds;
using physics_detail::kNoPolygon;
using physics_detail::LayerPlan;
using physics_detail::MakePair;
using physics_detail::PairKey;
using physics_detail::PairSide;

namespace {
std::uint32_t ProxySlot(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }
}  // namespace

void ContactWorld::State::PlanLayerPairs() {
    planCount = 0;
    for (Layer& layer : layerState) layer.treeInUse = false;
    const auto gridMax = static_cast<std::size_t>(std::max(settings.gridMaxColliders, 0));
    for (std::int32_t a = 0; a < kMaxCollisionLayers; ++a) {
        const std::size_t countA = LayerAt(a).members.size();
        if (countA == 0) continue;
        const std::uint32_t meets = layers.MeetMask(a);
        for (std::int32_t b = a; b < kMaxCollisionLayers; ++b) {
            if ((meets >> b & 1u) == 0) continue;
            const std::size_t countB = LayerAt(b).members.size();
            if (countB == 0) continue;
            LayerPlan& plan = plans[planCount++];
            const bool targetIsA = a == b || countA <= countB;
            plan.target = targetIsA ? a : b;
            plan.query = targetIsA ? b : a;
            plan.grid = a != b && std::min(countA, countB) <= gridMax;
            if (!plan.grid) LayerAt(plan.target).treeInUse = true;
        }
    }
}

physics_detail::PlacedShape ContactWorld::State::Shape(const Placement& at) const {
    const b2PolygonShape* polygon =
        at.polygon == kNoPolygon ? nullptr : &polygons[static_cast<std::size_t>(at.polygon)].placed;
    return {polygon, at.xf, at.circleCenter, at.circleRadius};
}

// Records the pair when the two colliders' shapes touch; their bounds already overlap.
void ContactWorld::State::TestPair(std::uint32_t indexA, std::uint32_t indexB) {
    const Placement& a = placements[indexA];
    const Placement& b = placements[indexB];
    if (a.owner != 0 && a.owner == b.owner) return;
    if (!physics_detail::ShapesOverlap(Shape(a), Shape(b))) return;
    pairs.Add(MakePair(PairSide(indexA, a.epoch), PairSide(indexB, b.epoch)));
}

void ContactWorld::State::SearchTree(const LayerPlan& plan) {
    // Tree query callback: tests one leaf of the tree against the querying collider.
    struct Candidates {
        State& state;
        const b2DynamicTree& tree;
        bool sameLayer;
        std::uint32_t query = 0;

        bool QueryCallback(std::int32_t proxy) {
            const std::uint32_t other = ProxySlot(tree.GetUserData(proxy));
            if (sameLayer && other <= query) return true;  // each pair of one layer once
            // The tree holds enlarged bounds.
            if (b2TestOverlap(state.bounds[query], state.bounds[other])) state.TestPair(query, other);
            return true;
        }
    };

    const Layer& target = LayerAt(plan.target);
    Candidates candidates{*this, target.tree, plan.target == plan.query};
    // Colliders outside everything in the tree skip the query altogether.
    b2AABB targetBounds = EmptyBounds();
    for (const std::uint32_t index : target.members) targetBounds.Combine(bounds[index]);
    for (const std::uint32_t index : LayerAt(plan.query).members) {
        const b2AABB& box = bounds[index];  // empty, overlapping nothing, when not solid
        if (!b2TestOverlap(box, targetBounds)) continue;
        candidates.query = index;
        target.tree.Query(&candidates, box);
    }
}

void ContactWorld::State::SearchGrid(const LayerPlan& plan) {
    grid.Clear();
    for (const std::uint32_t index : LayerAt(plan.target).members) {
        if (placements[index].solid) grid.Add(bounds[index], index);
    }
    if (grid.Size() == 0) return;
    const std::vector<std::uint32_t>& queries = LayerAt(plan.query).members;
    float reach = 0.0f;  // the largest half size of the colliders looked up
    b2AABB queryBounds = EmptyBounds();
    for (const std::uint32_t index : queries) {
        const b2AABB& box = bounds[index];  // empty bounds leave both alone
        const b2Vec2 half = 0.5f * (box.upperBound - box.lowerBound);
        reach = physics_detail::Larger(reach, physics_detail::Larger(half.x, half.y));
        queryBounds.Combine(box);
    }
    grid.Build(reach, queryBounds);
    for (const std::uint32_t index : queries) {
        // Bounds of colliders that are not solid are empty and meet nothing.
        grid.Query(bounds[index], [&](const physics_detail::GridItem& item) { TestPair(index, item.slot); });
    }
}

void ContactWorld::State::FindTouchingPairs() {
    pairs.BeginStep();
    for (std::size_t p = 0; p < planCount; ++p) {
        if (plans[p].grid) {
            SearchGrid(plans[p]);
        } else {
            SearchTree(plans[p]);
        }
    }
}

void ContactWorld::State::CollectBegan() {
    began.clear();
    pairs.EndStep([this](const PairKey& pair) {
        std::uint32_t a = physics_detail::SlotOf(pair.low), b = physics_detail::SlotOf(pair.high);
        if (slots[b].joined < slots[a].joined) std::swap(a, b);
        began.push_back(
            {ColliderId{a, slots[a].generation}, ColliderId{b, slots[b].generation}, slots[a].user, slots[b].user});
    });
    // In the order the colliders were enabled: the same in every replay of a game, wherever it
    // started (the slots' order is not).
    std::sort(began.begin(), began.end(), [this](const ContactBegin& x, const ContactBegin& y) {
        const Slot &xa = slots[x.a.index], &xb = slots[x.b.index], &ya = slots[y.a.index], &yb = slots[y.b.index];
        return xa.joined != ya.joined ? xa.joined < ya.joined : xb.joined < yb.joined;
    });
    physics_detail::KeepHeadroom(began);
}

}  // namespace zo

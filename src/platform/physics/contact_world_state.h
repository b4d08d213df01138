#pragma once
/// Internal to the contact module: what a ContactWorld holds, shared by the files that make up
/// its step (contact_world.cpp: the public calls; contact_world_placement.cpp: placing colliders
/// and keeping the trees; contact_world_search.cpp: finding the touching pairs).
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/cell_grid.h"
#include "platform/physics/contact_pairs.h"
#include "platform/physics/contact_world.h"
#include "platform/physics/shape_geometry.h"
#include "platform/physics/shape_overlap.h"

namespace zo {

namespace physics_detail {

inline constexpr std::int32_t kNoPolygon = -1;

/// What the exact test reads of a collider: its placed geometry (rebuilt whenever the collider
/// moves), its owner and contact epoch. Its bounds are kept apart, in State::bounds, so that the
/// search through many colliders reads 16 bytes of each.
struct Placement {
    b2Transform xf;
    b2Vec2 circleCenter;  // circles: the scaled centre in the object's frame
    float circleRadius = 0.0f;
    std::int32_t polygon = kNoPolygon;  // boxes and polygons: index into State::polygons
    std::uint64_t owner = 0;
    std::uint32_t epoch = 0;  // moves on whenever the collider must forget its pairs
    bool solid = false;       // has an area and finite bounds: takes part in the step
};

/// The rest of a collider: its authored data and bookkeeping.
struct Slot {
    ContactTransform transform;
    float placedRotation = 0.0f;  // what the placement's rotation was built from
    Vec2 placedScale;             // what the scaled shape was built from
    CircleShape localCircle;
    std::uint64_t user = 0;
    b2Vec2 syncedAt;                   // position when the tree leaf was last updated
    std::int32_t proxy = b2_nullNode;  // leaf in the layer's tree, when it has one
    std::uint32_t member = 0;          // position in the layer's member list while enabled
    std::uint32_t generation = 1;
    // When it was last enabled, counted over the world's life: contacts are reported in this
    // order, which depends only on the order of the game's own steps, not on which slot a
    // collider got (that depends on everything freed before, scenes long gone included).
    std::uint64_t joined = 0;
    std::int32_t layer = 0;
    bool alive = false;
    bool enabled = false;
    bool placed = false;        // placement built at least once since enabled
    bool shapeHasArea = false;  // the scaled shape is usable
    bool proxyStale = false;    // moved since its tree leaf was last updated
};

struct Polygon {
    LocalHull local;
    b2PolygonShape placed;  // scaled, in the object's frame
};

struct Layer {
    b2DynamicTree tree;
    std::vector<std::uint32_t> members;  // enabled colliders
    std::vector<std::uint32_t> moved;    // colliders whose leaf went stale since the last step
    bool treeInUse = false;              // some pair of layers queries this tree in this step
    bool staleProxies = false;           // leaves went stale while the tree was not in use
};

/// One pair of meeting layers for this step: the colliders of `query` are looked up in `target`
/// (the smaller layer, or the layer itself when it meets itself), through its tree or a grid.
struct LayerPlan {
    std::int32_t query = 0;
    std::int32_t target = 0;
    bool grid = false;
};

/// Bounds that overlap nothing, for colliders that are not solid.
inline b2AABB EmptyBounds() {
    b2AABB box;
    box.lowerBound.Set(INFINITY, INFINITY);
    box.upperBound.Set(-INFINITY, -INFINITY);
    return box;
}

}  // namespace physics_detail

struct ContactWorld::State {
    using Slot = physics_detail::Slot;
    using Placement = physics_detail::Placement;
    using Layer = physics_detail::Layer;

    ContactWorldSettings settings;
    CollisionLayers layers;
    std::vector<Slot> slots;
    std::vector<Placement> placements;  // parallel to slots
    std::vector<b2AABB> bounds;         // parallel to slots: tight bounds, empty when not solid
    std::vector<std::uint32_t> freeSlots;
    std::vector<physics_detail::Polygon> polygons;
    std::vector<std::int32_t> freePolygons;
    std::array<Layer, kMaxCollisionLayers> layerState;
    std::array<physics_detail::LayerPlan, kMaxCollisionLayers*(kMaxCollisionLayers + 1) / 2> plans;
    std::size_t planCount = 0;
    physics_detail::CellGrid grid;
    physics_detail::PairTracker pairs;
    std::vector<ContactBegin> began;
    std::int32_t colliderCount = 0;
    std::uint64_t joins = 0;  // colliders enabled so far

    Slot* Find(ColliderId id) {
        if (id.IsNull() || id.index >= slots.size()) return nullptr;
        Slot& slot = slots[id.index];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }
    const Slot* Find(ColliderId id) const { return const_cast<State*>(this)->Find(id); }
    Layer& LayerOf(const Slot& slot) { return layerState[static_cast<std::size_t>(slot.layer)]; }
    Layer& LayerAt(std::int32_t layer) { return layerState[static_cast<std::size_t>(layer)]; }

    // Placing colliders and keeping the trees (contact_world_placement.cpp).

    /// Gives the slot its local shape (a circle, or a polygon from the pool).
    void SetShape(std::uint32_t index, const ColliderShape& shape);
    /// Gives a removed collider's polygon back to the pool.
    void ReleaseShape(std::uint32_t index);
    /// Puts an enabled collider in its layer and places it.
    void Join(std::uint32_t index);
    /// Takes a collider out of its layer and makes it forget its pairs.
    void Leave(std::uint32_t index);
    /// Moves a solid circle that keeps its rotation and scale (a bullet in flight): only its
    /// position and bounds change. False when the general placement is needed. Inline: it is
    /// the call made for every bullet on every frame.
    bool MoveCircle(std::uint32_t index) {
        Slot& slot = slots[index];
        Placement& at = placements[index];
        const ContactTransform& t = slot.transform;
        if (at.polygon != physics_detail::kNoPolygon || !at.solid || t.rotation != slot.placedRotation ||
            t.scale != slot.placedScale) {
            return false;
        }
        const b2Vec2 p(t.position.x, t.position.y);
        const b2Vec2 center = p + b2Mul(at.xf.q, at.circleCenter);
        const float r = at.circleRadius;
        const b2Vec2 low(center.x - r, center.y - r), high(center.x + r, center.y + r);
        const float sum = low.x + low.y + high.x + high.y;
        if (!(sum - sum == 0.0f)) return false;  // not finite
        at.xf.p = p;
        bounds[index].lowerBound = low;
        bounds[index].upperBound = high;
        if (!slot.proxyStale) MarkMoved(index);
        return true;
    }
    /// Lists a collider whose tree leaf went stale. Out of line, so that a bullet's move (its
    /// leaf is stale already) runs without saving registers for a call.
    void MarkMoved(std::uint32_t index);
    /// Places an enabled collider where its transform says; its tree leaf follows on the step.
    void Refresh(std::uint32_t index);
    /// Brings the trees in use up to date; the others only remember that they are stale.
    void SyncTrees();

    // Finding the touching pairs (contact_world_search.cpp).

    /// Decides, for each pair of meeting layers with colliders, which layer is looked up and how.
    void PlanLayerPairs();
    void FindTouchingPairs();
    /// Turns the pairs that began to touch into contacts.
    void CollectBegan();

private:
    bool Place(Slot& slot, Placement& at, b2AABB& box);
    void SyncProxy(std::uint32_t index);
    void SearchTree(const physics_detail::LayerPlan& plan);
    void SearchGrid(const physics_detail::LayerPlan& plan);
    void TestPair(std::uint32_t indexA, std::uint32_t indexB);
    physics_detail::PlacedShape Shape(const Placement& at) const;
};

}  // namespace zo

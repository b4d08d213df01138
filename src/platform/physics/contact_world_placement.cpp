// Placing colliders in the world and keeping the layer trees up to date.
#include <cmath>

#include "platform/physics/contact_world_state.h"

namespace zo {

using physics_detail::kNoPolygon;

namespace {
// The cast stores the slot number in the tree's user pointer itself. It points at nothing and must
// not be dereferenced; ProxySlot in the search casts it back.
void* ProxyData(std::uint32_t slot) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot)); }
}  // namespace

// The slot must not hold a polygon on entry, because at.polygon is overwritten without going back
// to freePolygons. Only the local shape changes here: Place rescales it when slot.placed is false,
// which Join sets, or when the scale differs.
void ContactWorld::State::SetShape(std::uint32_t index, const ColliderShape& shape) {
    Placement& at = placements[index];
    if (const auto* circle = std::get_if<CircleShape>(&shape)) {
        slots[index].localCircle = *circle;
        at.polygon = kNoPolygon;
        return;
    }
    if (freePolygons.empty()) {
        at.polygon = static_cast<std::int32_t>(polygons.size());
        polygons.emplace_back();
    } else {
        at.polygon = freePolygons.back();
        freePolygons.pop_back();
    }
    // Taken only after the pool has grown, since emplace_back may move the polygons and leave an
    // earlier reference dangling.
    physics_detail::LocalHull& local = polygons[static_cast<std::size_t>(at.polygon)].local;
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
        local = physics_detail::BoxCorners(*box);
    } else {
        const auto& polygon = std::get<PolygonShape>(shape);
        local = physics_detail::ConvexHull(
            std::span<const Vec2>(polygon.points.data(), static_cast<std::size_t>(polygon.count)));
    }
}

// Resetting the index to kNoPolygon makes a second call harmless: the same polygon can't enter the
// free list twice.
void ContactWorld::State::ReleaseShape(std::uint32_t index) {
    Placement& at = placements[index];
    if (at.polygon != kNoPolygon) freePolygons.push_back(at.polygon);
    at.polygon = kNoPolygon;
    at.solid = false;
}

void ContactWorld::State::Join(std::uint32_t index) {
    Slot& slot = slots[index];
    Layer& layer = LayerOf(slot);
    // Must be read before the push_back, when the size is still the position the new entry will
    // get.
    slot.member = static_cast<std::uint32_t>(layer.members.size());
    slot.joined = ++joins;
    layer.members.push_back(index);
    // Makes Place rebuild rotation and scaled shape even if the transform still equals the values
    // cached from an earlier stay.
    slot.placed = false;
    Refresh(index);
}

// Removal fills the gap with the last member, so it takes constant time but changes the order.
// With members {4, 7, 9}, removing 4 gives {9, 7} and slot 9 gets member 0. If the collider is
// itself last, both writes change nothing.
void ContactWorld::State::Leave(std::uint32_t index) {
    Slot& slot = slots[index];
    Layer& layer = LayerOf(slot);
    const std::uint32_t last = layer.members.back();
    layer.members[slot.member] = last;
    slots[last].member = slot.member;
    layer.members.pop_back();
    if (slot.proxy != b2_nullNode) {
        layer.tree.DestroyProxy(slot.proxy);
        slot.proxy = b2_nullNode;
    }
    // Its index may still be listed in layer.moved; with the flag down, SyncTrees passes over that
    // entry.
    slot.proxyStale = false;
    // PairSide takes the epoch along with the index, so pairs recorded after a rejoin don't match
    // those from before.
    ++placements[index].epoch;
}

// Both callers check proxyStale first, so a collider that moves many times before a step is not
// listed again while its leaf is stale.
void ContactWorld::State::MarkMoved(std::uint32_t index) {
    Slot& slot = slots[index];
    slot.proxyStale = true;
    LayerOf(slot).moved.push_back(index);
}

void ContactWorld::State::Refresh(std::uint32_t index) {
    Slot& slot = slots[index];
    const bool solid = Place(slot, placements[index], bounds[index]);
    Layer& layer = LayerOf(slot);
    if (!solid) {
        // The leaf goes at once, not at the next SyncTrees. If the collider turns solid later,
        // SyncProxy finds b2_nullNode and creates a new one.
        if (slot.proxy != b2_nullNode) layer.tree.DestroyProxy(slot.proxy);
        slot.proxy = b2_nullNode;
        slot.proxyStale = false;
    } else if (!slot.proxyStale) {
        MarkMoved(index);
    }
}

// Rebuilds the placement from the transform, skipping what did not change, and returns whether
// the collider is solid. New values are used from registers, never read back from memory just
// written: reading back half-written data stalls the processor.
bool ContactWorld::State::Place(Slot& slot, Placement& at, b2AABB& box) {
    const ContactTransform& t = slot.transform;
    // Starts from the stored rotation, which stays valid when the angle is unchanged and the sine
    // and cosine are skipped.
    b2Rot q = at.xf.q;
    if (!slot.placed || t.rotation != slot.placedRotation) {
        // Not b2Rot::Set: the C library's sinf and cosf differ between machines.
        DetSinCos(t.rotation * kDegToRad, q.s, q.c);
        slot.placedRotation = t.rotation;
        at.xf.q = q;
    }
    const b2Vec2 p(t.position.x, t.position.y);
    at.xf.p = p;
    if (!slot.placed || t.scale != slot.placedScale) {
        if (at.polygon == kNoPolygon) {
            b2CircleShape circle;
            slot.shapeHasArea = physics_detail::ScaleCircle(slot.localCircle, t.scale, circle);
            at.circleCenter = circle.m_p;
            at.circleRadius = circle.m_radius;
        } else {
            physics_detail::Polygon& polygon = polygons[static_cast<std::size_t>(at.polygon)];
            slot.shapeHasArea = physics_detail::ScalePolygon(polygon.local, t.scale, polygon.placed);
        }
        slot.placedScale = t.scale;
    }
    slot.placed = true;
    // Uses the cached result, because an unchanged scale skips the block that computes it.
    bool solid = slot.shapeHasArea;
    if (solid && at.polygon == kNoPolygon) {
        const b2Vec2 center = p + b2Mul(q, at.circleCenter);
        const float r = at.circleRadius;
        box.lowerBound.Set(center.x - r, center.y - r);
        box.upperBound.Set(center.x + r, center.y + r);
        // One test for all four: a sum of finite bounds is finite unless near the float limit.
        solid = std::isfinite((center.x - r) + (center.y - r) + (center.x + r) + (center.y + r));
    } else if (solid) {
        polygons[static_cast<std::size_t>(at.polygon)].placed.ComputeAABB(&box, at.xf, 0);
        solid = box.IsValid();
    }
    // SearchTree and the query side of SearchGrid don't test solid; they rely on these bounds
    // overlapping nothing.
    if (!solid) box = physics_detail::EmptyBounds();
    at.solid = solid;
    return solid;
}

void ContactWorld::State::SyncProxy(std::uint32_t index) {
    Slot& slot = slots[index];
    const Placement& at = placements[index];
    b2DynamicTree& tree = LayerOf(slot).tree;
    if (slot.proxy == b2_nullNode) {
        slot.proxy = tree.CreateProxy(bounds[index], ProxyData(index));
    } else {
        // The displacement stretches the leaf's bounds ahead of a moving collider.
        tree.MoveProxy(slot.proxy, bounds[index], at.xf.p - slot.syncedAt);
    }
    // The next MoveProxy measures its displacement from here, so this must follow the call above.
    slot.syncedAt = at.xf.p;
    slot.proxyStale = false;
}

// Reads treeInUse, so PlanLayerPairs has to run first, and the trees must be synced before
// SearchTree queries them.
void ContactWorld::State::SyncTrees() {
    for (std::int32_t layerIndex = 0; layerIndex < kMaxCollisionLayers; ++layerIndex) {
        Layer& layer = LayerAt(layerIndex);
        if (!layer.treeInUse) {
            // The moved list is cleared below even for an unused tree, so this flag is all that
            // records the pending work. It stays up until a step uses the tree.
            layer.staleProxies = layer.staleProxies || !layer.moved.empty();
        } else if (layer.staleProxies) {
            // Earlier moved lists are gone, so every member is checked by its own proxyStale,
            // which also covers those listed in this step.
            for (const std::uint32_t index : layer.members) {
                if (slots[index].proxyStale) SyncProxy(index);
            }
            layer.staleProxies = false;
        } else {
            for (const std::uint32_t index : layer.moved) {
                // Listed colliders may have left the layer (or been replaced) since.
                const Slot& slot = slots[index];
                // SyncProxy clears proxyStale, so an index listed twice is synced once.
                if (slot.proxyStale && slot.alive && slot.enabled && slot.layer == layerIndex) SyncProxy(index);
            }
        }
        layer.moved.clear();
    }
}

}  // namespace zo

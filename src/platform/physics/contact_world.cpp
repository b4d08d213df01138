#include "platform/physics/contact_world.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "platform/physics/contact_pairs.h"
#include "platform/physics/shape_geometry.h"

namespace zo {

using physics_detail::LocalHull;
using physics_detail::MakePair;
using physics_detail::PairKey;
using physics_detail::PairSide;
using physics_detail::PairTracker;
using physics_detail::SlotOf;

namespace {

constexpr std::int32_t kNoPolygon = -1;

/// One collider. Its placed geometry (transform, bounds, scaled shape) is rebuilt on the step
/// from `transform` when the collider is dirty.
struct Slot {
    b2Transform xf;
    b2AABB aabb;           // tight bounds of the placed shape
    b2CircleShape circle;  // circles: the scaled centre and radius
    std::int32_t polygon = kNoPolygon;  // boxes and polygons: index into State::polygons
    std::int32_t proxy = b2_nullNode;   // leaf in the layer's tree, when it has one
    std::uint32_t member = 0;           // position in the layer's member list while enabled
    std::uint64_t owner = 0;
    std::uint64_t user = 0;
    ContactTransform transform;
    float placedRotation = 0.0f;  // what xf.q was built from
    Vec2 placedScale;             // what the scaled shape was built from
    CircleShape localCircle;
    std::uint32_t generation = 1;
    std::uint32_t epoch = 0;  // moves on whenever the collider must forget its pairs
    std::int32_t layer = 0;
    bool alive = false;
    bool enabled = false;
    bool dirty = false;        // listed in State::dirty
    bool placed = false;       // geometry built at least once since enabled
    bool shapeHasArea = false; // the scaled shape is usable
    bool solid = false;        // has area and finite bounds: takes part in the step
    bool proxyStale = false;   // moved while its layer's tree was not in use
};

struct Polygon {
    LocalHull local;
    b2PolygonShape placed;  // scaled, in the object's frame
};

struct Layer {
    b2DynamicTree tree;
    std::vector<std::uint32_t> members;  // enabled colliders
    bool treeInUse = false;              // some pair of layers queries this tree in this step
    bool staleProxies = false;
};

/// One pair of meeting layers for this step: the colliders of `query` are looked up in the tree
/// of `tree` (the smaller layer), or in its own tree for a layer that meets itself.
struct LayerPlan {
    std::int32_t query = 0;
    std::int32_t tree = 0;
};

void* ProxyData(std::uint32_t slot) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot)); }
std::uint32_t ProxySlot(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }

b2AABB EmptyBounds() {
    b2AABB box;
    box.lowerBound.Set(INFINITY, INFINITY);
    box.upperBound.Set(-INFINITY, -INFINITY);
    return box;
}

}  // namespace

struct ContactWorld::State {
    CollisionLayers layers;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<Polygon> polygons;
    std::vector<std::int32_t> freePolygons;
    std::vector<std::uint32_t> dirty;
    std::array<Layer, kMaxCollisionLayers> layerState;
    std::array<LayerPlan, kMaxCollisionLayers*(kMaxCollisionLayers + 1) / 2> plans;
    std::size_t planCount = 0;
    PairTracker pairs;
    std::vector<ContactBegin> began;
    std::int32_t colliderCount = 0;

    Slot* Find(ColliderId id) {
        if (id.IsNull() || id.index >= slots.size()) return nullptr;
        Slot& slot = slots[id.index];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }
    const Slot* Find(ColliderId id) const { return const_cast<State*>(this)->Find(id); }
    Layer& LayerOf(const Slot& slot) { return layerState[static_cast<std::size_t>(slot.layer)]; }

    const b2Shape* ShapeOf(const Slot& slot) const {
        if (slot.polygon == kNoPolygon) return &slot.circle;
        return &polygons[static_cast<std::size_t>(slot.polygon)].placed;
    }

    void MarkDirty(std::uint32_t index) {
        Slot& slot = slots[index];
        if (slot.dirty) return;
        slot.dirty = true;
        dirty.push_back(index);
    }

    void Join(std::uint32_t index) {
        Slot& slot = slots[index];
        Layer& layer = LayerOf(slot);
        slot.member = static_cast<std::uint32_t>(layer.members.size());
        layer.members.push_back(index);
        slot.placed = false;
        MarkDirty(index);
    }

    /// Takes a collider out of its layer and makes it forget its pairs.
    void Leave(Slot& slot) {
        Layer& layer = LayerOf(slot);
        const std::uint32_t moved = layer.members.back();
        layer.members[slot.member] = moved;
        slots[moved].member = slot.member;
        layer.members.pop_back();
        if (slot.proxy != b2_nullNode) {
            layer.tree.DestroyProxy(slot.proxy);
            slot.proxy = b2_nullNode;
        }
        slot.proxyStale = false;
        ++slot.epoch;
    }

    /// Rebuilds the placed geometry from the transform, skipping what did not change.
    void Place(Slot& slot) {
        const ContactTransform& t = slot.transform;
        if (!slot.placed || t.rotation != slot.placedRotation) {
            slot.xf.q.Set(t.rotation * kDegToRad);
            slot.placedRotation = t.rotation;
        }
        slot.xf.p.Set(t.position.x, t.position.y);
        if (!slot.placed || t.scale != slot.placedScale) {
            slot.shapeHasArea =
                slot.polygon == kNoPolygon
                    ? physics_detail::ScaleCircle(slot.localCircle, t.scale, slot.circle)
                    : physics_detail::ScalePolygon(polygons[static_cast<std::size_t>(slot.polygon)].local, t.scale,
                                                   polygons[static_cast<std::size_t>(slot.polygon)].placed);
            slot.placedScale = t.scale;
        }
        slot.placed = true;
        if (!slot.shapeHasArea) {
            slot.solid = false;
            return;
        }
        if (slot.polygon == kNoPolygon) {
            const b2Vec2 center = b2Mul(slot.xf, slot.circle.m_p);
            const b2Vec2 r(slot.circle.m_radius, slot.circle.m_radius);
            slot.aabb.lowerBound = center - r;
            slot.aabb.upperBound = center + r;
        } else {
            polygons[static_cast<std::size_t>(slot.polygon)].placed.ComputeAABB(&slot.aabb, slot.xf, 0);
        }
        slot.solid = slot.aabb.IsValid();
    }

    void SyncProxy(std::uint32_t index, b2Vec2 displacement) {
        Slot& slot = slots[index];
        b2DynamicTree& tree = LayerOf(slot).tree;
        if (slot.proxy == b2_nullNode) {
            slot.proxy = tree.CreateProxy(slot.aabb, ProxyData(index));
        } else {
            tree.MoveProxy(slot.proxy, slot.aabb, displacement);
        }
        slot.proxyStale = false;
    }

    /// Decides, for each pair of meeting layers with colliders, which layer's tree is queried.
    void PlanLayerPairs() {
        planCount = 0;
        for (Layer& layer : layerState) layer.treeInUse = false;
        for (std::int32_t a = 0; a < kMaxCollisionLayers; ++a) {
            const std::size_t countA = layerState[static_cast<std::size_t>(a)].members.size();
            if (countA == 0) continue;
            const std::uint32_t meets = layers.MeetMask(a);
            for (std::int32_t b = a; b < kMaxCollisionLayers; ++b) {
                if ((meets >> b & 1u) == 0) continue;
                const std::size_t countB = layerState[static_cast<std::size_t>(b)].members.size();
                if (countB == 0) continue;
                const bool treeIsA = a == b || countA <= countB;
                plans[planCount++] = treeIsA ? LayerPlan{b, a} : LayerPlan{a, b};
                layerState[static_cast<std::size_t>(treeIsA ? a : b)].treeInUse = true;
            }
        }
    }

    /// Places every moved collider; keeps the trees in use up to date and marks the others stale.
    void PlaceMoved() {
        for (const std::uint32_t index : dirty) {
            Slot& slot = slots[index];
            slot.dirty = false;
            if (!slot.alive || !slot.enabled) continue;
            const bool wasPlaced = slot.placed && slot.solid;
            const b2Vec2 before = slot.xf.p;
            Place(slot);
            Layer& layer = LayerOf(slot);
            if (!slot.solid) {
                if (slot.proxy != b2_nullNode) layer.tree.DestroyProxy(slot.proxy);
                slot.proxy = b2_nullNode;
                slot.proxyStale = false;
            } else if (layer.treeInUse) {
                SyncProxy(index, wasPlaced ? slot.xf.p - before : b2Vec2(0.0f, 0.0f));
            } else {
                slot.proxyStale = true;
                layer.staleProxies = true;
            }
        }
        dirty.clear();
        for (Layer& layer : layerState) {
            if (!layer.treeInUse || !layer.staleProxies) continue;
            for (const std::uint32_t index : layer.members) {
                if (slots[index].proxyStale) SyncProxy(index, b2Vec2(0.0f, 0.0f));
            }
            layer.staleProxies = false;
        }
    }

    /// Tree query callback: tests one candidate of the tree against the querying collider.
    struct PairFinder {
        State& state;
        const b2DynamicTree& tree;
        bool sameLayer;
        std::uint32_t query = 0;

        bool QueryCallback(std::int32_t proxy) {
            const std::uint32_t other = ProxySlot(tree.GetUserData(proxy));
            if (sameLayer && other <= query) return true;  // each pair of one layer once
            const Slot& a = state.slots[query];
            const Slot& b = state.slots[other];
            if (!b2TestOverlap(a.aabb, b.aabb)) return true;  // the tree holds enlarged bounds
            if (a.owner != 0 && a.owner == b.owner) return true;
            if (!b2TestOverlap(state.ShapeOf(a), 0, state.ShapeOf(b), 0, a.xf, b.xf)) return true;
            state.pairs.Add(MakePair(PairSide(query, a.epoch), PairSide(other, b.epoch)));
            return true;
        }
    };

    void FindTouchingPairs() {
        pairs.BeginStep();
        for (std::size_t p = 0; p < planCount; ++p) {
            const Layer& treeLayer = layerState[static_cast<std::size_t>(plans[p].tree)];
            const Layer& queryLayer = layerState[static_cast<std::size_t>(plans[p].query)];
            PairFinder finder{*this, treeLayer.tree, plans[p].tree == plans[p].query};
            // Colliders outside everything in the tree skip the query altogether.
            b2AABB treeBounds = EmptyBounds();
            for (const std::uint32_t index : treeLayer.members) {
                if (slots[index].solid) treeBounds.Combine(slots[index].aabb);
            }
            for (const std::uint32_t index : queryLayer.members) {
                const Slot& slot = slots[index];
                if (!slot.solid || !b2TestOverlap(slot.aabb, treeBounds)) continue;
                finder.query = index;
                treeLayer.tree.Query(&finder, slot.aabb);
            }
        }
    }

    void CollectBegan() {
        began.clear();
        pairs.EndStep([this](const PairKey& pair) {
            const std::uint32_t a = SlotOf(pair.low), b = SlotOf(pair.high);
            began.push_back({ColliderId{a, slots[a].generation}, ColliderId{b, slots[b].generation}, slots[a].user,
                             slots[b].user});
        });
    }
};

ContactWorld::ContactWorld() : state_(std::make_unique<State>()) {}
ContactWorld::~ContactWorld() = default;
ContactWorld::ContactWorld(ContactWorld&&) noexcept = default;
ContactWorld& ContactWorld::operator=(ContactWorld&&) noexcept = default;

void ContactWorld::SetLayersMeet(std::int32_t a, std::int32_t b, bool meet) { state_->layers.SetMeet(a, b, meet); }
bool ContactWorld::LayersMeet(std::int32_t a, std::int32_t b) const { return state_->layers.Meet(a, b); }
bool ContactWorld::SetLayerName(std::int32_t layer, std::string_view name) {
    return state_->layers.SetName(layer, name);
}
std::string_view ContactWorld::LayerName(std::int32_t layer) const { return state_->layers.Name(layer); }
std::int32_t ContactWorld::FindLayer(std::string_view name) const { return state_->layers.Find(name); }
const CollisionLayers& ContactWorld::Layers() const { return state_->layers; }

ColliderId ContactWorld::AddCollider(const ColliderDef& def) {
    State& s = *state_;
    if (!CollisionLayers::IsLayer(def.layer) || !ShapeError(def.shape).empty()) return {};

    std::uint32_t index;
    if (s.freeSlots.empty()) {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
    } else {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    }
    Slot& slot = s.slots[index];
    if (const auto* circle = std::get_if<CircleShape>(&def.shape)) {
        slot.localCircle = *circle;
        slot.polygon = kNoPolygon;
    } else {
        if (s.freePolygons.empty()) {
            slot.polygon = static_cast<std::int32_t>(s.polygons.size());
            s.polygons.emplace_back();
        } else {
            slot.polygon = s.freePolygons.back();
            s.freePolygons.pop_back();
        }
        LocalHull& local = s.polygons[static_cast<std::size_t>(slot.polygon)].local;
        if (const auto* box = std::get_if<BoxShape>(&def.shape)) {
            local = physics_detail::BoxCorners(*box);
        } else {
            const auto& polygon = std::get<PolygonShape>(def.shape);
            local = physics_detail::ConvexHull(
                std::span<const Vec2>(polygon.points.data(), static_cast<std::size_t>(polygon.count)));
        }
    }
    slot.layer = def.layer;
    slot.owner = def.owner;
    slot.user = def.userValue;
    slot.transform = def.transform;
    slot.alive = true;
    slot.enabled = def.enabled;
    slot.placed = false;
    slot.solid = false;
    slot.proxy = b2_nullNode;
    slot.proxyStale = false;
    if (slot.enabled) s.Join(index);
    ++s.colliderCount;
    return {index, slot.generation};
}

bool ContactWorld::RemoveCollider(ColliderId id) {
    State& s = *state_;
    Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    if (slot->enabled) s.Leave(*slot);  // a disabled collider has no pairs left
    if (slot->polygon != kNoPolygon) s.freePolygons.push_back(slot->polygon);
    slot->polygon = kNoPolygon;
    slot->alive = false;
    if (++slot->generation == 0) slot->generation = 1;  // 0 is the null id's
    s.freeSlots.push_back(id.index);
    --s.colliderCount;
    return true;
}

bool ContactWorld::Contains(ColliderId id) const { return state_->Find(id) != nullptr; }

bool ContactWorld::SetEnabled(ColliderId id, bool enabled) {
    State& s = *state_;
    Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    if (slot->enabled == enabled) return true;
    slot->enabled = enabled;
    if (enabled) {
        s.Join(id.index);
    } else {
        s.Leave(*slot);
    }
    return true;
}

bool ContactWorld::IsEnabled(ColliderId id) const {
    const Slot* slot = state_->Find(id);
    return slot != nullptr && slot->enabled;
}

bool ContactWorld::SetTransform(ColliderId id, const ContactTransform& transform) {
    State& s = *state_;
    Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    slot->transform = transform;
    s.MarkDirty(id.index);
    return true;
}

std::uint64_t ContactWorld::UserValue(ColliderId id) const {
    const Slot* slot = state_->Find(id);
    return slot != nullptr ? slot->user : 0;
}

std::int32_t ContactWorld::ColliderCount() const { return state_->colliderCount; }

void ContactWorld::Step() {
    State& s = *state_;
    s.PlanLayerPairs();
    s.PlaceMoved();
    s.FindTouchingPairs();
    s.CollectBegan();
}

std::span<const ContactBegin> ContactWorld::BeganContacts() const { return state_->began; }

bool ContactWorld::AreTouching(ColliderId a, ColliderId b) const {
    const Slot* slotA = state_->Find(a);
    const Slot* slotB = state_->Find(b);
    if (slotA == nullptr || slotB == nullptr || !slotA->enabled || !slotB->enabled) return false;
    return state_->pairs.Touching(MakePair(PairSide(a.index, slotA->epoch), PairSide(b.index, slotB->epoch)));
}

}  // namespace zo

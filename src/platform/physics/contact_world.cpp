// The public calls of ContactWorld; the step itself is in contact_world_placement.cpp and
// contact_world_search.cpp.
#include "platform/physics/contact_world.h"

#include "platform/physics/contact_world_state.h"

namespace zo {

using physics_detail::MakePair;
using physics_detail::PairSide;

ContactWorld::ContactWorld(const ContactWorldSettings& settings) : _state(std::make_unique<State>()) {
    _state->settings = settings;
}
ContactWorld::~ContactWorld() = default;
ContactWorld::ContactWorld(ContactWorld&&) noexcept = default;
ContactWorld& ContactWorld::operator=(ContactWorld&&) noexcept = default;

void ContactWorld::SetLayersMeet(std::int32_t a, std::int32_t b, bool meet) { _state->layers.SetMeet(a, b, meet); }
bool ContactWorld::LayersMeet(std::int32_t a, std::int32_t b) const { return _state->layers.Meet(a, b); }
bool ContactWorld::SetLayerName(std::int32_t layer, std::string_view name) {
    return _state->layers.SetName(layer, name);
}
std::string_view ContactWorld::LayerName(std::int32_t layer) const { return _state->layers.Name(layer); }
std::int32_t ContactWorld::FindLayer(std::string_view name) const { return _state->layers.Find(name); }
const CollisionLayers& ContactWorld::Layers() const { return _state->layers; }

ColliderId ContactWorld::AddCollider(const ColliderDef& def) {
    using Slot = State::Slot;
    using Placement = State::Placement;
    State& s = *_state;
    // The shape must be checked before SetShape, which reads `count` points from a fixed array and
    // would run past its end on an oversized count.
    if (!CollisionLayers::IsLayer(def.layer) || !ShapeError(def.shape).empty()) return {};

    // Slots, placements and bounds grow together, so one index serves all three. A reused slot
    // keeps its generation and its epoch, which is what separates the new collider from ids and
    // pairs of the one before it.
    std::uint32_t index;
    if (s.freeSlots.empty()) {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
        s.placements.emplace_back();
        s.bounds.push_back(physics_detail::EmptyBounds());
    } else {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    }
    Slot& slot = s.slots[index];
    Placement& at = s.placements[index];
    s.SetShape(index, def.shape);
    at.owner = def.owner;
    at.solid = false;
    slot.layer = def.layer;
    slot.user = def.userValue;
    slot.transform = def.transform;
    slot.alive = true;
    slot.enabled = def.enabled;
    // Makes Place compute the rotation and the scaled shape afresh instead of comparing with
    // values cached for an earlier collider in this slot.
    slot.placed = false;
    slot.proxy = b2_nullNode;
    slot.proxyStale = false;
    // Comes after the fields are filled in, because Join files the collider under slot.layer and
    // places it from slot.transform. A disabled collider is in no member list until SetEnabled
    // joins it.
    if (slot.enabled) s.Join(index);
    ++s.colliderCount;
    return {index, slot.generation};
}

bool ContactWorld::RemoveCollider(ColliderId id) {
    State& s = *_state;
    State::Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    if (slot->enabled) s.Leave(id.index);  // a disabled collider has no pairs left
    s.ReleaseShape(id.index);
    slot->alive = false;
    // The new generation makes outstanding copies of the id stale before the slot can be handed
    // out again.
    if (++slot->generation == 0) slot->generation = 1;  // 0 is the null id's
    s.freeSlots.push_back(id.index);
    --s.colliderCount;
    return true;
}

bool ContactWorld::Contains(ColliderId id) const { return _state->Find(id) != nullptr; }

bool ContactWorld::SetEnabled(ColliderId id, bool enabled) {
    State& s = *_state;
    State::Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    // Join and Leave must alternate: a second Join would list the collider twice in its layer, and
    // a second Leave would overwrite another collider's entry through an outdated member position.
    if (slot->enabled == enabled) return true;
    slot->enabled = enabled;
    if (enabled) {
        s.Join(id.index);
    } else {
        s.Leave(id.index);
    }
    return true;
}

bool ContactWorld::IsEnabled(ColliderId id) const {
    const State::Slot* slot = _state->Find(id);
    return slot != nullptr && slot->enabled;
}

bool ContactWorld::SetTransform(ColliderId id, Vec2 position, float rotation, Vec2 scale) {
    State& s = *_state;
    State::Slot* slot = s.Find(id);
    if (slot == nullptr) return false;
    ContactTransform& t = slot->transform;
    // An object that did not move costs a comparison: the placement already follows `t`.
    if (t.position == position && t.rotation == rotation && t.scale == scale) return true;
    slot->transform.position = position;
    slot->transform.rotation = rotation;
    slot->transform.scale = scale;
    // While disabled, only the transform is stored; Join places the collider from it later. When
    // MoveCircle returns false, Refresh does the full placement.
    if (slot->enabled && !s.MoveCircle(id.index)) s.Refresh(id.index);
    return true;
}

std::uint64_t ContactWorld::UserValue(ColliderId id) const {
    const State::Slot* slot = _state->Find(id);
    // A live collider may carry 0 as well, so use Contains to tell whether an id is gone.
    return slot != nullptr ? slot->user : 0;
}

std::int32_t ContactWorld::ColliderCount() const { return _state->colliderCount; }

// The order matters. Planning picks the grid or a tree for each pair of meeting layers and marks
// the trees in use, syncing brings just those trees up to date, the search records touching pairs,
// and collecting compares them with the previous step's.
void ContactWorld::Step() {
    State& s = *_state;
    s.PlanLayerPairs();
    s.SyncTrees();
    s.FindTouchingPairs();
    s.CollectBegan();
}

std::span<const ContactBegin> ContactWorld::BeganContacts() const { return _state->began; }

bool ContactWorld::AreTouching(ColliderId a, ColliderId b) const {
    const State& s = *_state;
    const State::Slot* slotA = s.Find(a);
    const State::Slot* slotB = s.Find(b);
    if (slotA == nullptr || slotB == nullptr || !slotA->enabled || !slotB->enabled) return false;
    // The keys use the current epochs. If a collider was disabled and enabled again since the last
    // step, its epoch has moved on, so the recorded pair no longer matches and the answer is false
    // until a step finds the pair again.
    return s.pairs.Touching(
        MakePair(PairSide(a.index, s.placements[a.index].epoch), PairSide(b.index, s.placements[b.index].epoch)));
}

}  // namespace zo

#pragma once
/// Trigger contacts between colliders on collision layers.
///
/// A ContactWorld holds colliders (circles, boxes, convex polygons) authored in the local space of
/// their object and placed in the world by that object's transform. Each Step() finds the pairs
/// of colliders that touch and reports the pairs that began to touch since the previous step.
/// There are no dynamics: nothing is pushed apart, every contact is a trigger. The world knows
/// nothing of scene objects; a collider carries an opaque user value and an owner key instead.
///
/// Motion is sampled once per step, with no sweep between steps: a collider that moves further
/// than the size of what it should hit in one step can pass through it unseen. Bullets are
/// expected to move less than a ship's size per step (at 60 steps a second, a ship 0.5 units
/// tall and a bullet 0.1 units across are safe up to 0.6 units a step, 36 units a second).
///
/// Two colliders touch when their shapes overlap or meet, as the collision code's exact overlap
/// test (b2TestOverlap) decides; polygons get no skin. Circles plainly inside or clear of the
/// other shape are decided in closed form first, with the same answers.
///
/// Cost: each layer keeps a bounding-volume tree; for each pair of layers that meet, the colliders
/// of the larger layer are looked up in the smaller one, through its tree or, when it holds only a
/// few colliders, through a uniform grid rebuilt for the step. The trees of bullet layers that
/// only meet a few ships are thus never rebuilt. A step allocates nothing once the buffers have
/// grown to the scene's size.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/math.h"
#include "platform/physics/collider_shape.h"
#include "platform/physics/collision_layers.h"

namespace zo {

/// Names one collider of a ContactWorld. Generational: once the collider is removed, every copy
/// of its id reads as gone, even after its slot is reused. A default-constructed id is null.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0 only for the null id
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const ColliderId&) const = default;
};

/// Where an object sits: position in world units, rotation about the depth axis in degrees
/// (counter-clockwise), and 2D scale. A collider's local shape is scaled per axis, then rotated,
/// then moved; a circle's radius takes the larger absolute scale of the two axes.
struct ContactTransform {
    Vec2 position;
    float rotation = 0.0f;
    Vec2 scale{1.0f, 1.0f};
};

/// What AddCollider needs to create a collider.
struct ColliderDef {
    ColliderShape shape = CircleShape{};
    /// Collision layer, 0 .. kMaxCollisionLayers - 1.
    std::int32_t layer = 0;
    /// Colliders with the same non-zero owner never touch each other (the colliders of one
    /// object). 0 means no owner.
    std::uint64_t owner = 0;
    /// Opaque value handed back with every contact of this collider.
    std::uint64_t userValue = 0;
    ContactTransform transform;
    bool enabled = true;
};

/// A pair of colliders that began to touch during the last step, the one enabled first as `a`.
struct ContactBegin {
    ColliderId a;
    ColliderId b;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
};

/// Tuning of a ContactWorld's pair search.
struct ContactWorldSettings {
    /// A pair of layers whose smaller layer has at most this many colliders is searched through
    /// a uniform grid of that layer, rebuilt every step (the fastest way to test many bullets
    /// against a few ships); larger pairs, and layers that meet themselves, through the layer
    /// trees. 0 always uses the trees. Measured: a grid of 500 moving colliders against 500 beats
    /// the trees by about 2.5 times, so the grid serves up to a few thousand.
    std::int32_t gridMaxColliders = 4096;
};

/// The collider store and its step. Not thread-safe; a moved-from world may only be destroyed
/// or assigned to.
class ContactWorld {
public:
    explicit ContactWorld(const ContactWorldSettings& settings = {});
    ~ContactWorld();
    ContactWorld(ContactWorld&&) noexcept;
    ContactWorld& operator=(ContactWorld&&) noexcept;
    ContactWorld(const ContactWorld&) = delete;
    ContactWorld& operator=(const ContactWorld&) = delete;

    /// Says whether colliders on layers `a` and `b` touch (symmetric; `a == b` lets a layer's
    /// colliders touch each other). No layers meet in a new world. Out-of-range layers are ignored.
    /// Pairs of layers that stop meeting are forgotten on the next step.
    void SetLayersMeet(std::int32_t a, std::int32_t b, bool meet);
    bool LayersMeet(std::int32_t a, std::int32_t b) const;
    /// Layer names as the engine registers them; see CollisionLayers.
    bool SetLayerName(std::int32_t layer, std::string_view name);
    std::string_view LayerName(std::int32_t layer) const;
    /// The layer of that name, or -1.
    std::int32_t FindLayer(std::string_view name) const;
    const CollisionLayers& Layers() const;

    /// Creates a collider. Returns the null id, creating nothing, when the shape is invalid
    /// (see ShapeError) or the layer is out of range. A collider that already overlaps something
    /// reports that contact on the next Step().
    ColliderId AddCollider(const ColliderDef& def);
    /// Removes a collider and forgets its pairs. False (and nothing done) for a gone id.
    bool RemoveCollider(ColliderId id);
    /// True while the collider exists (enabled or not).
    bool Contains(ColliderId id) const;
    /// A disabled collider touches nothing and forgets its pairs: enabled again while still
    /// overlapping, it reports the contact again. False for a gone id.
    bool SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;
    /// Moves a collider with its object. Cheap: the collider's bounds follow at once, its tree
    /// leaf on the next Step(); an unchanged transform costs a comparison. False for a gone id.
    /// A non-finite transform makes the collider touch nothing until it is given a finite one.
    bool SetTransform(ColliderId id, const ContactTransform& transform) {
        // Handed over in registers: the collider is usually moved right after its transform is built.
        return SetTransform(id, transform.position, transform.rotation, transform.scale);
    }
    bool SetTransform(ColliderId id, Vec2 position, float rotation, Vec2 scale);
    /// The collider's user value; 0 for a gone id.
    std::uint64_t UserValue(ColliderId id) const;
    /// Number of existing colliders, enabled or not.
    std::int32_t ColliderCount() const;

    /// Finds the pairs that touch now and collects those that began to touch since the previous
    /// step (read them with BeganContacts()). Pairs that stopped touching are forgotten, so a pair
    /// that separates and touches again reports again.
    void Step();
    /// The pairs that began to touch during the last Step(), each pair once, in the order their
    /// colliders were (last) enabled: by the one enabled first, then by the other. That order comes
    /// from the game's own steps alone, so a game replayed in a fresh world (which hands out other
    /// collider slots) meets its contacts in the same order. Valid until the next Step().
    std::span<const ContactBegin> BeganContacts() const;
    /// True when the two colliders touched at the last Step() and neither has been removed or
    /// disabled since.
    bool AreTouching(ColliderId a, ColliderId b) const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace zo

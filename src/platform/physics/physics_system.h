#pragma once
/// Movement and trigger contacts for a world: every frame, bodies move by their velocity, every
/// collider follows its object's transform, and the pairs that began to touch are delivered to
/// the components of both objects (each side once per contact).
#include <string>

#include "platform/core/world.h"
#include "platform/physics/contact_world.h"

namespace zo {

class PhysicsSystem : public FrameSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// The physics of `world`, or nullptr when the world runs without one.
    static PhysicsSystem* Of(World& world);

    /// Reads the layer names and the matrix of which layers meet:
    ///     {"layers": ["Default", "Player", ...], "meet": [["Player", "EnemyBullet"], ...]}
    /// and gives the names to the world (scene data names layers). Throws SceneDataError.
    void LoadLayers(const std::string& path);
    /// Names the layers and sets the pairs that meet, from code (tests).
    void SetLayers(const std::vector<std::string>& names, const std::vector<std::pair<std::string, std::string>>& meet);

    void Run(World& world) override;
    ContactWorld& contacts() { return _contacts; }

private:
    World& _world;
    ContactWorld _contacts;
    std::vector<Component*> _scratch;
};

/// Packs an object id into a collider's user value and back.
std::uint64_t PackObjectId(ObjectId id);
ObjectId UnpackObjectId(std::uint64_t value);

}  // namespace zo

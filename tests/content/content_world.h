#pragma once
/// A world over an assets folder with every component type the program registers, the collision
/// layers of that folder and the synthesised clips: what the scene data loader needs to read the
/// game's content exactly as the program does, without running any of it.
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace zo::test {

class ContentWorld {
public:
    explicit ContentWorld(const std::string& assetsDir);
    ~ContentWorld();
    ContentWorld(const ContentWorld&) = delete;
    ContentWorld& operator=(const ContentWorld&) = delete;

    World& world() { return _world; }
    PhysicsSystem& physics() { return _physics; }
    /// Whether objects on the layers of `a` and `b` get contacts with each other.
    bool Meet(const GameObject& a, const GameObject& b) { return _physics.contacts().LayersMeet(a.layer(), b.layer()); }

    /// Reads every scene, template, ship entry, power-up entry and sprite of the folder, each on its
    /// own, and returns the loader's one-line message for every file that does not load.
    std::vector<std::string> LoadProblems();

private:
    std::string _assetsDir;
    World _world;
    PhysicsSystem _physics;
};

}  // namespace zo::test

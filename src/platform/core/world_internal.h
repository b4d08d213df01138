#pragma once
/// Engine internals shared by the world's source files (world.cpp, world_objects.cpp,
/// world_copies.cpp, world_scenes.cpp); nothing outside the world includes it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/scene_data.h"
#include "platform/core/world.h"

namespace zo {

/// Mixed into a seed for the effects' generator, so that it draws another sequence than the game's.
inline constexpr std::uint64_t kEffectsSeedMix = 0x9e3779b97f4a7c15ull;

/// Calls f for `root` and everything below it, parents before children. f may add children:
/// they are visited too.
template <class F>
void ForEachInHierarchy(GameObject& root, F&& f) {
    f(root);
    for (std::size_t i = 0; i < root.children().size(); ++i) ForEachInHierarchy(*root.children()[i], f);
}

/// An asynchronous scene load under way (World::LoadSceneAsync).
struct World::AsyncLoad {
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<SceneReader> reader;
    std::size_t built = 0;
    std::int32_t framesAtFull = 0;
};

}  // namespace zo

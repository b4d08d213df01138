/*
 * Builds a world ready to read content and tries each content file in it, gathering failures as
 * text. The constructor registers the component types, hands the world its clips and loads the
 * collision layers, which sets up what LoadProblems then works with. LoadProblems goes folder by
 * folder and turns both thrown loader errors and returned error strings into one list, so an empty
 * result means nothing it tried was refused.
 */
#include "content_world.h"

#include <algorithm>
#include <filesystem>

#include "app/component_registry.h"
#include "gameplay/powerup_info.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/core/scene_data.h"
#include "platform/render/sprite_shape.h"
#include "progress/ship_info.h"

namespace zo::test {

namespace {

const ClipLibrary& Clips() {
    // Made once per process and shared by every ContentWorld; the world keeps only a pointer, so
    // the clips must outlive it.
    static const ClipLibrary clips = ClipLibrary::Synthesize();
    return clips;
}

/// The names (file stems) of the JSON files of one folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of loading and of messages the same
    // between runs.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

ContentWorld::ContentWorld(const std::string& assetsDir)
    : _assetsDir(assetsDir), _world({assetsDir, 1}), _physics(_world) {
    RegisterAllComponents();
    _world.systems().clips = &Clips();
    _physics.LoadLayers(assetsDir + "/layers.json");
}

ContentWorld::~ContentWorld() = default;

std::vector<std::string> ContentWorld::LoadProblems() {
    std::vector<std::string> problems;
    // Each file on its own, so that one broken file does not hide the next.
    auto attempt = [&](auto&& load) {
        // Only SceneDataError becomes a message; another exception type leaves LoadProblems and
        // ends the pass.
        try {
            load();
        } catch (const SceneDataError& e) {
            problems.emplace_back(e.what());
        }
    };
    auto asset = [&](const AssetTypeInfo& type, const std::string& name) {
        std::string error;
        if (!_world.assets().Get(_world, type, name, error)) problems.push_back(error);
    };

    const std::filesystem::path root(_assetsDir);
    for (const std::string& name : Names(root / "scenes"))
        attempt([&] {
            SceneReader reader(_world, (root / "scenes" / (name + ".json")).string(), SceneReader::Kind::Scene);
            // Fields are resolved only after the last root is built, when all the scene's roots
            // exist.
            for (std::size_t i = 0; i < reader.RootCount(); ++i) reader.BuildRoot(i);
            reader.ResolveFields();
        });
    for (const std::string& name : Names(root / "templates")) attempt([&] { _world.Template(name); });
    for (const std::string& name : Names(root / "ships")) attempt([&] { asset(ShipInfo::StaticAssetType(), name); });
    for (const std::string& name : Names(root / "powerups"))
        attempt([&] { asset(PowerupInfo::StaticAssetType(), name); });
    for (const std::string& name : Names(root / "sprites")) {
        std::string error;
        if (!SpriteShape::Load((root / "sprites" / (name + ".json")).string(), &error)) problems.push_back(error);
    }
    return problems;
}

}  // namespace zo::test

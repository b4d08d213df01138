/*
 * Keeps loaded assets in a map and runs a type's loader only when the map has no entry. Assets
 * added from code land in the same map, so a lookup finds them without touching the disk.
 */
#include "platform/core/asset.h"

#include <filesystem>

#include "platform/core/scene_data.h"
#include "platform/core/world.h"

namespace zo {

std::shared_ptr<const void> AssetStore::Get(World& world, const AssetTypeInfo& type, std::string_view name,
                                            std::string& error) {
    // The folder is part of the key, so equal names in different folders stay apart.
    auto key = std::make_pair(std::string(type.folder), std::string(name));
    auto it = _loaded.find(key);
    if (it != _loaded.end()) return it->second;
    auto asset = type.load(world, name, error);
    // A null result is not stored, so the next request tries the load again.
    if (asset) _loaded.emplace(std::move(key), asset);
    return asset;
}

void AssetStore::Add(const AssetTypeInfo& type, std::string name, std::shared_ptr<const void> asset) {
    _loaded[std::make_pair(std::string(type.folder), std::move(name))] = std::move(asset);
}

std::shared_ptr<const void> LoadReflectedAsset(World& world, std::string_view folder, std::string_view name,
                                               std::shared_ptr<Asset> (*make)(), std::string& error) {
    const std::string path = world.settings().assetsDir + "/" + std::string(folder) + "/" + std::string(name) + ".json";
    std::error_code ec;
    // With the error_code overload, a failed file query counts as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no asset '" + std::string(name) + "' (" + path + ")";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = make();
    asset->assetName = std::string(name);
    ReadAssetFile(world, path, *asset);
    return asset;
}

}  // namespace zo

#pragma once
/// Assets: shared, immutable data loaded by name (ship entries, power-up entries, sprites, clips).
///
/// A reflected asset type declares ZO_ASSET(Type, "folder") and lists its fields in Reflect; it is
/// read from <assets>/<folder>/<name>.json with the same reader as scene data. Other kinds (sprites,
/// clips) give their own loader in their AssetTypeInfo.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/reflect.h"

namespace zo {

class World;

struct AssetTypeInfo {
    std::string_view name;    // the type's name, for messages
    std::string_view folder;  // sub-folder of the assets folder
    /// Loads one asset; throws SceneDataError (or returns nullptr with `error` set) on failure.
    std::shared_ptr<const void> (*load)(World& world, std::string_view assetName, std::string& error);
    void (*assign)(void* slot, std::shared_ptr<const void> asset);
    void (*append)(void* list, std::shared_ptr<const void> asset);
};

/// Base of reflected assets.
class Asset {
public:
    virtual ~Asset() = default;
    virtual void Reflect(FieldVisitor&) {}
    /// The name the asset was loaded under.
    std::string assetName;
};

/// Loads every asset once and keeps it for the world's life.
class AssetStore {
public:
    std::shared_ptr<const void> Get(World& world, const AssetTypeInfo& type, std::string_view name, std::string& error);
    template <class T>
    std::shared_ptr<const T> Get(World& world, std::string_view name) {
        std::string error;
        return std::static_pointer_cast<const T>(Get(world, T::StaticAssetType(), name, error));
    }
    /// Registers an asset made in code under a name (tests, synthesised clips).
    void Add(const AssetTypeInfo& type, std::string name, std::shared_ptr<const void> asset);

private:
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>, std::less<>> _loaded;
};

/// Reads a reflected asset from <assets>/<folder>/<name>.json; nullptr with `error` set when there
/// is no such file, SceneDataError when the file is broken.
std::shared_ptr<const void> LoadReflectedAsset(World& world, std::string_view folder, std::string_view name,
                                               std::shared_ptr<Asset> (*make)(), std::string& error);

template <class T>
void AssetFieldOf(FieldVisitor& v, std::string_view name, std::shared_ptr<const T>& slot) {
    v.AssetField(name, &slot, T::StaticAssetType());
}
template <class T>
void AssetListOf(FieldVisitor& v, std::string_view name, std::vector<std::shared_ptr<const T>>& list) {
    v.AssetList(name, &list, T::StaticAssetType());
}

template <class T>
AssetTypeInfo MakeAssetTypeInfo(std::string_view name, std::string_view folder,
                                std::shared_ptr<const void> (*load)(World&, std::string_view, std::string&)) {
    AssetTypeInfo info;
    info.name = name;
    info.folder = folder;
    info.load = load;
    info.assign = [](void* slot, std::shared_ptr<const void> a) {
        *static_cast<std::shared_ptr<const T>*>(slot) = std::static_pointer_cast<const T>(std::move(a));
    };
    info.append = [](void* list, std::shared_ptr<const void> a) {
        static_cast<std::vector<std::shared_ptr<const T>>*>(list)->push_back(
            std::static_pointer_cast<const T>(std::move(a)));
    };
    return info;
}

}  // namespace zo

/// Declares a reflected asset type read from <assets>/<Folder>/<name>.json.
#define ZO_ASSET(Type, Folder)                                                                                    \
public:                                                                                                           \
    static const ::zo::AssetTypeInfo& StaticAssetType() {                                                         \
        static const ::zo::AssetTypeInfo info =                                                                   \
            ::zo::MakeAssetTypeInfo<Type>(#Type, Folder, [](::zo::World& w, std::string_view n, std::string& e) { \
                return ::zo::LoadReflectedAsset(                                                                  \
                    w, Folder, n, []() -> std::shared_ptr<::zo::Asset> { return std::make_shared<Type>(); }, e);  \
            });                                                                                                   \
        return info;                                                                                              \
    }

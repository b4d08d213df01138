#pragma once
/// Scene data: scenes, templates and reflected assets are JSON files under the assets folder.
///
/// An object:
///     {"name": "spawner", "tag": "", "active": true, "layer": "Default",
///      "position": [0, 4, 0], "rotation": 0, "scale": [1, 1, 1],
///      "components": [{"type": "EndlessEnemySpawner", "SpawnDelayTime": 3,
///                      "Enemies": [{"template": "enemy_1"}]}],
///      "children": [ ...objects... ]}
/// A scene file is {"objects": [...]}; a template file is one object; objects nest at most 100
/// deep. Field values: JSON booleans, numbers and strings; vectors as [x, y(, z)]; colours as
/// [r, g, b(, a)] or "#rrggbb(aa)";
/// enumerations by name; a reference as {"template": "name"}, {"object": "path/of/names"} (from the
/// scene's roots, or inside a template from the template's root; "." is the template root) or
/// null; an asset by its name; a button's calls as
///     [{"object": "path", "component": "GameController", "operation": "Pause", "arg": 1}].
/// Every field of every component is checked while loading; a broken file throws SceneDataError
/// naming the file, the object, the component and the field.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace zo {

/// A broken scene, template or asset file. `what()` is one line naming where the fault is.
struct SceneReaderImpl;

class SceneDataError : public std::runtime_error {
public:
    /// Line breaks in the message (from a key or a value of the file) become spaces: one line.
    explicit SceneDataError(const std::string& message) : std::runtime_error(OneLine(message)) {}

private:
    static std::string OneLine(std::string s) {
        for (char& c : s)
            if (c == '\n' || c == '\r') c = ' ';
        return s;
    }
};

/// Reads the fields of a reflected asset from its JSON file (an object of fields, checked like a
/// component's). Throws SceneDataError.
void ReadAssetFile(World& world, const std::string& path, Asset& asset);

/// Reads one scene or template file in two passes: objects and components first (BuildRoot /
/// BuildTemplate), then every field with its references (ResolveFields).
class SceneReader {
public:
    enum class Kind { Scene, Template };
    /// Reads and parses the file; throws SceneDataError if it cannot be read or is not JSON.
    SceneReader(World& world, std::string path, Kind kind);
    ~SceneReader();
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    std::size_t RootCount() const;
    void BuildRoot(std::size_t index);
    ObjectPtr BuildTemplate();
    void ResolveFields();
    std::vector<ObjectPtr> TakeRoots();

private:
    std::unique_ptr<struct SceneReaderImpl> _impl;
};

}  // namespace zo

#pragma once
/// Reading authored fields from JSON, shared by the scene reader and the reader of reflected
/// assets: a file's text parsed with the line of a syntax error in the message, and the members of
/// one component or asset checked and read into the fields it lists.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zo {

class World;
class GameObject;
class Component;
class Asset;
using Json = nlohmann::json;

/// Reads and parses a JSON file; throws SceneDataError naming the file (and the line of a fault).
Json ParseJsonFile(const std::string& path);
/// A name that may stand in a path under the assets folder: not empty, no "..", no leading "/", no "\".
bool SafeName(std::string_view name);
/// What a JSON value is, for messages ("a number", "a list").
std::string KindOf(const Json& j);

/// Where a value sits: the file, the object's path, the component and the field.
struct FieldPlace {
    const std::string* file;
    std::string object;
    std::string component;
    std::string field;
    /// Throws SceneDataError: one line that names the place and what is wrong there.
    [[noreturn]] void Fail(const std::string& what) const;
};

/// Resolves {"object": path} references for the field reader.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual GameObject* ResolvePath(std::string_view path) const = 0;
};

/// Reads the members of `data` into the fields `target` lists, checking each, and fails on a member
/// that names no field ("type" aside). Object references go through `resolver` (null for assets).
void ReadFields(World& world, const Json& data, const FieldPlace& place, const ObjectResolver* resolver,
                Component& target);
void ReadFields(World& world, const Json& data, const FieldPlace& place, const ObjectResolver* resolver, Asset& target);

}  // namespace zo

#pragma once
/// An assets folder that is the game's own but for a few changed fields of its templates: every
/// file and folder of the original is linked, except the changed templates, which are rewritten
/// copies. A test makes the starter ship immune or fragile this way and still plays the real
/// content, whatever the content becomes.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zo::test {

class AssetsOverride {
public:
    /// Links `original`'s contents into `folder` (made when missing).
    AssetsOverride(const std::filesystem::path& original, const std::filesystem::path& folder);

    /// Sets `field` of the first component of type `component` of the template `name` (its root
    /// object). Throws std::runtime_error when the template has no such component.
    void SetTemplateField(std::string_view name, std::string_view component, std::string_view field,
                          const nlohmann::json& value);

    /// The folder to read the game's data from.
    std::string path() const { return _folder.string(); }

private:
    std::filesystem::path _original;
    std::filesystem::path _folder;
};

}  // namespace zo::test

/*
 * Mirrors an assets folder with symbolic links and swaps single templates for edited copies. The
 * constructor lays out the links; SetTemplateField then replaces one link at a time, and repeated
 * calls on a template add up because each reads the current file.
 */
#include "e2e/assets_override.h"

#include <fstream>
#include <stdexcept>

namespace zo::test {

namespace fs = std::filesystem;

AssetsOverride::AssetsOverride(const fs::path& original, const fs::path& folder)
    : _original(original), _folder(folder) {
    // A relative link target is resolved from the link's own folder, so the original path should
    // be absolute.
    fs::create_directories(_folder / "templates");
    for (const auto& entry : fs::directory_iterator(_original)) {
        // This has to stay a real folder: through a linked one, replacing a template would change
        // the original.
        if (entry.path().filename() == "templates") continue;
        fs::create_symlink(entry.path(), _folder / entry.path().filename());
    }
    // Templates one by one, so that single files can be replaced.
    for (const auto& entry : fs::directory_iterator(_original / "templates"))
        fs::create_symlink(entry.path(), _folder / "templates" / entry.path().filename());
}

void AssetsOverride::SetTemplateField(std::string_view name, std::string_view component, std::string_view field,
                                      const nlohmann::json& value) {
    const fs::path target = _folder / "templates" / (std::string(name) + ".json");
    std::ifstream in(target);  // the original through its link, or a copy changed before
    if (!in) throw std::runtime_error("no template " + target.string());
    nlohmann::json j = nlohmann::json::parse(in);
    in.close();
    bool found = false;
    for (auto& c : j["components"]) {
        if (c.value("type", "") != component) continue;
        c[std::string(field)] = value;
        found = true;
        break;
    }
    // Thrown before anything is removed, so a wrong component name leaves the template as it was.
    if (!found) throw std::runtime_error("template " + std::string(name) + " has no " + std::string(component));
    // Opening the link for writing would follow it and overwrite the original.
    fs::remove(target);  // the link, not the original
    std::ofstream out(target);
    out << j.dump(2) << '\n';
    if (!out) throw std::runtime_error("cannot write " + target.string());
}

}  // namespace zo::test

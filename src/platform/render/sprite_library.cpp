/*
 * Looks sprites up by name, loading each from its JSON file on first success and answering later
 * requests from the map. A new name must pass the path check before it is joined to the directory.
 */
#include "platform/render/sprite_library.h"

#include <algorithm>

namespace zo {
namespace {

bool IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    // Checks each part between slashes, so "a//b" fails on its empty middle part. After the last
    // part, start becomes size + 1 and ends the loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '/' || c == '.';
    });
}

}  // namespace

const SpriteShape* SpriteLibrary::Find(std::string_view name, std::string* error) {
    if (const auto it = _sprites.find(name); it != _sprites.end()) return it->second.get();
    if (!IsSafeName(name)) {
        if (error) *error = "bad sprite name \"" + std::string(name) + "\"";
        return nullptr;
    }
    std::optional<SpriteShape> sprite = SpriteShape::Load(_directory + "/" + std::string(name) + ".json", error);
    if (!sprite) return nullptr;
    // Only loaded sprites are stored, so a failed name reads its file again next time.
    auto [it, inserted] = _sprites.emplace(std::string(name), std::make_unique<SpriteShape>(std::move(*sprite)));
    return it->second.get();
}

}  // namespace zo

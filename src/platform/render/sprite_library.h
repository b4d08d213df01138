#pragma once
/// Sprites by name: loads "<directory>/<name>.json" on first use and keeps it for later users.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/sprite_shape.h"

namespace zo {

class SpriteLibrary {
public:
    /// `directory` holds the sprite files (usually assets/sprites).
    explicit SpriteLibrary(std::string directory) : _directory(std::move(directory)) {}

    /// The sprite called `name` (file name without ".json"; sub-folders with "/"), loaded if needed.
    /// Null on a missing or broken file, with `error` naming the file and the field. Names that
    /// would leave the directory ("..", absolute paths) are refused. The pointer stays valid for
    /// the library's lifetime.
    const SpriteShape* Find(std::string_view name, std::string* error = nullptr);

    const std::string& Directory() const { return _directory; }

private:
    std::string _directory;
    std::map<std::string, std::unique_ptr<SpriteShape>, std::less<>> _sprites;
};

}  // namespace zo

#pragma once
/// The game's scenes. A scene is loaded by the name of its enumerator.
#include <cstdint>
#include <string_view>

namespace zo {

enum class Scenes : std::int32_t {
    splash_scene = 0,
    main_scene = 1,
    /// Never loaded.
    game_scene = 2,
    endless_scene = 3,
};

/// The enumerator's name, which is also the scene's file name: "main_scene".
std::string_view EnumName(Scenes scene);

}  // namespace zo

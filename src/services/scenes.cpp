/*
 * Turns a scene's enumerator into its name as text; a value outside the four enumerators drops
 * past the switch to "splash_scene".
 */
#include "services/scenes.h"

namespace zo {

std::string_view EnumName(Scenes scene) {
    switch (scene) {
        case Scenes::splash_scene:
            return "splash_scene";
        case Scenes::main_scene:
            return "main_scene";
        case Scenes::game_scene:
            return "game_scene";
        case Scenes::endless_scene:
            return "endless_scene";
    }
    return "splash_scene";
}

}  // namespace zo

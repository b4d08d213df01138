#pragma once
/// A marker that keeps its scene object (with its whole hierarchy) alive when another scene is
/// loaded.
#include "platform/core/game_object.h"

namespace zo {

class DontDestroyOnLoad : public Component {
    ZO_COMPONENT(DontDestroyOnLoad, Component)
public:
    /// Marks the object to survive scene loads. The engine keeps whole root hierarchies, so a
    /// marker on a child keeps the root it belongs to.
    void Awake() override;
};

}  // namespace zo

#pragma once
/// Removes its object once it has left the camera's view.
#include "platform/core/game_object.h"

namespace zo {

class DestroyOnInvisible : public Component {
    ZO_COMPONENT(DestroyOnInvisible, Component)
public:
    void OnBecameInvisible() override;
};

}  // namespace zo

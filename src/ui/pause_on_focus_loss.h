#pragma once
/// Pauses a running game when the window loses the player's attention (focus lost, minimised), so
/// that the player comes back to the pause dialog rather than to a lost ship. A game that is
/// already paused or over is left as it is; regaining focus does not continue by itself.
#include "platform/core/game_object.h"

namespace zo {

class PauseOnFocusLoss : public Component {
    ZO_COMPONENT(PauseOnFocusLoss, Component)
public:
    void OnApplicationFocus(bool hasFocus) override;
};

}  // namespace zo

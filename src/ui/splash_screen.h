#pragma once
/// The first scene's driver: starts the sign-in to the game-services platform, whose result (a
/// success or a failure) loads the main scene through the splash scene's loader.
#include "platform/core/game_object.h"

namespace zo {

class SplashScreen : public Component {
    ZO_COMPONENT(SplashScreen, Component)
public:
    /// Starts the sign-in (Authenticate of the game manager), once.
    void Start() override;
};

}  // namespace zo

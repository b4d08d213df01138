/*
 * Forwards the scene's start to the game manager's sign-in.
 */
#include "ui/splash_screen.h"

#include "services/game_manager.h"

namespace zo {

void SplashScreen::Start() { GameManager::Instance().Authenticate(); }

}  // namespace zo

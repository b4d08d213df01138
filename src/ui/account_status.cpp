/*
 * Keeps the sign-in row in step with GameManager by polling it on every update, calling SetActive
 * only when the state differs. SignIn sets a flag that Update uses up once the sign-in has
 * succeeded.
 */
#include "ui/account_status.h"

#include "platform/core/world.h"
#include "platform/widgets/button.h"
#include "services/game_manager.h"
#include "ui/main_screen.h"

namespace zo {

void AccountStatus::Reflect(FieldVisitor& v) {
    v.Field("SignInButton", SignInButton);
    v.Field("SignedInLabel", SignedInLabel);
}

void AccountStatus::Update() {
    const GameManager& manager = GameManager::Instance();
    const bool signedIn = manager.Authenticated();
    if (GameObject* button = SignInButton.get()) {
        if (button->activeSelf() == signedIn) button->SetActive(!signedIn);
        if (Button* b = button->GetComponent<Button>()) b->interactable = !manager.Authenticating();
    }
    if (GameObject* label = SignedInLabel.get(); label && label->activeSelf() != signedIn) label->SetActive(signedIn);
    // Without the flag, a player already signed in would trigger the main screen's buttons on each
    // update.
    if (_asked && signedIn) {
        _asked = false;
        if (MainScreen* main = world().FindObjectOfType<MainScreen>()) main->ShowSignInButtons();
    }
}

void AccountStatus::SignIn() {
    _asked = true;
    GameManager::Instance().AuthenticateWithPrompt();
}

}  // namespace zo

/*
 * Polls the sign-in state on each Update and switches the row's objects to match. The button
 * operations only forward to GameManager, so the outcome of a sign-in or sign-out is noticed by a
 * later Update. Two flags carried between frames tell it when the main screen has to be refreshed
 * as well.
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
    v.Field("LinkCodeButton", LinkCodeButton);
    v.Field("SignOutEverywhereButton", SignOutEverywhereButton);
}

void AccountStatus::Update() {
    const GameManager& manager = GameManager::Instance();
    const bool signedIn = manager.Authenticated();
    if (GameObject* button = SignInButton.get()) {
        // The button should be active exactly when signed out, so equal values mean it is in the
        // wrong state; otherwise SetActive is skipped.
        if (button->activeSelf() == signedIn) button->SetActive(!signedIn);
        if (Button* b = button->GetComponent<Button>()) b->interactable = !manager.Authenticating();
    }
    // An unset button counts as not offered, so the signed-in label still shows in its place.
    const bool linkCodes = signedIn && manager.OffersLinkCodes() && LinkCodeButton.get();
    if (GameObject* b = LinkCodeButton.get(); b && b->activeSelf() != linkCodes) b->SetActive(linkCodes);
    const bool signOut = signedIn && manager.OffersSignOutEverywhere() && SignOutEverywhereButton.get();
    if (GameObject* b = SignOutEverywhereButton.get(); b && b->activeSelf() != signOut) b->SetActive(signOut);
    // The account's buttons take the line's place: they say as much.
    const bool label = signedIn && !linkCodes && !signOut;
    if (GameObject* l = SignedInLabel.get(); l && l->activeSelf() != label) l->SetActive(label);
    // A sign-in asked for here, or any sign-out while the dialog shows, changes the main screen's
    // sign-in-only buttons at once.
    if ((_asked && signedIn) || (_shownSignedIn && !signedIn)) {
        _asked = false;
        if (MainScreen* main = world().FindObjectOfType<MainScreen>()) main->ShowSignInButtons();
    }
    // Stored after the comparison, so a sign-out triggers the refresh in one frame only.
    _shownSignedIn = signedIn;
}

void AccountStatus::ShowLinkCode() { GameManager::Instance().ShowLinkCodeUI(); }

void AccountStatus::SignOutEverywhere() { GameManager::Instance().SignOutEverywhere(); }

void AccountStatus::SignIn() {
    // Stays set across frames until Update sees the player signed in.
    _asked = true;
    GameManager::Instance().AuthenticateWithPrompt();
}

}  // namespace zo

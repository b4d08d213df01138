#pragma once
/// The options dialog's game-services row: a sign-in button while the player is signed out (it
/// signs in with the prompt, even after the player dismissed the prompt at start-up), and a line
/// that says the player is signed in once they are. A sign-in made here shows the main screen's
/// leaderboard and achievements buttons at once. Where the platform offers them, a signed-in
/// player also gets "Link a device" (a link code for another device) and "Sign out on every
/// device", which hides those buttons again.
#include "platform/core/game_object.h"

namespace zo {

class AccountStatus : public Component {
    ZO_COMPONENT(AccountStatus, Component)
public:
    /// Shown while signed out; not interactable while a sign-in is under way.
    Ref<GameObject> SignInButton;
    /// Shown while signed in.
    Ref<GameObject> SignedInLabel;
    /// Shown while signed in where the platform offers link codes (optional).
    Ref<GameObject> LinkCodeButton;
    /// Shown while signed in where the platform can end every session (optional).
    Ref<GameObject> SignOutEverywhereButton;

    void Reflect(FieldVisitor& v) override;
    void Update() override;
    /// The sign-in button's operation.
    void SignIn();
    /// The link-code button's operation.
    void ShowLinkCode();
    /// The sign-out button's operation.
    void SignOutEverywhere();

    static void Operations(OperationTable<AccountStatus>& t) {
        t.Add<&AccountStatus::SignIn>("SignIn");
        t.Add<&AccountStatus::ShowLinkCode>("ShowLinkCode");
        t.Add<&AccountStatus::SignOutEverywhere>("SignOutEverywhere");
    }

private:
    bool _asked = false;
    bool _shownSignedIn = false;
};

}  // namespace zo

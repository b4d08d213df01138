#pragma once
/// The options dialog's game-services row: a sign-in button while the player is signed out (it
/// signs in with the prompt, even after the player dismissed the prompt at start-up), and a line
/// that says the player is signed in once they are. A sign-in made here shows the main screen's
/// leaderboard and achievements buttons at once.
#include "platform/core/game_object.h"

namespace zo {

class AccountStatus : public Component {
    ZO_COMPONENT(AccountStatus, Component)
public:
    /// Shown while signed out; not interactable while a sign-in is under way.
    Ref<GameObject> SignInButton;
    /// Shown while signed in.
    Ref<GameObject> SignedInLabel;

    void Reflect(FieldVisitor& v) override;
    void Update() override;
    /// The sign-in button's operation.
    void SignIn();

    static void Operations(OperationTable<AccountStatus>& t) { t.Add<&AccountStatus::SignIn>("SignIn"); }

private:
    bool _asked = false;
};

}  // namespace zo

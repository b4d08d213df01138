#pragma once
/// Ending the program from the game: the quit confirmation's button asks for it, and the program
/// (which installs the handler) stops after the current frame. Everything the game stores is
/// written when it changes, so nothing is lost by quitting.
#include <functional>

#include "platform/core/game_object.h"

namespace zo {

/// Installs what RequestApplicationQuit does (the program stops its frame loop); empty removes it.
void SetApplicationQuitHandler(std::function<void()> handler);
/// Asks the program to end. Logged; without an installed handler nothing else happens.
void RequestApplicationQuit();

/// Puts the quit request within reach of interface buttons.
class ApplicationQuit : public Component {
    ZO_COMPONENT(ApplicationQuit, Component)
public:
    /// RequestApplicationQuit.
    void Quit() { RequestApplicationQuit(); }

    static void Operations(OperationTable<ApplicationQuit>& t) { t.Add<&ApplicationQuit::Quit>("Quit"); }
};

}  // namespace zo

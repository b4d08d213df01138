#pragma once
/// Ending the program from the game: the quit confirmation's button asks its world to quit, and
/// the program stops after the current frame. Everything the game stores is written when it
/// changes, so nothing is lost by quitting.
#include "platform/core/game_object.h"

namespace zo {

/// Puts the quit request within reach of interface buttons.
class ApplicationQuit : public Component {
    ZO_COMPONENT(ApplicationQuit, Component)
public:
    /// Logs "Quit requested" and asks the world to quit (World::RequestQuit).
    void Quit();

    static void Operations(OperationTable<ApplicationQuit>& t) { t.Add<&ApplicationQuit::Quit>("Quit"); }
};

}  // namespace zo

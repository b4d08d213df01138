/*
 * Logs the quit request, then passes it to the component's world.
 */
#include "ui/application_quit.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace zo {

void ApplicationQuit::Quit() {
    Log::Info("Quit requested");
    world().RequestQuit();
}

}  // namespace zo

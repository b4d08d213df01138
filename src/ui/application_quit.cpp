#include "ui/application_quit.h"

#include <utility>

#include "platform/core/log.h"

namespace zo {

namespace {
std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

void SetApplicationQuitHandler(std::function<void()> handler) { QuitHandler() = std::move(handler); }

void RequestApplicationQuit() {
    Log::Info("Quit requested");
    if (const auto& handler = QuitHandler()) handler();
}

}  // namespace zo

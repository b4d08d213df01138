// zeltaorvo: the game, its headless runner and the records' command line.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "app/frame_loop.h"
#include "app/game_app.h"
#include "app/game_runtime.h"
#include "app/memory_use.h"
#include "app/options.h"
#include "app/runs_command.h"
#include "app/services_command.h"
#ifndef __EMSCRIPTEN__
#include "app/remote_services_command.h"
#endif
#include "platform/core/scene_data.h"
#include "services/records_command.h"

int main(int argc, char** argv) {
    zo::ConfigureHeap();
    // A peer that has gone (a services server's connection closed while idle, under TLS; a reader
    // of the output that stopped reading) makes the next write fail with EPIPE, which the caller
    // handles, instead of ending the program with SIGPIPE in the middle of a game.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    auto options = zo::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zeltaorvo: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(zo::HelpText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("zeltaorvo " ZO_VERSION);
        return 0;
    }
    // A command says what went wrong in one line and exits 1, whatever the fault (a path the system
    // cannot follow included), never with an uncaught exception.
    try {
#ifndef __EMSCRIPTEN__
        if (zo::IsServicesCommand(options->command) && !options->servicesUrl.empty()) {
            zo::RemoteCommandSettings remote;
            remote.url = *zo::ServicesUrl::Parse(options->servicesUrl, nullptr);  // checked by ParseOptions
            remote.caFile = options->servicesCa;
            remote.connectTimeoutMs = options->servicesConnectTimeoutMs;
            remote.requestTimeoutMs = options->servicesTimeoutMs;
            return zo::RunRemoteServicesCommand(
                options->command, options->dataDir, remote,
                options->assetsDir.empty() ? zo::DefaultAssetsDir() : options->assetsDir, std::cout, std::cerr);
        }
#endif
        if (zo::IsServicesCommand(options->command))
            return zo::RunServicesCommand(options->command, options->dataDir, options->servicesDir,
                                          options->assetsDir.empty() ? zo::DefaultAssetsDir() : options->assetsDir,
                                          std::cout, std::cerr);
        if (zo::IsWatchCommand(options->command)) {
            std::string why;
            auto file = zo::WatchedRunFile(options->command, options->dataDir, &why);
            if (!file) {
                std::fprintf(stderr, "zeltaorvo: %s\n", why.c_str());
                return 1;
            }
            options->watch = file->string();
            options->command.clear();
        }
        if (zo::IsRunsCommand(options->command))
            return zo::RunRunsCommand(options->command, options->dataDir,
                                      options->assetsDir.empty() ? zo::DefaultAssetsDir() : options->assetsDir,
                                      std::cout, std::cerr);
        if (zo::IsRecordsCommand(options->command))
            return zo::RunRecordsCommand(options->command, options->dataDir, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeltaorvo: %s\n", e.what());
        return 1;
    }
    try {
        return zo::RunFrames(std::make_unique<zo::GameApp>(std::move(*options)));
    } catch (const zo::ScenarioError& e) {
        zo::ReportRunError(e.what());
        return 2;
    } catch (const zo::SceneDataError& e) {
        zo::ReportRunError(e.what());
        return 1;
    } catch (const std::exception& e) {
        zo::ReportRunError(e.what());
        return 1;
    }
}

// zeltaorvo-server: the game services for many players (docs/services-api.md).
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/json_log.h"
#include "server/migrations.h"
#include "server/services_server.h"

extern char** environ;

namespace {

using namespace zo::server;

/// Applies the schema, waiting up to the setting's seconds for a database that is starting.
bool PrepareDatabase(const ServerSettings& settings) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.dbWaitSeconds);
    for (int attempt = 1;; ++attempt) {
        try {
            const std::vector<std::int32_t> applied = ApplyMigrations(settings.databaseUrl, std::chrono::seconds(2));
            LogEvent(LogLevel::Info, "migrations", {{"applied", applied}});
            return true;
        } catch (const DbUnavailable& e) {
            if (std::chrono::steady_clock::now() >= deadline) {
                LogEvent(LogLevel::Error, "database_unavailable", {{"reason", e.what()}, {"attempts", attempt}});
                return false;
            }
            if (attempt == 1) LogEvent(LogLevel::Warning, "waiting_for_database", {{"reason", e.what()}});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } catch (const DbError& e) {
            LogEvent(LogLevel::Error, "migrations_failed", {{"reason", e.what()}});
            return false;
        }
    }
}

bool WritePortFile(const std::string& path, int port) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary);
        out << port << '\n';
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    const SettingsParse parsed = ParseServerSettings(argc, argv, environ);
    if (parsed.exitNow) {
        std::cout << parsed.output;
        return 0;
    }
    if (!parsed.settings) {
        std::cerr << "zeltaorvo-server: " << parsed.error << '\n';
        return 2;
    }
    const ServerSettings& settings = *parsed.settings;

    // A peer that closes its connection must not end the process; SIGTERM and SIGINT are taken by
    // one thread, which stops the server, instead of interrupting whichever thread they reach.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    if (!PrepareDatabase(settings)) return 1;
    ServicesServer server(settings);
    const int port = server.Bind();
    if (port <= 0) {
        LogEvent(LogLevel::Error, "cannot_listen", {{"listen", settings.listen}, {"port", settings.port}});
        return 1;
    }
    if (!settings.portFile.empty() && !WritePortFile(settings.portFile, port)) {
        LogEvent(LogLevel::Error, "cannot_write_port_file", {{"file", settings.portFile}});
        return 1;
    }
    std::thread waiter([&server, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        LogEvent(LogLevel::Info, "stopping", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
        server.Stop();
    });
    LogEvent(LogLevel::Info, "listening",
             {{"listen", settings.listen}, {"port", port}, {"threads", settings.threads}, {"dbPool", settings.dbPool}});
    const bool served = server.Serve();
    if (!served) {
        // Serve() ended without a signal: wake the waiter so that it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    LogEvent(LogLevel::Info, "stopped");
    return served ? 0 : 1;
}

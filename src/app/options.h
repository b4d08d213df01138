#pragma once
/// The command line of the zeltaorvo program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_faults.h"

namespace zo {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::uint64_t seed = 1;
    bool seedGiven = false;              // a window without --seed plays a new seed each time
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;       // stop after this much game time
    std::string dataDir;                 // empty: $XDG_DATA_HOME/zeltaorvo
    std::string assetsDir;               // empty: the built-in assets
    std::string logFile;
    bool quiet = false;  // no log lines on the console
    std::string scene;   // start in this scene instead of the first one
    std::string scenario;
    std::string record;
    std::string screenshotDir = ".";
    std::int64_t screenshotEvery = 0;
    std::int64_t sceneScreenshotAfter = 0;  // frames into each new scene; 0: none
    std::int64_t drawEvery = 1;
    std::string statsFile;       // figures of the run for long runs (app/run_stats.h)
    std::string finalStateFile;  // the state the run ends in (app/final_state.h)
    std::int64_t statsEvery = 600;
    bool autopilot = false;
    std::string untilScene;
    std::string fontPath;
    std::optional<std::vector<float>> safeArea;  // left, top, right, bottom insets in pixels
    std::int32_t windowWidth = 540;              // the window's (or headless, the picture's) size
    std::int32_t windowHeight = 960;
    bool fullscreen = false;
    /// The game-services platform: the local one unless --services offline.
    bool servicesOffline = false;
    std::string servicesDir;     // empty: <data dir>/services
    std::string servicesFaults;  // checked by ParseOptions (ServicesFaults::Parse)
    /// A services server instead of the local platform (checked by ParseOptions: ServicesUrl).
    std::string servicesUrl;
    std::string servicesCa;  // a PEM file of the CA of the server's certificate; empty: the system's
    std::int64_t servicesConnectTimeoutMs = 3000;
    std::int64_t servicesTimeoutMs = 10000;
    /// Which ad network serves the banner and the rewarded video: the local one, or none.
    enum class AdNetwork { Local, Off } adNetwork = AdNetwork::Local;
    /// The ad network's public test units instead of the game's own (--ads-test-mode).
    bool adsTestMode = false;
    /// Faults injected into the local ad network (--ads-faults).
    AdFaults adsFaults;
    /// A run file to watch instead of playing (the commands "watch FILE" and "runs watch N").
    std::string watch;
    /// "progress export" and the like: the words after the options.
    std::vector<std::string> command;
};

/// Parses argv. On a bad option returns nullopt and sets `error` to one line.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
/// The --help text.
std::string HelpText();

}  // namespace zo

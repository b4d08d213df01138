/*
 * Turns the command line into an Options value, or into a one-line error, before anything else of
 * the program starts. ParseOptions walks the arguments once: the number helpers check and store
 * numeric values, and words that are not options collect into the command. Checks that span
 * several options (two run files on one path, server against local platform, the shape of the
 * command) wait until the walk is done, because options may come in any order. A refusal at any
 * point drops the half-filled Options, so a caller sees a complete set or none. HelpText is the
 * matching user text, kept by hand beside the parser.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/core/file_text.h"
#include "platform/core/portability.h"
#include "platform/services/local/services_faults.h"
#include "platform/services/services_url.h"
#include "services/scenes.h"

namespace zo {

namespace {

// Counts of frames stop here: far beyond any run, and sums of frame numbers stay in range.
constexpr std::int64_t kMaxFrames = 1'000'000'000'000;
// Seconds stop here (about 32 years), so that seconds times 60 frames stays a count of frames.
constexpr double kMaxSeconds = 1e9;

// A scene a run can start in or be asked for (game_scene is never loaded).
bool IsPlayableScene(std::string_view name) {
    // The accepted spellings come from EnumName, so they follow the enum. The match is exact, case
    // included.
    for (const Scenes scene : {Scenes::splash_scene, Scenes::main_scene, Scenes::endless_scene})
        if (name == EnumName(scene)) return true;
    return false;
}

// Two of a run's files on one path would overwrite each other (a recording over the scenario it
// plays, the statistics through the log). A device such as /dev/null may be named twice.
std::optional<std::string> SharedRunFile(const Options& o) {
    namespace fs = std::filesystem;
    // The pointers refer to fields of the caller's Options, so the table is valid only during this
    // call. A run file added to Options takes part in the check once it has a row here; the first
    // string of the row is what the message quotes.
    const std::pair<const char*, const std::string*> files[] = {
        {"--scenario", &o.scenario},          {"--record", &o.record}, {"--log", &o.logFile}, {"--stats", &o.statsFile},
        {"--final-state", &o.finalStateFile},
    };
    // Gives two spellings of one file a common form. weakly_canonical resolves links and dots in
    // the part of the path that exists and keeps the rest, so an output that is not there yet can
    // still be compared: with /tmp present, "/tmp/./a" and "/tmp/a" come out equal.
    auto where = [](const std::string& path) {
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(path, error);
        // When the file system cannot answer, the comparison falls back to the text alone, where
        // "a/../b" becomes "b". The error_code overload keeps such a failure from throwing out of
        // the parser.
        return error ? fs::path(path).lexically_normal() : resolved;
    };
    // Starting j after i compares each pair once and never a file with itself.
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const std::string &a = *files[i].second, &b = *files[j].second;
            // An empty path means the option was not given. That test has to come first, or two
            // absent options would count as one shared file.
            if (a.empty() || b.empty() || where(a) != where(b)) continue;
            std::error_code error;
            // The two paths are equal here, so the type of one answers for both. status follows
            // links, so a link to a device counts as the device; a file that does not exist yet
            // has another type and goes on to be reported.
            const fs::file_type type = fs::status(a, error).type();
            if (type == fs::file_type::character || type == fs::file_type::block || type == fs::file_type::fifo)
                continue;
            // The first clash found ends the search, and its path is quoted as the user typed it
            // for the second option.
            return std::string(files[i].first) + " and " + files[j].first + " name the same file " + b;
        }
    return std::nullopt;
}

// A whole number in decimal, or a finite decimal number (no hexadecimal, "inf" or "nan"); the
// whole text must be the number.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // Refused before the pointers are used, since an empty view may hold a null pointer.
    if (text.empty()) return false;
    T value{};
    const char* end = text.data() + text.size();
    std::from_chars_result result{};
    // Chosen at compile time: for a whole-number T the floating-point call is discarded and need
    // not exist for that type.
    if constexpr (std::is_floating_point_v<T>)
        result = FromChars(text.data(), end, value);
    else
        result = std::from_chars(text.data(), end, value);
    // Two different failures: ec reports text that starts with no number or one too large for T,
    // while ptr short of the end reports leftovers. "12x" reads 12 without an error but stops at
    // the x, so only the second test refuses it.
    if (result.ec != std::errc() || result.ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // The standard floating-point parser takes "inf" and "nan" as valid numbers, so they have
        // to be turned away after a successful read.
        if (!std::isfinite(value)) return false;
    }
    // Written on success only, so a refused text leaves the caller's value, often a default, as it
    // was.
    out = value;
    return true;
}

// A count of frames from `least` to kMaxFrames.
bool ParseFrames(std::string_view text, std::int64_t least, std::int64_t& out) {
    // Read into a local first, so that a number outside the range never reaches `out`. Both ends
    // are allowed: with `least` 1, "0" is refused and "1" passes.
    std::int64_t n = 0;
    if (!ParseNumber(text, n) || n < least || n > kMaxFrames) return false;
    out = n;
    return true;
}

}  // namespace

std::string HelpText() {
    // The list of service faults is spliced in between two raw strings, so its wording stays with
    // ServicesFaults. The 25 spaces passed to it are the column where the option descriptions
    // begin. The defaults and limits in the rest of the text are typed by hand and have to be
    // changed together with the values they describe.
    return R"(Usage: zeltaorvo [options]
       zeltaorvo [--data-dir DIR] progress export | progress import FILE
       zeltaorvo [--data-dir DIR] settings export | settings import FILE
       zeltaorvo [--data-dir DIR] [--services-dir DIR] services show | services rename NAME
       zeltaorvo [--data-dir DIR] --services-url URL services show | services link-code |
                 services join CODE | services rename NAME
       zeltaorvo [--data-dir DIR] runs list | runs export N FILE | runs watch N
       zeltaorvo [--assets DIR] verify FILE | watch FILE | build-id

A 2D space shooter: pick a ship, fly against endless enemy waves, collect coins and power-ups.

Options:
  --help                 show this text and exit
  --version              show the version and exit
  --headless             run without a window at a fixed 1/60 s per frame, as fast as possible
  --seed N               seed of the random generator (default 1; a window without it plays a
                         new seed each time, and a signed-in game without it or a scenario
                         is seeded from its player, session and a nonce of its own)
  --frames N             stop after N frames
  --seconds S            stop after S seconds of running time (S x 60 frames)
  --data-dir DIR         where progress and settings are stored
                         (default $XDG_DATA_HOME/zeltaorvo or ~/.local/share/zeltaorvo)
  --assets DIR           read the game's data from DIR instead of the folder beside the program
  --log FILE             also write the log to FILE
  --quiet                keep the log off the console (warnings and errors included; why a
                         run ends with status 1 is still said in one line)
  --scene NAME           start in the scene NAME (splash_scene, main_scene, endless_scene)
  --scenario FILE        play the timed input events of FILE (the format is in
                         share/doc/zeltaorvo/scenario.md)
  --record FILE          write the input of this run to FILE as a scenario
  --screenshot-dir DIR   folder for screenshots (default: the current folder)
  --screenshot-every N   write a screenshot every N frames
  --scene-screenshots N  write a screenshot N frames after each new scene starts
  --draw-every N         headless: draw only every N-th frame (long runs; screenshots still drawn)
  --stats FILE           write the run's figures to FILE: memory, live objects, caches, frame
                         times and each game's end (long runs check that memory stays flat)
  --stats-every N        write the figures every N frames (default 600; also on each new scene)
  --final-state FILE     write the state the run ends in to FILE: scene, counters and every
                         object's exact position (replays on other machines compare it)
  --autopilot            let the computer fly the player's ship
  --until-scene NAME     stop when the scene NAME is asked for
  --safe-area L,T,R,B    simulate a phone's safe area: insets in pixels from each edge
  --window-size W,H      the window's size (headless: the picture's), default 540,960; the
                         portrait play field is fitted inside and the sky fills the rest
  --font DIR             the folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf
                         (default: $ZO_FONT_DIR, else the system's font folders)
  --fullscreen           start in fullscreen (F11 or Alt+Enter toggles it)
  --services PLATFORM    the game-services platform: local (the default: an account,
                         achievements, the leaderboard and cloud saves kept in the services
                         folder) or offline (the game plays signed out)
  --services-dir DIR     the local platform's folder (default: services/ in the data folder);
                         two data folders with one services folder are two devices of one account
  --services-faults LIST make the local platform fail or answer late, for tests and demos:
                         a comma-separated list of
)" + ServicesFaults::Help(std::string(25, ' ')) +
           R"(                         (fail is an internal error; read=corrupt answers with bytes
                         that are no record, read=empty as if nothing was saved; latencies
                         in frames, 3 by default)
  --services-url URL     sign in to a services server (zeltaorvo-server) at URL instead of the
                         local platform: https://HOST[:PORT][/PATH], or http:// for a server on
                         this machine only; the device's session is kept in the data folder
  --services-ca FILE     trust the server's certificate when this CA (a PEM file) signs it,
                         instead of the system's certificate store
  --services-connect-timeout S  seconds to wait for the server's connection (default 3)
  --services-timeout S   seconds to wait for each answer of the server (default 10)
  --ads NAME             the ad network: local (default: house ads, a banner on the menus and in
                         game, a rewarded video that revives after a game over) or off (no ads,
                         no revive)
  --ads-test-mode        request the ad network's public test units instead of the game's own
                         (each ad is labelled "Test Ad")
  --ads-faults LIST      make the local ad network fail, for tests: a comma-separated list of
                         no-fill (no ad to give), load-fail (a network error), show-fail (a video
                         cannot be played) and latency=FRAMES (every ad result this many frames
                         after its cause; default 12)

Commands: "progress export" prints the stored progress record, "progress import FILE" restores
one (checked first), and the same for "settings". "services show" prints the local platform's
state as JSON; "services rename NAME" changes the account's display name. With --services-url,
"services show" prints this device's account on the server as JSON, "services link-code" prints
a new one-time code that joins another device to it, and "services join CODE" joins this
device to the account of CODE.
Every game played is kept as a run (the last 10, in the data folder): "runs list" lists them,
newest first, "runs export N FILE" writes run N to FILE, "verify FILE" replays a run headless
and prints one JSON line with the verdict (exit status 0 accepted, 1 not), and "runs watch N" or
"watch FILE" plays a run back in the window: 1, 2 and 4 (or Tab) set its speed, Escape leaves.

Keys: arrows or WASD move, space fires (in joystick mode), P or Escape pauses, F11 toggles
fullscreen; the options' KEYBOARD KEYS change the keys of moving, firing and pausing. The mouse
acts as a finger on the touch screen. In the menus the arrows (or a gamepad's stick) choose a
ship, Return (or A) plays or buys it and confirms a dialog, and Escape closes a dialog or asks
before quitting. A gamepad's Start or B button acts as Escape.

One game runs on a data folder at a time. Exit status: 0 done; 1 a file or store fault (a file
that cannot be read or written, a data folder in use, a store that cannot be opened, a last save
that failed); 2 a bad option or command, or a bad scenario line.
)";
}

// Returns the options, or nothing with `error` set; on success `error` is not touched. The first
// fault ends the walk. --help and --version only set a flag, so a bad option elsewhere on the line
// still wins over them. When an option that stores a single value is repeated, the last one
// counts.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    // Repeats kMaxFrames in words for the messages; the two have to change together.
    const std::string kFrameRange = " (at most 1000000000000)";
    constexpr float kMaxInset = 100'000.0f;  // pixels; how much the screen may spare is checked at start
    Options o;
    // The message quotes what was typed: its control characters are shown, not sent to the terminal.
    auto bad = [&](const std::string& message) -> std::optional<Options> {
        error = VisibleText(message);
        return std::nullopt;
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it again as an option. It is taken whatever it looks like: "--frames -5" hands
        // "-5" to ParseFrames, which refuses it. False means the line ended after the option.
        auto value = [&](std::string_view& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (arg == "--headless")
            o.headless = true;
        else if (arg == "--autopilot")
            o.autopilot = true;
        else if (arg == "--fullscreen")
            o.fullscreen = true;
        else if (arg == "--ads-test-mode")
            o.adsTestMode = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) return bad("--seed needs a whole number");
            // Tells an explicit "--seed 1" from no seed at all, which the value alone cannot do
            // because 1 is also the default.
            o.seedGiven = true;
        } else if (arg == "--frames") {
            std::int64_t n = 0;
            if (!value(v) || !ParseFrames(v, 0, n)) return bad("--frames needs a whole number of frames" + kFrameRange);
            o.frames = n;
        } else if (arg == "--seconds") {
            double s = 0;
            // With the limit of 1e9 seconds, 60 frames each make 6e10 frames, well below
            // kMaxFrames. The value is kept in seconds here.
            if (!value(v) || !ParseNumber(v, s) || !(s >= 0) || s > kMaxSeconds)
                return bad("--seconds needs a number of seconds in decimal, from 0 to 1000000000");
            o.seconds = s;
        } else if (arg == "--screenshot-every") {
            // Zero is accepted here, whereas the three frame options that follow start at 1.
            if (!value(v) || !ParseFrames(v, 0, o.screenshotEvery))
                return bad("--screenshot-every needs a whole number of frames" + kFrameRange);
        } else if (arg == "--scene-screenshots") {
            if (!value(v) || !ParseFrames(v, 1, o.sceneScreenshotAfter))
                return bad("--scene-screenshots needs a whole number of frames, 1 or more" + kFrameRange);
        } else if (arg == "--draw-every") {
            if (!value(v) || !ParseFrames(v, 1, o.drawEvery))
                return bad("--draw-every needs a whole number of frames, 1 or more" + kFrameRange);
        } else if (arg == "--stats-every") {
            if (!value(v) || !ParseFrames(v, 1, o.statsEvery))
                return bad("--stats-every needs a whole number of frames, 1 or more" + kFrameRange);
        } else if (arg == "--safe-area") {
            if (!value(v)) return bad("--safe-area needs L,T,R,B");
            std::vector<float> insets;
            std::string_view rest = v;
            // Cuts one number off the front per turn: "0,47,0,34" yields 0, 47, 0 and 34. An empty
            // piece, as in "1,,3,4", fails in ParseNumber.
            while (!rest.empty()) {
                const auto comma = rest.find(',');
                float f = 0;
                // On the last piece `comma` is npos, and substr then takes all that is left.
                if (!ParseNumber(rest.substr(0, comma), f) || f < 0 || f > kMaxInset)
                    return bad("--safe-area needs four insets L,T,R,B in pixels");
                insets.push_back(f);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            // The loop accepts any number of pieces, so the count is checked afterwards; this also
            // catches an empty value, for which the loop never runs.
            if (insets.size() != 4) return bad("--safe-area needs four insets L,T,R,B in pixels");
            o.safeArea = insets;
        } else if (arg == "--window-size") {
            // A missing value becomes an empty view, which has no comma, so it ends in the same
            // message as a malformed one.
            const std::string_view size = value(v) ? std::string_view(v) : std::string_view();
            const auto x = size.find(',');
            // "540,960" splits at index 3 into 540 and 960; "540,960,1" fails because the second
            // part, "960,1", is not wholly a number. The npos test must stay first, since npos + 1
            // wraps round to 0. The sizes are stored before their range is tested, which does no
            // harm because a refusal discards `o`.
            if (x == std::string_view::npos || !ParseNumber(size.substr(0, x), o.windowWidth) ||
                !ParseNumber(size.substr(x + 1), o.windowHeight) || o.windowWidth < 64 || o.windowHeight < 64 ||
                o.windowWidth > 8192 || o.windowHeight > 8192)
                return bad("--window-size needs W,H: a width and a height in pixels, each 64 to 8192");
        } else if (arg == "--services") {
            if (!value(v) || (v != "local" && v != "offline")) return bad("--services needs local or offline");
            o.servicesOffline = v == "offline";
        } else if (arg == "--services-faults") {
            if (!value(v)) return bad("--services-faults needs a list of faults");
            std::string why;
            // Parsed only to report a mistake at once; the text itself is what gets stored.
            if (!ServicesFaults::Parse(v, &why)) return bad("--services-faults: " + why);
            o.servicesFaults = std::string(v);
        } else if (arg == "--services-url") {
            std::string why;
            // main parses the stored address again and dereferences the result without a test, so
            // only text that passed here may be stored. `why` stays empty when the value is
            // missing, as Parse is then not called, and the message shows the expected form
            // instead.
            if (!value(v) || !ServicesUrl::Parse(v, &why))
                return bad("--services-url needs a server's address: " +
                           (why.empty() ? std::string("https://HOST[:PORT][/PATH]") : why));
            o.servicesUrl = std::string(v);
        } else if (arg == "--services-connect-timeout" || arg == "--services-timeout") {
            // Both timeouts share one range and are stored in whole milliseconds. Adding 0.5
            // before the cast rounds to the nearest: 1.2346 s gives 1234.6, then 1235.1, stored as
            // 1235 where plain truncation would give 1234. The lower limit of 0.1 s keeps the
            // result from becoming 0.
            double seconds = 0;
            if (!value(v) || !ParseNumber(v, seconds) || seconds < 0.1 || seconds > 600)
                return bad(std::string(arg) + " needs a number of seconds from 0.1 to 600");
            (arg == "--services-timeout" ? o.servicesTimeoutMs : o.servicesConnectTimeoutMs) =
                static_cast<std::int64_t>(seconds * 1000.0 + 0.5);
        } else if (arg == "--ads") {
            if (!value(v) || (v != "local" && v != "off")) return bad("--ads needs local or off");
            o.adNetwork = v == "off" ? Options::AdNetwork::Off : Options::AdNetwork::Local;
        } else if (arg == "--ads-faults") {
            if (!value(v)) return bad("--ads-faults needs a list (" + std::string(AdFaults::Help()) + ")");
            std::string why;
            auto faults = AdFaults::Parse(v, &why);
            if (!faults) return bad("--ads-faults: " + why);
            // Stored in parsed form, unlike the service faults, which stay text.
            o.adsFaults = *faults;
        } else if (arg == "--data-dir" || arg == "--assets" || arg == "--log" || arg == "--scene" ||
                   arg == "--scenario" || arg == "--record" || arg == "--screenshot-dir" || arg == "--until-scene" ||
                   arg == "--font" || arg == "--stats" || arg == "--final-state" || arg == "--services-dir" ||
                   arg == "--services-ca") {
            // An empty value is refused because an empty string in these fields stands for "not
            // given"; letting it through would silently ignore the option.
            if (!value(v) || v.empty()) return bad(std::string(arg) + " needs a value");
            // Picks the field to fill. The last branch is --font by elimination, so an option
            // added to the condition above without a line here would overwrite the font folder.
            std::string* slot = arg == "--data-dir"         ? &o.dataDir
                                : arg == "--assets"         ? &o.assetsDir
                                : arg == "--log"            ? &o.logFile
                                : arg == "--scene"          ? &o.scene
                                : arg == "--scenario"       ? &o.scenario
                                : arg == "--record"         ? &o.record
                                : arg == "--screenshot-dir" ? &o.screenshotDir
                                : arg == "--until-scene"    ? &o.untilScene
                                : arg == "--stats"          ? &o.statsFile
                                : arg == "--final-state"    ? &o.finalStateFile
                                : arg == "--services-dir"   ? &o.servicesDir
                                : arg == "--services-ca"    ? &o.servicesCa
                                                            : &o.fontPath;
            // Scene names come from a fixed set and can be checked now. The paths are stored
            // without asking whether they exist.
            if ((slot == &o.scene || slot == &o.untilScene) && !IsPlayableScene(v))
                return bad(std::string(arg) + " needs splash_scene, main_scene or endless_scene");
            *slot = std::string(v);
        } else if (!arg.empty() && arg[0] == '-') {
            // Reached after each known option has been ruled out. A word of a command therefore
            // cannot begin with a dash: in "services rename -x" the name is refused as an unknown
            // option.
            return bad("unknown option " + std::string(arg) + " (see --help)");
        } else {
            // Options may stand between the words of a command: "runs --data-dir d list" leaves
            // the command as "runs", "list".
            o.command.emplace_back(arg);
        }
    }
    if (std::optional<std::string> shared = SharedRunFile(o)) return bad(*shared);
    if (!o.servicesUrl.empty()) {
        // The server is the platform: the local platform's own options would be silently ignored.
        if (o.servicesOffline) return bad("--services offline and --services-url choose two platforms");
        if (!o.servicesDir.empty()) return bad("--services-dir names the local platform's folder, not a server's");
        if (!o.servicesFaults.empty()) return bad("--services-faults works on the local platform only");
    } else if (!o.servicesCa.empty()) {
        // A CA file has a use only when there is a server's certificate to check, so alone it is
        // an error and not silently ignored.
        return bad("--services-ca needs --services-url");
    }
    // No words at all means the game itself is to run, and nothing more needs checking.
    if (!o.command.empty()) {
        const auto& c = o.command;
        const bool records = c[0] == "progress" || c[0] == "settings";
        const bool services = c[0] == "services";
        // Checks the leading words and the number of words only, so that the commands can index
        // their arguments. "runs export 3 out" has four words and passes, "runs export 3" does
        // not. Whether N is a number or FILE can be read is not decided here. A new command needs
        // a line here before main can reach it.
        const bool ok = (records && ((c.size() == 2 && c[1] == "export") || (c.size() == 3 && c[1] == "import"))) ||
                        (services && ((c.size() == 2 && (c[1] == "show" || c[1] == "link-code")) ||
                                      (c.size() == 3 && (c[1] == "rename" || c[1] == "join")))) ||
                        (c[0] == "runs" && ((c.size() == 2 && c[1] == "list") || (c.size() == 4 && c[1] == "export") ||
                                            (c.size() == 3 && c[1] == "watch"))) ||
                        (c[0] == "watch" && c.size() == 2) || (c[0] == "verify" && c.size() == 2) ||
                        (c[0] == "build-id" && c.size() == 1);
        // The second word is read only if there is one, and further arguments are left out of the
        // message.
        if (!ok) return bad("unknown command '" + c[0] + (c.size() > 1 ? " " + c[1] : "") + "' (see --help)");
        // Reading c[1] is in range because the shape check has already required at least two words
        // after "services" was seen as the first. "services show" and "services rename" pass
        // without an address, since they also work on the local platform.
        if (services && (c[1] == "link-code" || c[1] == "join") && o.servicesUrl.empty())
            return bad("services " + c[1] +
                       " needs --services-url: the local platform keeps one account per services folder");
    }
    return o;
}

}  // namespace zo

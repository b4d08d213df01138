#pragma once
/// Run files: one recorded game, from the frame its endless scene started to the frame it ended,
/// with what it claims to have earned. A verifier replays it headless (app/run_verify.h) and
/// accepts it only when the replay earns exactly that.
///
/// On disk a run is a gzip-compressed text (docs/scenario.md, "Run files"):
///
///     zeltaorvo-run 1
///     build 3f09c2d1a4b5e6f7        the game's code, data and version (BuildId)
///     seed 1234567890123            the endless scene's seed (World::sceneSeed)
///     ship starter_ship
///     score 15250                   the claimed result ...
///     coins 87
///     waves 6
///     kills 48
///     account 5d0c...               the signed-in player, "-" when signed out
///     session 9f3a...               the device's session, "-" when signed out
///     nonce 0c71...                 drawn for this game; with the two above it gives the seed
///     ...                           more `key value` lines (the start's clocks, the screen)
///
///     screen 540 960                then the input of the run in the scenario format, frames
///     frame 1 touch 0 began 270 800 counted from the run's first frame (1) ...
///     check 60 120 0 1 2 9a0e...    ... and the game's state once a second, so that a replay
///     frame 4200 quit               that goes another way is caught where it parts
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace zo {

/// What a game has earned.
struct RunResult {
    std::int64_t score = 0;
    std::int32_t coins = 0;
    std::int32_t waves = 0;
    std::int64_t kills = 0;
    /// Whether the player's ship had been destroyed at the end (the game-over dialog up).
    bool over = false;
    bool operator==(const RunResult&) const = default;
};

/// The game's state after one frame of the run.
struct RunCheck {
    std::int64_t frame = 0;  ///< from 1, the run's first frame
    RunResult result;
    /// A hash of the ships' and bullets' places and health (GameStateHash).
    std::uint64_t state = 0;
    bool operator==(const RunCheck&) const = default;
};

/// The first line of every run text, with the format's version.
inline constexpr std::string_view kRunMagic = "zeltaorvo-run 1";
/// The longest run a file may hold: four hours of frames. A replay never goes past it.
inline constexpr std::int64_t kMaxRunFrames = std::int64_t{4} * 60 * 60 * 60;
/// The most ships a run's `owned` line may name.
inline constexpr std::size_t kMaxRunOwnedShips = 64;
/// Frames between two checks.
inline constexpr std::int64_t kRunCheckFrames = 60;
/// The most a run file may take on disk (it is refused unread beyond this), and the most its text
/// may take once inflated (inflating stops there). A 30-minute game takes a few hundred KiB.
inline constexpr std::size_t kMaxRunFileBytes = std::size_t{8} << 20;
inline constexpr std::size_t kMaxRunTextBytes = std::size_t{64} << 20;

struct RunFile {
    std::string build;    ///< BuildId of the program that played it
    std::string version;  ///< its version, for people
    std::uint64_t seed = 0;
    std::string ship;     ///< the ship entry's Id
    std::string control;  ///< "touch" or "joystick"
    std::string keys;     ///< the key bindings as their JSON text
    std::string ads;      ///< "local" or "off": whether the rewarded video could revive
    /// The ships the player owned as the run started, in the order they were bought: the house
    /// ads promote only the others, so they decide whether a banner narrows the field and whether a
    /// video can revive. Empty: not given (a new player's record, the starter ship alone).
    std::vector<std::string> owned;
    /// The player's id on the game services, the public id of the device's session and a number
    /// drawn for this game: the seed is derived from the three (BoundRunSeed), so the run cannot be
    /// passed off as another player's. All "-" in a run bound to no one (signed out, or a seed
    /// given on the command line).
    std::string account = "-";
    std::string session = "-";
    std::string nonce = "-";
    std::string played;  ///< when it started, UTC, ISO 8601 (for people; never read by the game)
    /// The world's clocks just before the run's first frame, exactly.
    std::int64_t startFrame = 0;
    double clock = 0.0;
    double realtime = 0.0;
    float timeScale = 1.0f;
    /// The play field and its safe area at the start, in pixels.
    std::int32_t width = 540;
    std::int32_t height = 960;
    Rect safeArea{0, 0, 540, 960};
    /// The run's length in frames, and what it claims.
    std::int64_t frames = 0;
    RunResult result;
    /// The input, in the scenario format, frames counted from 1 (check lines not included).
    std::string input;
    std::vector<RunCheck> checks;
};

/// The seed of a game bound to `account`, `session` and `nonce`: the first 8 bytes, big-endian, of
/// SHA-256("zeltaorvo-run-seed\n" account "\n" session "\n" nonce).
std::uint64_t BoundRunSeed(std::string_view account, std::string_view session, std::string_view nonce);
/// A fresh nonce: 16 lower-case hexadecimal digits from the system's random source.
std::string NewRunNonce();
/// Whether `text` is 16 lower-case hexadecimal digits (a session id, a nonce).
bool IsRunId(std::string_view text);
/// Whether the run names an account, a session or a nonce (it is bound to someone).
bool IsBoundRun(const RunFile& run);
/// Whether the run's seed is the one its binding gives: true for a run bound to no one; false
/// for a bound run whose session or nonce is no id, or whose seed is not BoundRunSeed's.
bool RunSeedMatchesBinding(const RunFile& run);

/// The run's text.
std::string FormatRun(const RunFile& run);
/// Reads a run's text. Nothing, with one line in `error`, for a text that is no run: a missing or
/// malformed header value, a check line out of order. The input lines are not parsed here.
std::optional<RunFile> ParseRun(std::string_view text, std::string* error);

/// gzip (RFC 1952) of `data`.
std::string Gzip(std::string_view data);
/// The data of a gzip stream. Nothing, with `error` set, for a stream that is broken, or whose
/// data would pass `limit` bytes (inflating stops there, so a small file cannot fill the memory);
/// with `prefixOnly` the first `limit` bytes are given instead.
std::optional<std::string> Gunzip(std::string_view data, std::size_t limit, std::string* error,
                                  bool prefixOnly = false);

/// Writes the compressed run to `path` whole or not at all (a new file renamed into place).
bool WriteRunFile(const std::filesystem::path& path, const RunFile& run, std::string* error);
/// The same for a run already compressed (Gzip(FormatRun(run))).
bool WriteRunData(const std::filesystem::path& path, std::string_view data, std::string* error);
/// Reads a compressed run file. A file over kMaxRunFileBytes is refused before it is read, a text
/// over kMaxRunTextBytes while it is inflated. With `headerOnly` only the start of the text is
/// inflated and the run's input and checks are left empty.
std::optional<RunFile> ReadRunFile(const std::filesystem::path& path, std::string* error, bool headerOnly = false);

}  // namespace zo

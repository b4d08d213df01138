/*
 * Decides whether a recorded run is genuine by playing it again and comparing. VerifyRun goes from
 * cheap tests to costly ones: build, header, seed binding, length and input are settled before a
 * runtime exists. PrepareReplay then sets the start state, and the frame loop steps the world
 * while a RunRecorder hands back checks that are matched in order with the run's own. Every
 * outcome ends as a Verdict, which VerdictJson prints. The header and preparation steps also serve
 * the watching of runs, so a change to them affects both.
 */
#include "app/run_verify.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/game_runtime.h"
#include "app/run_recorder.h"
#include "code_hash.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/input/key_bindings.h"
#include "platform/input/scenario.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"

namespace zo {

namespace {

// FNV-1a over 64 bits: xor the byte in, then multiply, wrapping on overflow. The running hash is
// passed in, so calls chain as if their bytes were joined: "ab" then "c" gives the same as "a"
// then "bc". Callers that need a border between two pieces must hash a separator.
std::uint64_t Fnv(std::uint64_t h, std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would otherwise be sign-extended and change
        // the upper bits too, so the hash would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Compares against ASCII ranges by hand, so the locale has no say. "ship-1" passes; "../x" fails
// at its first dot, and an empty id or one of 65 characters fails before the scan.
bool IsShipId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string. A TMPDIR
    // that is set but empty counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeltaorvo-replay-XXXXXX";
    // When mkdtemp fails, _path stays empty; the users of this class test for that before they
    // build a runtime.
    if (mkdtemp(pattern.data())) _path = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

// Gives the first fault found, in the order of the tests. PrepareReplay relies on this having
// passed, since it unpacks the keys without a test of its own.
std::string RunHeaderFault(const RunFile& run) {
    if (!IsShipId(run.ship)) return "the ship is not a ship's id";
    if (run.control != "touch" && run.control != "joystick") return "the control mode is neither touch nor joystick";
    if (run.ads != "local" && run.ads != "off") return "ads is neither local nor off";
    if (!std::all_of(run.owned.begin(), run.owned.end(), IsShipId)) return "an owned ship is not a ship's id";
    if (!KeyBindings::FromJson(run.keys)) return "the keys are not key bindings";
    // Both ends are allowed: 64 and 8192 pass, 63 and 8193 do not.
    if (run.width < 64 || run.height < 64 || run.width > 8192 || run.height > 8192)
        return "the screen is not 64 to 8192 pixels each way";
    // The isfinite tests are needed beside the ranges: NaN compares false with everything, so
    // `clock < 0` and `clock > 1e12` would both let it through.
    if (!std::isfinite(run.clock) || !std::isfinite(run.realtime) || !std::isfinite(run.timeScale) || run.clock < 0 ||
        run.realtime < 0 || run.timeScale < 0 || run.clock > 1e12 || run.realtime > 1e12 || run.timeScale > 100)
        return "the start's clocks are out of range";
    // The shift binds before the comparison, so the limit is 2^50, itself allowed. That leaves
    // ample room to count frames on from it in 64 bits.
    if (run.startFrame > std::int64_t{1} << 50) return "the start frame is out of range";
    return {};
}

// Call it after RunHeaderFault found nothing and before runtime.Start, which makes the scene from
// what is set here.
void PrepareReplay(GameRuntime& runtime, const RunFile& run) {
    World& world = runtime.world();
    // With drawing on, the screen comes from the drawing options instead, and WatchSession fills
    // those from the same run.
    if (!runtime.render()) {
        ScreenInfo& screen = world.screen();
        screen.width = run.width;
        screen.height = run.height;
        screen.safeArea = run.safeArea;
    }
    GameManager& manager = GameManager::Instance();
    auto ship = world.assets().Get<ShipInfo>(world, run.ship);
    if (!ship) throw std::runtime_error("there is no ship " + run.ship);
    manager.SetSelectedShip(ship);
    // The ships owned decide the house ads (a banner that narrows the field, a video that revives).
    if (!run.owned.empty()) {
        std::vector<ShipStatsRef> owned;
        for (const std::string& id : run.owned) {
            auto info = world.assets().Get<ShipInfo>(world, id);
            if (!info) throw std::runtime_error("there is no ship " + id + " to own");
            // The run names only ids; damage, health and shield are read from this build's assets.
            owned.push_back(
                std::make_shared<const ShipStats>(info->Id, info->Name, 1, info->Damage, info->Health, info->Shield));
        }
        manager.GameProgress().SetShips(std::move(owned));
    }
    manager.GameSettings().SetControlMode(run.control == "joystick" ? ControlModeType::joystick
                                                                    : ControlModeType::touch);
    runtime.input().SetKeyBindings(*KeyBindings::FromJson(run.keys));
    TimeState& time = world.time();
    // The world counts on from here. With startFrame 120 the first replayed frame is world frame
    // 121, which RunInput maps back to frame 1 of the input.
    time.frameCount = run.startFrame;
    time.time = run.clock;
    time.realtimeSinceStartup = run.realtime;
    time.timeScale = run.timeScale;
    world.SetNextSceneSeed(run.seed);
}

// Hashes the version, the code hash and then each file's relative name and content, in a fixed
// order, so equal programs with equal assets get equal ids.
std::string BuildId(const std::filesystem::path& assetsDir) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = Fnv(h, ZO_VERSION_TEXT);
    h = Fnv(h, "\n");
    h = Fnv(h, ZO_CODE_HASH);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(assetsDir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
    // Directory iteration has no specified order; without the sort the same assets could give
    // different ids on two machines.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string text, why;
        // The relative path with forward slashes keeps the id independent of where the assets lie,
        // while a renamed file still changes it. The newlines set the name apart from the contents
        // around it.
        h = Fnv(h, "\n" + file.lexically_relative(assetsDir).generic_string() + "\n");
        if (ReadFileText(file, kMaxAssetFileBytes, text, why)) h = Fnv(h, text);
    }
    // Padded with zeros to 16 digits, so 0xab becomes 00000000000000ab.
    return fmt::format("{:016x}", h);
}

std::string_view VerdictName(Verdict::Kind kind) {
    switch (kind) {
        case Verdict::Kind::Accepted:
            return "accepted";
        case Verdict::Kind::Unverifiable:
            return "unverifiable";
        case Verdict::Kind::Rejected:
            // Leaves the switch for the shared return below, which also covers a value outside the
            // enum.
            break;
    }
    return "rejected";
}

Verdict VerifyRun(const RunFile& run, const VerifyOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    Verdict verdict;
    // Every exit after this point goes through here, so the kind, reason, bad frame and time are
    // set together. The replayed result and frames already stored in `verdict` are kept.
    auto finish = [&](Verdict::Kind kind, std::string reason, std::optional<std::int64_t> frame = std::nullopt) {
        verdict.kind = kind;
        verdict.reason = std::move(reason);
        verdict.badFrame = frame;
        verdict.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return verdict;
    };
    const std::string build = options.build.empty() ? BuildId(options.assetsDir) : options.build;
    // Tested before anything else: another build may play the same input differently, so a
    // mismatch would prove nothing against the run. Hence unverifiable, not rejected.
    if (run.build != build)
        return finish(Verdict::Kind::Unverifiable, "the run was played by build " + run.build + ", this is " + build);
    if (const std::string fault = RunHeaderFault(run); !fault.empty()) return finish(Verdict::Kind::Rejected, fault);
    // A run that names its player must have the seed its binding gives: a header edited to name
    // another player, session or nonce plays another game.
    if (!RunSeedMatchesBinding(run)) return finish(Verdict::Kind::Rejected, "seed");
    // The length is only the run's claim, so it is held to the limit before any frame is played.
    // With maxFrames 1000 the bad frame reported is 1001, the first beyond it.
    if (run.frames > options.maxFrames)
        return finish(Verdict::Kind::Rejected,
                      fmt::format("the run says it lasts {} frames, more than the {} a replay may run", run.frames,
                                  options.maxFrames),
                      options.maxFrames + 1);
    std::string error;
    auto scenario = ParseScenario(run.input, "input", &error);
    if (!scenario) return finish(Verdict::Kind::Rejected, "its input is broken: " + error);
    for (const ScenarioEvent& e : scenario->events)
        if (e.kind == ScenarioEvent::Kind::Screenshot)
            return finish(Verdict::Kind::Rejected, "its input asks for a screenshot", e.frame);

    // Declared outside the try block so that it outlives the runtime, which must be gone before
    // its data folder is removed.
    ScratchFolder scratch;
    if (scratch.path().empty()) return finish(Verdict::Kind::Rejected, "cannot make a folder for the replay");
    std::optional<RunFile> replayed;
    std::optional<std::int64_t> firstBad;
    std::string why;
    try {
        GameRuntimeOptions o;
        o.assetsDir = options.assetsDir.string();
        o.seed = run.seed;
        o.dataDir = scratch.path();
        o.platforms.gameServices = GameServicesPlatform::Offline;
        o.platforms.ads = run.ads == "local" ? AdNetworkPlatform::Local : AdNetworkPlatform::None;
        o.sound = SoundOutput::None;
        GameRuntime runtime(std::move(o));
        World& world = runtime.world();
        PrepareReplay(runtime, run);
        RunInput input(std::move(*scenario), run.startFrame);
        runtime.input().SetSource(&input);
        RunRecorderContext context;
        context.build = run.build;
        context.version = run.version;
        context.ads = run.ads;
        context.stampDate = false;
        RunRecorder recorder(world, context);
        runtime.input().SetRecorder(&recorder);
        std::size_t nextCheck = 0;
        // nextCheck is the index of the run's check expected next. After the first mismatch later
        // checks are ignored, so firstBad stays the earliest frame. The size is tested first
        // because the replay may report more checks than the run holds.
        recorder.SetOnCheck([&](const RunCheck& check) {
            if (firstBad) return;
            if (nextCheck >= run.checks.size() || !(run.checks[nextCheck] == check)) {
                firstBad = check.frame;
                why = nextCheck >= run.checks.size() ? "the run has no check there"
                                                     : "the game's state is not the one the run says";
            }
            ++nextCheck;
        });
        recorder.SetOnRun([&](RunFile r) { replayed = std::move(r); });
        runtime.Start("endless_scene");
        // Stops at whichever comes first: the claimed length, a finished recording, a mismatch or
        // a request to quit.
        for (std::int64_t frame = 0; frame < run.frames && !replayed && !firstBad && !world.quitRequested(); ++frame) {
            // A focus change belongs to the frame about to be played, hence the + 1 and its place
            // before Step.
            if (auto focus = input.FocusBefore(world.time().frameCount + 1)) world.SendApplicationFocus(*focus);
            world.Step();
            recorder.AfterFrame();
        }
        // The callbacks are still set, so whatever Finish reports reaches `replayed` and nextCheck
        // before they are read below.
        recorder.Finish();
        // The recorder and the input are declared after the runtime and so are destroyed before
        // it; it must let go of both first.
        runtime.input().SetRecorder(nullptr);
        runtime.input().SetSource(nullptr);
        // Checks left over mean the replay stopped short. If the run has 5 and 3 matched,
        // nextCheck is 3 and the fourth check's frame is reported.
        if (!firstBad && nextCheck < run.checks.size()) {
            firstBad = run.checks[nextCheck].frame;
            why = "the game ended before the run's check there";
        }
    } catch (const std::exception& e) {
        return finish(Verdict::Kind::Rejected, std::string("the replay failed: ") + e.what());
    }
    if (!replayed) return finish(Verdict::Kind::Rejected, "the replay made no game", 1);
    // Stored before the comparisons, so that a rejection also shows what the replay earned.
    verdict.replayed = replayed->result;
    verdict.frames = replayed->frames;
    if (firstBad) return finish(Verdict::Kind::Rejected, why, firstBad);
    // The first frame not shared by both: a replay of 900 frames against a claim of 1000 gives
    // 901.
    if (replayed->frames != run.frames)
        return finish(Verdict::Kind::Rejected,
                      fmt::format("the game ended after {} frames, not {}", replayed->frames, run.frames),
                      std::min(replayed->frames, run.frames) + 1);
    if (!(replayed->result == run.result))
        return finish(Verdict::Kind::Rejected, "the replay did not earn what the run says", run.frames);
    return finish(Verdict::Kind::Accepted, "");
}

// `run` is null when the file could not be read; the header and the claimed figures are then left
// out. The ordered JSON type keeps the keys as inserted here.
std::string VerdictJson(const Verdict& verdict, const RunFile* run) {
    nlohmann::ordered_json j;
    j["verdict"] = VerdictName(verdict.kind);
    if (!verdict.reason.empty()) j["reason"] = verdict.reason;
    if (verdict.badFrame) j["bad_frame"] = *verdict.badFrame;
    if (run) {
        j["build"] = run->build;
        j["account"] = run->account;
        j["session"] = run->session;
        j["nonce"] = run->nonce;
        j["ship"] = run->ship;
        j["seed"] = run->seed;
        j["claimed"] = {{"score", run->result.score},
                        {"coins", run->result.coins},
                        {"waves", run->result.waves},
                        {"kills", run->result.kills},
                        {"frames", run->frames}};
    }
    // frames stays 0 until a replay has delivered its game, so a run refused earlier prints no
    // replayed figures.
    if (verdict.kind != Verdict::Kind::Unverifiable && verdict.frames > 0)
        j["replayed"] = {{"score", verdict.replayed.score},
                         {"coins", verdict.replayed.coins},
                         {"waves", verdict.replayed.waves},
                         {"kills", verdict.replayed.kills},
                         {"frames", verdict.frames}};
    j["seconds"] = std::round(verdict.seconds * 1000.0) / 1000.0;
    // Indent -1 keeps it on one line. Strings here can come from the run file, and the replace
    // handler puts U+FFFD for invalid UTF-8 where dump would otherwise throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zo

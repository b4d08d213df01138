/*
 * Builds the game runtime from the test's settings and makes the autopilot its input source.
 */
#include "e2e/headless_game.h"

#include "platform/input/input_system.h"
#include "support/shared_clips.h"

namespace zo::test {

namespace {
GameRuntimeOptions RuntimeOptions(const HeadlessGameSettings& settings) {
    GameRuntimeOptions options;
    options.assetsDir = settings.assetsDir;
    options.seed = settings.seed;
    options.dataDir = settings.dataDir;
    // The clips come from the shared test support, not from the settings.
    options.clips = SharedClips();
    options.platforms = settings.platforms;
    return options;
}
}  // namespace

HeadlessGame::HeadlessGame(const HeadlessGameSettings& settings)
    : _runtime(RuntimeOptions(settings)), _autopilot(_runtime.world()) {
    // The runtime gets the address of a member, so the two must stay together.
    _runtime.input().SetSource(&_autopilot);
}

}  // namespace zo::test

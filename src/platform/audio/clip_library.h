#pragma once
/// The game's sound clips by name, synthesised by the project's own recipes.
///
/// Names: "laser", "enemy_laser", "hurt", "explosion_small", "explosion_large", "coin",
/// "heal", "gun_upgrade", "shield", "click", "music_main", "music_game". The two music clips
/// are stereo loops that join end to start seamlessly; the rest are mono one-shots.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace zo {

/// The sample rate clips are synthesised at unless a caller asks for another.
inline constexpr std::int32_t kSynthSampleRate = 48000;

/// The names of every clip the game has, in a fixed order.
std::span<const std::string_view> GameClipNames();

/// Synthesises the clip called `name` at `sampleRate`; nullptr for a name that is not one of
/// GameClipNames(). Deterministic: the same name and rate give the same samples.
std::shared_ptr<const AudioClip> SynthesizeClip(std::string_view name, std::int32_t sampleRate = kSynthSampleRate);

/// Every game clip, synthesised once and shared from then on. Copies share the clips.
///
/// Synthesis takes far longer than a first frame, which needs no sound, so the program makes a
/// library with Prepare() and calls Launch() once its first frame is on screen: the clips are
/// then made in the background, one group after another (the effects, the menu's music, the
/// game's music). A clip asked for before it is ready is waited for (and, before Launch(), makes
/// the synthesis start), so it always plays whole. Without threads the groups up to a clip's are
/// made inside the first call that asks for it.
class ClipLibrary {
public:
    /// Every clip made before this returns (tools and tests).
    static ClipLibrary Synthesize(std::int32_t sampleRate = kSynthSampleRate);
    /// A library whose clips are made from Launch() (or the first Find) on.
    static ClipLibrary Prepare(std::int32_t sampleRate = kSynthSampleRate);

    /// Starts making the clips in the background; later calls do nothing.
    void Launch() const;
    /// The clip called `name` (waiting until it is made), or nullptr if there is none.
    std::shared_ptr<const AudioClip> Find(std::string_view name) const;
    /// Every clip, in the order of GameClipNames() (waiting until all are made).
    std::vector<std::shared_ptr<const AudioClip>> All() const;

private:
    struct Synthesis;
    std::shared_ptr<Synthesis> _synthesis;
};

}  // namespace zo

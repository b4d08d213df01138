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

/// Every game clip, synthesised once (at start-up) and shared from then on.
class ClipLibrary {
public:
    /// Synthesises all the clips, spreading the work over a few threads.
    static ClipLibrary Synthesize(std::int32_t sampleRate = kSynthSampleRate);

    /// The clip called `name`, or nullptr if there is none.
    std::shared_ptr<const AudioClip> Find(std::string_view name) const;
    /// Every clip, in the order of GameClipNames().
    std::span<const std::shared_ptr<const AudioClip>> All() const { return _clips; }

private:
    std::vector<std::shared_ptr<const AudioClip>> _clips;
};

}  // namespace zo

#pragma once
/// Writing clips as WAV files (16-bit PCM), so that a person can listen to what the
/// synthesiser made.
#include <string>

#include "platform/audio/audio_clip.h"

namespace zo {

/// Writes `clip` to `path` as a 16-bit PCM WAV file at the clip's rate and channel count;
/// samples beyond ±1 are clipped. Returns false (and logs a warning) if the file cannot be
/// written. A streamed clip is written as one pass.
bool WriteWav(const std::string& path, const AudioClip& clip);

}  // namespace zo

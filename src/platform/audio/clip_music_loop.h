#pragma once
/// What the music loops share: a loop of a song grid, streamed a piece at a time as it plays.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/synth_sequencer.h"

namespace zo::clips {

/// The stereo clip `name`: one pass of `grid`, made `stepsPerPiece` steps at a time by the
/// makers `start` gives. A piece must be a whole fraction of a bar; `caller` names the loop in
/// the error otherwise.
inline AudioClip StreamedMusicLoop(const std::string& caller, std::string name, const synth::SongGrid& grid,
                                   std::int32_t stepsPerPiece, ClipStream::Start start) {
    if (stepsPerPiece <= 0 || synth::SongGrid::kStepsPerBar % stepsPerPiece != 0)
        throw std::invalid_argument(caller + ": a piece is a whole fraction of a bar");
    auto stream = std::make_shared<const ClipStream>(grid.LoopFrames(), grid.Steps() / stepsPerPiece, std::move(start));
    return AudioClip(std::move(stream), std::move(name), static_cast<std::int32_t>(grid.sampleRate), 2);
}

}  // namespace zo::clips

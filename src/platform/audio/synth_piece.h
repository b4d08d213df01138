#pragma once
/// Making a long piece of music a stretch (a "piece") at a time: each part's notes go into a bus
/// where they ring on for as long as they sound; a piece takes its frames off the front of the
/// bus, and whatever still rings waits there for the next piece. Effects keep their own state
/// from piece to piece. So the pieces join exactly as one long rendering would, and only one
/// piece's samples (and the tails ringing past it) are ever held.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/synth_buffer.h"
#include "platform/audio/synth_sequencer.h"

namespace zo::synth {

/// A part's sound from the start of the piece being made on.
class RingingBus {
public:
    /// Adds `gain` × `sound` from `offset` frames into the piece being made (offset >= 0).
    void Add(std::span<const float> sound, std::int64_t offset, float gain);
    /// Hands the piece's first `frames` frames to `out` (silence where nothing sounds; `out`
    /// holds `frames` floats) and moves on: what rings past them is the next piece's start.
    void Take(std::span<float> out);
    /// Frames held, the tail ringing into the next piece included.
    std::int64_t Held() const { return static_cast<std::int64_t>(_ahead.size()); }

private:
    Samples _ahead;
};

/// The steps [firstStep, endStep) of a loop of `grid`, as frames of the loop.
struct PieceSpan {
    std::int64_t start = 0;  // frame of the loop at which the piece starts
    std::int64_t frames = 0;
    float firstStep = 0.0f, endStep = 0.0f;
    static PieceSpan Of(const SongGrid& grid, float firstStep, float endStep) {
        const std::int64_t start = grid.FrameOf(firstStep);
        return {start, grid.FrameOf(endStep) - start, firstStep, endStep};
    }
};

/// Plays the `notes` (steps of the loop) that start inside `piece` on `instrument` into `bus`
/// at `gain`; every distinct pitch and length is synthesised once.
void RenderPiece(RingingBus& bus, const SongGrid& grid, const PieceSpan& piece, std::span<const NoteEvent> notes,
                 const Instrument& instrument, float gain = 1.0f);

}  // namespace zo::synth

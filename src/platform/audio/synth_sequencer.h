#pragma once
/// A tiny sequencer for the music loops: a grid of sixteenth-note steps at a tempo, note
/// events on it, drum patterns written as text, and rendering of a part into a loop where
/// every distinct note is synthesised once and then mixed wherever it recurs.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/synth_buffer.h"

namespace zo::synth {

/// The time grid of a loop: `bars` bars of 4/4 at `bpm`, sixteen steps a bar.
struct SongGrid {
    float bpm = 120.0f;
    std::int32_t bars = 8;
    float sampleRate = 48000.0f;

    static constexpr std::int32_t kStepsPerBar = 16;
    std::int32_t Steps() const { return bars * kStepsPerBar; }
    /// The frame at which step `step` (fractional steps allowed) begins.
    std::int64_t FrameOf(float step) const;
    /// The length of the loop in frames.
    std::int64_t LoopFrames() const { return FrameOf(static_cast<float>(Steps())); }
    /// Seconds per step.
    float StepSeconds() const { return 15.0f / bpm; }
};

/// One note: when it starts and how long it is held, in steps; the pitch as a MIDI note
/// number; the velocity as a gain.
struct NoteEvent {
    float step = 0.0f;
    float length = 1.0f;
    float note = 60.0f;
    float velocity = 1.0f;
};

/// Synthesises one note at `frequencyHz` held for `gateFrames` frames, including whatever
/// tail it rings on for after the gate closes.
using Instrument = std::function<Samples(float frequencyHz, std::int64_t gateFrames)>;

/// Mixes `notes` played by `instrument` into `loop` at `gain` (tails wrap round to the start).
void RenderPart(std::span<float> loop, const SongGrid& grid, std::span<const NoteEvent> notes,
                const Instrument& instrument, float gain = 1.0f);

/// Hits from a text pattern, one character a step, repeated over `steps` steps from
/// `firstStep` on: 'X' accent (velocity 1), 'x' normal (0.7), 'o' soft (0.4), anything else a
/// rest. Every hit lasts one step and carries `note` as its pitch.
std::vector<NoteEvent> Hits(std::string_view pattern, std::int32_t firstStep, std::int32_t steps, float note = 60.0f);

}  // namespace zo::synth

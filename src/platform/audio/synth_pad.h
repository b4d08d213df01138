#pragma once
/// A pad: a sustained chord of detuned saw voices, the left side tuned a little down and the
/// right a little up, which makes it wide.
#include <array>
#include <cstdint>

#include "platform/audio/synth_buffer.h"
#include "platform/audio/synth_envelope.h"

namespace zo::synth {

struct PadSound {
    AdsrParams envelope;
    /// Each side's detune as a frequency ratio (left ÷, right ×): 1.004 is about 7 cents.
    float detune = 1.004f;
    /// A gentle two-pole low-pass over the chord; 0 leaves it open.
    float lowPassHz = 0.0f;
};

/// Renders a three-note chord (MIDI notes) held for `gateFrames` frames plus its release.
/// All six voices run in one pass under one envelope, so their loops overlap in the processor.
Stereo PadChord(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate);

}  // namespace zo::synth

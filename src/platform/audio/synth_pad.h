#pragma once
/// A pad: a sustained chord of detuned saw voices, the left side tuned a little down and the
/// right a little up, which makes it wide.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/synth_buffer.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

struct PadSound {
    AdsrParams envelope;
    /// Each side's detune as a frequency ratio (left ÷, right ×): 1.004 is about 7 cents.
    float detune = 1.004f;
    /// A gentle two-pole low-pass over the chord; 0 leaves it open.
    float lowPassHz = 0.0f;
};

/// A three-note chord (MIDI notes) held for `gateFrames` frames plus its release, played a stretch
/// at a time: music made in short pieces spreads a long chord's cost over them. All six voices run
/// in one pass under one envelope, so their loops overlap in the processor.
class PadNotes {
public:
    PadNotes(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate);
    /// Adds the chord's next frames (as many as `left` holds, or what is left of it) to `left`
    /// and `right` (the same length).
    void AddNext(std::span<float> left, std::span<float> right);
    bool Ended() const { return _at >= _frames; }
    /// Frames in all, the release included.
    std::int64_t Frames() const { return _frames; }

private:
    std::array<float, 3> _left{}, _right{};  // cycles a sample
    std::array<Oscillator, 6> _voices;
    Adsr _amp;
    bool _filtered;
    OnePoleLowPass _l1, _l2, _r1, _r2;
    std::int64_t _gate, _frames, _at = 0;
};

/// Adds the next stretch of each chord of `chords` (oldest first) to `out` and lets go of those
/// that have ended.
void AddChords(std::vector<PadNotes>& chords, Stereo& out);

/// The whole of a PadNotes chord at once.
Stereo PadChord(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate);

}  // namespace zo::synth

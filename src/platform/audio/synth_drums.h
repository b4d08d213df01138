#pragma once
/// Drum sounds for the music loops, each one hit synthesised from sines and noise.
#include "platform/audio/synth_buffer.h"

namespace zo::synth {

/// A punchy kick: a sine diving from 150 Hz to 45 Hz with a short click on top.
Samples Kick(float sampleRate);
/// A snare: a tuned body under a burst of band-limited noise.
Samples Snare(float sampleRate);
/// A hi-hat: high-passed noise; `decaySeconds` about 0.05 for closed, 0.3 for open.
Samples HiHat(float decaySeconds, float sampleRate);

}  // namespace zo::synth

/*
 * Mixes three saw voices per side in one loop, optionally filters each side, then scales both by
 * one shared envelope. Pitches become per-frame phase steps before the loop, so the loop itself
 * does no tuning work.
 */
#include "platform/audio/synth_pad.h"

#include <cmath>

#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

Stereo PadChord(const std::array<float, 3>& notes, std::int64_t gateFrames, const PadSound& sound, float sampleRate) {
    Stereo out(gateFrames + static_cast<std::int64_t>(sound.envelope.release * sampleRate));
    std::array<float, 3> left{}, right{};
    for (std::size_t n = 0; n < notes.size(); ++n) {
        // With a detune of 1.004, a 440 Hz note plays at about 438.2 Hz on the left and 441.8 Hz
        // on the right.
        left[n] = MidiToHz(notes[n]) / sound.detune / sampleRate;
        right[n] = MidiToHz(notes[n]) * sound.detune / sampleRate;
    }
    // Voices start at different phases, as free-running oscillators would.
    std::array<Oscillator, 6> voices{Oscillator(0.0f), Oscillator(0.31f), Oscillator(0.67f),
                                     Oscillator(0.5f), Oscillator(0.13f), Oscillator(0.89f)};
    Adsr amp(sound.envelope, sampleRate);
    const bool filtered = sound.lowPassHz > 0.0f;
    // A filter carries state from sample to sample, so each stage of each side has its own. The 1
    // Hz cutoff is only a filler, since an unfiltered pad never calls Process.
    OnePoleLowPass l1(filtered ? sound.lowPassHz : 1.0f, sampleRate), l2(l1), r1(l1), r2(l1);
    const auto frames = static_cast<std::size_t>(out.Frames());
    const auto gate = static_cast<std::size_t>(gateFrames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Comes before Next, so the frame at the gate is already part of the release.
        if (i == gate) amp.NoteOff();
        const float level = amp.Next();
        float l = voices[0].Saw(left[0]) + voices[1].Saw(left[1]) + voices[2].Saw(left[2]);
        float r = voices[3].Saw(right[0]) + voices[4].Saw(right[1]) + voices[5].Saw(right[2]);
        if (filtered) {
            l = l2.Process(l1.Process(l));
            r = r2.Process(r1.Process(r));
        }
        out.left[i] = level * l;
        out.right[i] = level * r;
    }
    return out;
}

}  // namespace zo::synth

/*
 * Renders each hit sample by sample into a new mono buffer, shaping an oscillator, filtered noise
 * or both with decay envelopes. The generators are local and their seeds fixed, so equal arguments
 * give the same samples on each call. Each buffer slightly outlasts its envelopes' decay times,
 * and a closing fade takes what is left to zero.
 */
#include "platform/audio/synth_drums.h"

#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

Samples Kick(float sampleRate) {
    Samples out = Silence(0.42f, sampleRate);
    Oscillator body;
    // The glide is exponential, so halfway through its 0.09 s the pitch is near 82 Hz.
    Sweep pitch(150.0f, 45.0f, 0.09f, sampleRate);
    Decay amp(0.0015f, 0.40f, sampleRate);
    Decay click(0.0003f, 0.012f, sampleRate);
    Noise noise(0x4B1C4u);
    OnePoleLowPass clickTone(5000.0f, sampleRate);
    for (float& s : out) {
        const float tone = body.Sine(pitch.Next() / sampleRate) * amp.Next();
        const float tick = clickTone.Process(noise.White()) * click.Next();
        // The 1.6 drives the body into saturation: a tone of 1 alone comes out at about 0.945.
        s = SoftClip(1.6f * tone + 0.5f * tick);
    }
    Fade(out, 0, static_cast<std::int64_t>(0.01f * sampleRate));
    return out;
}

Samples Snare(float sampleRate) {
    Samples out = Silence(0.26f, sampleRate);
    Oscillator body;
    Sweep pitch(220.0f, 170.0f, 0.05f, sampleRate);
    Decay bodyAmp(0.001f, 0.11f, sampleRate);
    Decay noiseAmp(0.001f, 0.24f, sampleRate);
    Noise noise(0x5A4E3u);
    StateVariableFilter tone(3200.0f, 0.6f, sampleRate);
    OnePoleHighPass low(900.0f, sampleRate);
    for (float& s : out) {
        // Low-pass at 3200 Hz, then high-pass at 900 Hz, leaves the band between them.
        const float rattle = low.Process(tone.LowPass(noise.White())) * noiseAmp.Next();
        s = 0.55f * body.Sine(pitch.Next() / sampleRate) * bodyAmp.Next() + 0.8f * rattle;
    }
    Fade(out, 0, static_cast<std::int64_t>(0.01f * sampleRate));
    return out;
}

Samples HiHat(float decaySeconds, float sampleRate) {
    Samples out = Silence(decaySeconds + 0.01f, sampleRate);
    Decay amp(0.0005f, decaySeconds, sampleRate);
    Noise noise(0x1A7u);
    StateVariableFilter high(7500.0f, 0.9f, sampleRate);
    for (float& s : out) s = high.HighPass(noise.White()) * amp.Next();
    Fade(out, 0, static_cast<std::int64_t>(0.005f * sampleRate));
    return out;
}

}  // namespace zo::synth

// Impacts: a ship taking a hit and ships blowing up.
#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::clips {

using namespace synth;

AudioClip Hurt(float sampleRate) {
    Samples out = Silence(0.28f, sampleRate);
    Oscillator square, rough;
    // The pitch falls from 420 to 70 Hz over 0.22 s, inside the 0.28 s the clip lasts.
    Sweep pitch(420.0f, 70.0f, 0.22f, sampleRate);
    Decay toneAmp(0.002f, 0.27f, sampleRate);
    Decay noiseAmp(0.001f, 0.09f, sampleRate);
    Noise noise(0x4E27u);
    StateVariableFilter noiseTone(2600.0f, 0.8f, sampleRate);
    OnePoleLowPass soften(5000.0f, sampleRate);
    for (float& s : out) {
        // A low amplitude modulation roughens the tone into a crunch.
        const float crunch = 0.6f + 0.4f * rough.Sine(55.0f / sampleRate);
        // `crunch` swings between 0.2 and 1.0, 55 times a second. It multiplies after the soft
        // clip, which would otherwise flatten the swing.
        const float tone = SoftClip(2.0f * square.Pulse(pitch.Next() / sampleRate, 0.4f)) * crunch * toneAmp.Next();
        // The noise envelope is given 0.09 s against the tone's 0.27 s, so noise marks the hit and
        // the tone carries the fall in pitch.
        s = soften.Process(0.6f * tone + 0.7f * noiseTone.LowPass(noise.White()) * noiseAmp.Next());
    }
    return FinishEffect("hurt", std::move(out), sampleRate, 0.95f);
}

AudioClip ExplosionSmall(float sampleRate) {
    Samples out = Silence(0.9f, sampleRate);
    Oscillator thump;
    Sweep thumpPitch(130.0f, 38.0f, 0.18f, sampleRate);
    Decay thumpAmp(0.002f, 0.35f, sampleRate);
    Sweep cutoff(6000.0f, 160.0f, 0.7f, sampleRate);
    Decay noiseAmp(0.002f, 0.85f, sampleRate);
    StateVariableFilter filter(6000.0f, 0.9f, sampleRate);
    Noise noise(0xE5A11u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float c = cutoff.Next();
        // The sweep advances on every sample to keep time, but the filter is retuned only on every
        // 16th, which at 48000 Hz is still 3000 times a second.
        if (i % 16 == 0) filter.Set(c, 0.9f, sampleRate);
        const float blast = filter.LowPass(noise.White()) * noiseAmp.Next();
        const float body = thump.Sine(thumpPitch.Next() / sampleRate) * thumpAmp.Next();
        // With both parts near 1 the sum reaches 1.6 × 1.7, about 2.7, so the loudest moments are
        // driven well into the soft clip.
        out[i] = SoftClip(1.6f * (0.8f * blast + 0.9f * body));
    }
    return FinishEffect("explosion_small", std::move(out), sampleRate, 0.95f);
}

namespace {
// Debris: short bursts of filtered noise scattered over the blast, denser at first.
void AddDebris(Samples& out, float sampleRate) {
    // Two generators keep the pattern apart from the sound: `grit` is drawn once per sample, so
    // sharing it would make the timing of later bursts depend on the sample rate. The order of the
    // draws from `chance` is part of the pattern too.
    Noise chance(0xDEB815u);
    Noise grit(0x6417u);
    for (std::int32_t n = 0; n < 28; ++n) {
        const float u = chance.Uniform();
        // Squaring u crowds the bursts towards the start: u = 0.5 gives 0.36 s, u = 1 gives 1.3 s.
        const float when = 0.05f + 1.25f * u * u;
        const float length = 0.004f + 0.016f * chance.Uniform();
        // Later bursts are quieter: the middle factor falls from 0.96 at 0.05 s to 0.07 at 1.3 s.
        // It stays positive because 1.3 is below 1.4; a longer spread needs a larger divisor.
        const float gain = 0.75f * (1.0f - when / 1.4f) * (0.5f + 0.5f * chance.Uniform());
        StateVariableFilter tone(800.0f + 4200.0f * chance.Uniform(), 1.5f, sampleRate);
        Decay amp(0.0005f, length, sampleRate);
        const auto start = static_cast<std::size_t>(when * sampleRate);
        const auto frames = static_cast<std::size_t>(length * sampleRate);
        for (std::size_t i = start; i < start + frames && i < out.size(); ++i)
            out[i] += gain * tone.BandPass(grit.White()) * amp.Next();
    }
}
}  // namespace

AudioClip ExplosionLarge(float sampleRate) {
    Samples dry = Silence(2.0f, sampleRate);
    Oscillator thump;
    Sweep thumpPitch(90.0f, 26.0f, 0.5f, sampleRate);
    Decay thumpAmp(0.004f, 0.9f, sampleRate);
    Sweep cutoff(1800.0f, 70.0f, 1.6f, sampleRate);
    Decay rumbleAmp(0.005f, 1.9f, sampleRate);
    Decay crackAmp(0.0005f, 0.12f, sampleRate);
    StateVariableFilter filter(1800.0f, 1.0f, sampleRate);
    OnePoleHighPass crackTone(1500.0f, sampleRate);
    Noise noise(0xB16B00u);
    for (std::size_t i = 0; i < dry.size(); ++i) {
        const float c = cutoff.Next();
        if (i % 16 == 0) filter.Set(c, 1.0f, sampleRate);
        const float rumble = filter.LowPass(4.0f * noise.Brown()) * rumbleAmp.Next();
        const float crack = crackTone.Process(noise.White()) * crackAmp.Next();
        const float body = thump.Sine(thumpPitch.Next() / sampleRate) * thumpAmp.Next();
        dry[i] = 0.9f * rumble + 0.8f * crack + body;
    }
    // Added before the reverb runs, so that the debris sounds in the same room as the blast.
    AddDebris(dry, sampleRate);
    // A touch of room so the blast hangs in the air.
    Reverb room(0.8f, 3000.0f, sampleRate);
    Samples left(dry.size()), right(dry.size());
    AddLoopEffect(room, dry, 1.0f, left, right, 0);  // a one-shot: no tail from before it
    Samples out(dry.size());
    // The reverb's two sides are folded into one channel, since the clip is mono, and the soft
    // clip comes last to catch the peaks of the whole sum.
    for (std::size_t i = 0; i < dry.size(); ++i) out[i] = SoftClip(1.4f * (dry[i] + 0.35f * (left[i] + right[i])));
    return FinishEffect("explosion_large", std::move(out), sampleRate, 0.97f);
}

}  // namespace zo::clips

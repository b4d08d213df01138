// Rewards: coin, heal, gun upgrade and shield. Bright, musical and quick, so they read as
// good news over the noise of a fight.
#include <array>

#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::clips {

using namespace synth;

namespace {
// Adds a damped echo of the whole buffer onto itself.
void AddEcho(Samples& samples, float delaySeconds, float feedback, float wet, float sampleRate) {
    // Each sample goes into the echo dry, before the wet signal is added to it, so repeats build
    // up only through `feedback`. The buffer keeps its length, so echoes past its end are cut off.
    // Callers run this before FinishEffect because the added echo changes the peak that
    // FinishEffect scales.
    Echo echo(delaySeconds, feedback, 4000.0f, sampleRate);
    for (float& s : samples) s += wet * echo.Process(s);
}
}  // namespace

AudioClip Coin(float sampleRate) {
    Samples out = Silence(0.55f, sampleRate);
    // The note change as a frame index: at 48000 Hz, 0.075 s is frame 3600.
    const auto secondNote = static_cast<std::size_t>(0.075f * sampleRate);
    Oscillator square;
    Decay ring(0.001f, 0.38f, sampleRate);
    OnePoleLowPass soften(9000.0f, sampleRate);
    const float first = MidiToHz(83.0f) / sampleRate;   // B5
    const float second = MidiToHz(88.0f) / sampleRate;  // E6
    for (std::size_t i = 0; i < out.size(); ++i) {
        // `ring` advances only in the second branch, so its decay starts with the second note,
        // while the first holds a flat 0.8. One oscillator plays both notes, so the wave carries
        // on from its current phase when the pitch changes.
        const float tone = i < secondNote ? 0.8f * square.Pulse(first, 0.5f) : square.Pulse(second, 0.5f) * ring.Next();
        out[i] = soften.Process(tone);
    }
    AddEcho(out, 0.09f, 0.25f, 0.3f, sampleRate);
    return FinishEffect("coin", std::move(out), sampleRate, 0.7f);
}

AudioClip Heal(float sampleRate) {
    Samples out = Silence(0.95f, sampleRate);
    const std::array<float, 4> notes{72.0f, 76.0f, 79.0f, 84.0f};  // C5 E5 G5 C6
    for (std::size_t n = 0; n < notes.size(); ++n) {
        // Notes start 0.07 s apart, at 0, 0.07, 0.14 and 0.21 s, and each rings on under the later
        // ones. The sum may pass 1 here, as FinishEffect sets the final level.
        const auto start = static_cast<std::size_t>(0.07f * static_cast<float>(n) * sampleRate);
        const float inc = MidiToHz(notes[n]) / sampleRate;
        Oscillator sine, triangle, octave;
        Decay amp(0.004f, 0.55f, sampleRate);
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] += (sine.Sine(inc) + 0.3f * triangle.Triangle(inc) + 0.15f * octave.Sine(2.0f * inc)) * amp.Next();
    }
    // A soft shimmer two octaves above, swelling in and trembling.
    Oscillator shimmer, tremolo;
    // The sustain level is zero, so the swell dies away by itself and needs no NoteOff.
    Adsr swell({0.15f, 0.5f, 0.0f, 0.2f}, sampleRate);
    // The tremolo factor moves between 0.2 and 1.0 twelve times a second, so the shimmer dips but
    // never cuts out.
    for (float& s : out)
        s += 0.25f * shimmer.Sine(MidiToHz(96.0f) / sampleRate) * (0.6f + 0.4f * tremolo.Sine(12.0f / sampleRate)) *
             swell.Next();
    AddEcho(out, 0.12f, 0.3f, 0.35f, sampleRate);
    return FinishEffect("heal", std::move(out), sampleRate, 0.8f);
}

AudioClip GunUpgrade(float sampleRate) {
    Samples out = Silence(0.8f, sampleRate);
    // A fast arpeggio up an A major chord over three octaves, the last note held with vibrato.
    const std::array<float, 7> notes{69.0f, 73.0f, 76.0f, 81.0f, 85.0f, 88.0f, 93.0f};
    const float step = 0.055f;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const bool last = n + 1 == notes.size();
        // The seventh note starts at 6 * 0.055 = 0.33 s, which leaves it 0.47 s of the buffer for
        // its longer 0.45 s decay.
        const auto start = static_cast<std::size_t>(step * static_cast<float>(n) * sampleRate);
        const float inc = MidiToHz(notes[n]) / sampleRate;
        Oscillator pulse, vibrato;
        Decay amp(0.002f, last ? 0.45f : 0.22f, sampleRate);
        for (std::size_t i = start; i < out.size(); ++i) {
            const float wobble = last ? 1.0f + 0.012f * vibrato.Sine(7.0f / sampleRate) : 1.0f;
            out[i] += 0.5f * pulse.Pulse(inc * wobble, 0.3f) * amp.Next();
        }
    }
    // Underneath, a resonant saw sweep that opens up with the arpeggio.
    Oscillator saw;
    // Both sweeps last 0.4 s, so they are still rising when the last note enters at 0.33 s.
    Sweep pitch(110.0f, 880.0f, 0.4f, sampleRate);
    Sweep cutoff(400.0f, 5000.0f, 0.4f, sampleRate);
    Adsr amp({0.01f, 0.5f, 0.0f, 0.1f}, sampleRate);
    StateVariableFilter filter(400.0f, 3.0f, sampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The sweep must advance on every sample to keep its timing, though the filter takes a new
        // cutoff only on every 16th, which saves recomputing its coefficients.
        const float c = cutoff.Next();
        if (i % 16 == 0) filter.Set(c, 3.0f, sampleRate);
        out[i] += 0.35f * filter.LowPass(saw.Saw(pitch.Next() / sampleRate)) * amp.Next();
    }
    AddEcho(out, 0.08f, 0.3f, 0.3f, sampleRate);
    return FinishEffect("gun_upgrade", std::move(out), sampleRate, 0.8f);
}

AudioClip Shield(float sampleRate) {
    Samples out = Silence(0.85f, sampleRate);
    const auto gate = static_cast<std::size_t>(0.4f * sampleRate);
    Noise noise(0x5E1Du);
    Oscillator low, high, vibrato, sparkle, tremolo;
    Sweep whooshCutoff(300.0f, 3500.0f, 0.55f, sampleRate);
    Sweep humCutoff(300.0f, 3000.0f, 0.5f, sampleRate);
    StateVariableFilter whoosh(300.0f, 2.5f, sampleRate);
    StateVariableFilter hum(300.0f, 1.2f, sampleRate);
    Adsr whooshAmp({0.15f, 0.5f, 0.0f, 0.2f}, sampleRate);
    Adsr humAmp({0.12f, 0.3f, 0.6f, 0.35f}, sampleRate);
    Adsr sparkleAmp({0.25f, 0.4f, 0.0f, 0.3f}, sampleRate);
    // A bright ping marks the moment the shield comes up; the swell follows it.
    Oscillator ping;
    // The ping drops an octave in 0.06 s and lands on note 88, the pitch of the sparkle.
    Sweep pingPitch(MidiToHz(100.0f), MidiToHz(88.0f), 0.06f, sampleRate);
    Decay pingAmp(0.001f, 0.12f, sampleRate);
    const float e4 = MidiToHz(64.0f) / sampleRate, b4 = MidiToHz(71.0f) / sampleRate;
    const float e6 = MidiToHz(88.0f) / sampleRate;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Of the three swells only the hum has a sustain level above zero, so it alone needs a
        // release. That begins at 0.4 s and takes 0.35 s, ending before the 0.85 s buffer does.
        if (i == gate) humAmp.NoteOff();
        const float wc = whooshCutoff.Next(), hc = humCutoff.Next();
        if (i % 16 == 0) {
            whoosh.Set(wc, 2.5f, sampleRate);
            hum.Set(hc, 1.2f, sampleRate);
        }
        const float v = 1.0f + 0.006f * vibrato.Sine(6.0f / sampleRate);
        // Both saws share the vibrato and bend together by up to 0.6 percent, while the fixed
        // 1.003 detunes the upper one slightly.
        const float chord = low.Saw(e4 * v) + 0.8f * high.Saw(b4 * v * 1.003f);
        const float shine = sparkle.Sine(e6) * (0.5f + 0.5f * tremolo.Sine(18.0f / sampleRate));
        out[i] = 1.25f * whoosh.BandPass(noise.White()) * whooshAmp.Next() + 0.3f * hum.LowPass(chord) * humAmp.Next() +
                 0.25f * shine * sparkleAmp.Next() + 0.3f * ping.Sine(pingPitch.Next() / sampleRate) * pingAmp.Next();
    }
    AddEcho(out, 0.07f, 0.35f, 0.3f, sampleRate);
    return FinishEffect("shield", std::move(out), sampleRate, 0.8f);
}

}  // namespace zo::clips

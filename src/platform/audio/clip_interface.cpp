// The interface's sound: a soft tick that confirms a button press without tiring the ear.
#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::clips {

using namespace synth;

AudioClip Click(float sampleRate) {
    Samples out = Silence(0.06f, sampleRate);
    Oscillator high, low;
    Sweep pitch(1700.0f, 1300.0f, 0.02f, sampleRate);
    Decay highAmp(0.0005f, 0.03f, sampleRate);
    Decay lowAmp(0.0005f, 0.05f, sampleRate);
    // The tick's 0.004 s is about 192 samples at 48000 Hz, a brief edge on the front of the two
    // tones.
    Decay tickAmp(0.0002f, 0.004f, sampleRate);
    Noise noise(0xC11Cu);
    OnePoleHighPass tickTone(3000.0f, sampleRate);
    for (float& s : out) {
        // Drawn once per sample and shared: a second Next() would run the sweep at double speed.
        // The low tone follows an octave below, from 850 to 650 Hz.
        const float f = pitch.Next();
        s = high.Sine(f / sampleRate) * highAmp.Next() + 0.5f * low.Sine(0.5f * f / sampleRate) * lowAmp.Next() +
            0.3f * tickTone.Process(noise.White()) * tickAmp.Next();
    }
    return FinishEffect("click", std::move(out), sampleRate, 0.8f);
}

}  // namespace zo::clips

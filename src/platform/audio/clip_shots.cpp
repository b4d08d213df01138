// The shot sounds: played for every bullet, so they are short, bright and not too loud.
#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"

namespace zo::clips {

using namespace synth;

AudioClip FinishEffect(const char* name, Samples samples, float sampleRate, float peak) {
    // A decaying thump or a pitch sweep leaves a little DC, which only eats headroom.
    OnePoleHighPass dcBlock(20.0f, sampleRate);
    for (float& s : samples) s = dcBlock.Process(s);
    Fade(samples, static_cast<std::int64_t>(0.0008f * sampleRate), static_cast<std::int64_t>(0.006f * sampleRate));
    ScaleToPeak(samples, peak);
    return AudioClip(name, static_cast<std::int32_t>(sampleRate), 1, samples);
}

AudioClip Laser(float sampleRate) { return LaserAt(sampleRate, 1.0f); }

AudioClip LaserAt(float sampleRate, float pitchFactor) {
    Samples out = Silence(0.17f, sampleRate);
    const float frames = static_cast<float>(out.size());
    Oscillator pulse, zing;
    Sweep pitch(1850.0f * pitchFactor, 240.0f * pitchFactor, 0.14f, sampleRate);
    Decay amp(0.001f, 0.17f, sampleRate);
    Decay attack(0.0005f, 0.02f, sampleRate);
    Noise noise(0x1A5E2u);
    OnePoleLowPass soften(6500.0f, sampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float f = pitch.Next();
        // The pulse narrows as the pitch falls: the tone thins out like a shot flying away.
        const float width = 0.5f - 0.35f * static_cast<float>(i) / frames;
        const float tone = 0.7f * pulse.Pulse(f / sampleRate, width) + 0.3f * zing.Sine(2.0f * f / sampleRate);
        out[i] = soften.Process(tone * amp.Next() + 0.25f * noise.White() * attack.Next());
    }
    return FinishEffect("laser", std::move(out), sampleRate, 0.9f);
}

AudioClip EnemyLaser(float sampleRate) {
    Samples out = Silence(0.24f, sampleRate);
    Oscillator saw, buzz, wobble;
    Sweep pitch(820.0f, 140.0f, 0.2f, sampleRate);
    Sweep cutoff(4200.0f, 700.0f, 0.22f, sampleRate);
    Decay amp(0.002f, 0.24f, sampleRate);
    StateVariableFilter filter(4200.0f, 2.2f, sampleRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float c = cutoff.Next();
        if (i % 16 == 0) filter.Set(c, 2.2f, sampleRate);
        const float f = pitch.Next() * (1.0f + 0.07f * wobble.Sine(31.0f / sampleRate));
        const float tone = saw.Saw(f / sampleRate) + 0.5f * buzz.Pulse(0.5f * f / sampleRate, 0.5f);
        out[i] = filter.LowPass(tone) * amp.Next();
    }
    return FinishEffect("enemy_laser", std::move(out), sampleRate, 0.75f);
}

}  // namespace zo::clips

#pragma once
/// Oscillators for the synthesiser: a phase accumulator in cycles with band-limited saw and
/// pulse waves (PolyBLEP), a sine, and a triangle.
///
/// Frequencies are passed per sample as `increment` = frequency / sample rate (cycles per
/// sample), so sweeps and vibrato cost nothing extra. Everything is plain arithmetic without
/// transcendental calls, so the same build always synthesises the same samples.
#include <cmath>
#include <cstdint>

namespace zo::synth {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;

/// Wraps a phase into [0, 1). Truncation instead of std::floor, which is a library call on
/// baseline x86-64 and dominated the cost of every sine. |phase| must stay below 2^31.
inline float WrapPhase(float phase) {
    phase -= static_cast<float>(static_cast<std::int32_t>(phase));
    if (phase < 0.0f) phase += 1.0f;
    return phase >= 1.0f ? 0.0f : phase;
}

/// sin(2π·phase) for any phase. A folded 9th-order polynomial: |error| < 4e-6.
inline float SinTurns(float phase) {
    float theta = kTwoPi * (WrapPhase(phase) - 0.5f);  // [-π, π); sin(θ + π) = -sin(θ)
    if (theta > 0.5f * kPi)
        theta = kPi - theta;
    else if (theta < -0.5f * kPi)
        theta = -kPi - theta;
    const float t2 = theta * theta;
    const float s = theta * (1.0f + t2 * (-1.0f / 6 + t2 * (1.0f / 120 + t2 * (-1.0f / 5040 + t2 * (1.0f / 362880)))));
    return -s;
}

/// The PolyBLEP residual that removes most of the aliasing of a unit step at phase 0.
/// `t` is the phase in [0, 1), `dt` the increment.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

/// One oscillator voice. Each wave function returns the sample at the current phase and then
/// advances by `increment` (cycles per sample, below 0.5).
class Oscillator {
public:
    explicit Oscillator(float phase = 0.0f) : _phase(WrapPhase(phase)) {}

    float Phase() const { return _phase; }

    float Sine(float increment) { return SinTurns(Advance(increment)); }

    /// Rising saw, -1..1, band-limited.
    float Saw(float increment) {
        const float p = Advance(increment);
        return 2.0f * p - 1.0f - PolyBlep(p, increment);
    }

    /// Pulse wave, high for the first `width` of each cycle, band-limited, with its mean
    /// (2·width − 1) taken out so a narrow pulse carries no DC. `width` in (0, 1).
    float Pulse(float increment, float width = 0.5f) {
        const float p = Advance(increment);
        float value = (p < width ? 1.0f : -1.0f) - (2.0f * width - 1.0f);
        value += PolyBlep(p, increment);
        const float sinceFall = p < width ? p - width + 1.0f : p - width;
        value -= PolyBlep(sinceFall, increment);
        return value;
    }

    /// Triangle, -1..1. Its partials fall by 12 dB an octave, so the little aliasing it has
    /// stays far below the music at the pitches it is used for.
    float Triangle(float increment) {
        const float p = Advance(increment);
        return 4.0f * std::fabs(p - 0.5f) - 1.0f;
    }

private:
    float Advance(float increment) {
        const float p = _phase;
        _phase += increment;
        if (_phase >= 1.0f) _phase -= 1.0f;
        if (_phase < 0.0f) _phase += 1.0f;
        return p;
    }

    float _phase;
};

/// A sine of one fixed frequency from a rotating pair of values (the "magic circle"): two
/// multiplies a sample instead of a polynomial, and its amplitude stays put at any length.
/// For slow modulators and long steady tones.
class SineResonator {
public:
    SineResonator(float frequencyHz, float sampleRate) : _k(2.0f * std::sin(kPi * frequencyHz / sampleRate)) {}
    float Next() {
        const float out = _sine;
        _sine += _k * _cosine;
        _cosine -= _k * _sine;
        return out;
    }

private:
    float _k;
    float _sine = 0.0f;
    float _cosine = 1.0f;
};

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

}  // namespace zo::synth

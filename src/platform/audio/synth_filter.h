#pragma once
/// Filters for the synthesiser: one-pole low- and high-pass, and a state-variable filter
/// (trapezoidal, stable under fast cutoff changes) with low, band and high outputs.
#include <algorithm>
#include <cmath>

#include "platform/audio/synth_oscillator.h"

namespace zo::synth {

/// A gentle 6 dB-an-octave low-pass.
class OnePoleLowPass {
public:
    OnePoleLowPass(float cutoffHz, float sampleRate) { SetCutoff(cutoffHz, sampleRate); }
    void SetCutoff(float cutoffHz, float sampleRate) {
        _keep = std::exp(-kTwoPi * std::min(cutoffHz, 0.45f * sampleRate) / sampleRate);
        _take = 1.0f - _keep;
    }
    float Process(float x) {
        // y = keep·y + take·x: only a multiply and an add on the sample-to-sample path.
        _y = _keep * _y + _take * x;
        return _y;
    }

private:
    float _keep = 0.0f;
    float _take = 1.0f;
    float _y = 0.0f;
};

/// A gentle 6 dB-an-octave high-pass (removes rumble and DC).
class OnePoleHighPass {
public:
    OnePoleHighPass(float cutoffHz, float sampleRate) : _low(cutoffHz, sampleRate) {}
    void SetCutoff(float cutoffHz, float sampleRate) { _low.SetCutoff(cutoffHz, sampleRate); }
    float Process(float x) { return x - _low.Process(x); }

private:
    OnePoleLowPass _low;
};

/// A 12 dB-an-octave state-variable filter. `resonance` is Q (0.707 flat, higher rings).
/// The band output has unity gain at the cutoff whatever the Q; the low output peaks by Q.
/// Changing the cutoff costs a tangent, so recipes change it every few samples, not every one.
class StateVariableFilter {
public:
    struct Outputs {
        float low;
        float band;
        float high;
    };

    StateVariableFilter(float cutoffHz, float resonance, float sampleRate) { Set(cutoffHz, resonance, sampleRate); }

    void Set(float cutoffHz, float resonance, float sampleRate) {
        const float fc = std::clamp(cutoffHz, 10.0f, 0.45f * sampleRate);
        const float g = std::tan(kPi * fc / sampleRate);
        _k = 1.0f / std::max(resonance, 0.1f);
        _a1 = 1.0f / (1.0f + g * (g + _k));
        _a2 = g * _a1;
        _a3 = g * _a2;
    }

    Outputs Process(float x) {
        const float v3 = x - _ic2;
        const float v1 = _a1 * _ic1 + _a2 * v3;
        const float v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
        _ic1 = 2.0f * v1 - _ic1;
        _ic2 = 2.0f * v2 - _ic2;
        return {v2, _k * v1, x - _k * v1 - v2};
    }
    float LowPass(float x) { return Process(x).low; }
    float BandPass(float x) { return Process(x).band; }
    float HighPass(float x) { return Process(x).high; }

private:
    float _k = 1.0f, _a1 = 0.0f, _a2 = 0.0f, _a3 = 0.0f;
    float _ic1 = 0.0f, _ic2 = 0.0f;
};

}  // namespace zo::synth

#pragma once
/// Envelopes and sweeps for the synthesiser, stepped once per sample.
#include <cmath>
#include <cstdint>

namespace zo::synth {

/// Attack, decay, sustain and release, in seconds (decay and release: the time to come within
/// 60 dB of their target), sustain a level 0..1.
struct AdsrParams {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;
};

/// An ADSR envelope: linear attack, exponential decay and release (the shape ears hear as
/// even). `NoteOff` starts the release from wherever the envelope is.
class Adsr {
public:
    Adsr(const AdsrParams& params, float sampleRate)
        : _attackStep(params.attack > 0 ? 1.0f / (params.attack * sampleRate) : 1.0f),
          _decayKeep(Keep(params.decay, sampleRate)),
          _releaseKeep(Keep(params.release, sampleRate)),
          _sustain(params.sustain) {}

    void NoteOff() { _stage = Stage::Release; }
    bool Done() const { return _stage == Stage::Done; }

    float Next() {
        const float out = _level;
        switch (_stage) {
            case Stage::Attack:
                _level += _attackStep;
                if (_level >= 1.0f) {
                    _level = 1.0f;
                    _aboveSustain = 1.0f - _sustain;
                    _stage = Stage::Decay;
                }
                break;
            case Stage::Decay:
                // One multiply on the sample-to-sample path, so several notes' loops overlap.
                _aboveSustain *= _decayKeep;
                _level = _sustain + _aboveSustain;
                break;
            case Stage::Release:
                _level *= _releaseKeep;
                if (_level < 1e-4f) {
                    _level = 0.0f;
                    _stage = Stage::Done;
                }
                break;
            case Stage::Done:
                break;
        }
        return out;
    }

    /// The per-sample factor that decays by 60 dB in `seconds`.
    static float Keep(float seconds, float sampleRate) {
        return seconds > 0 ? std::exp(-6.9077553f / (seconds * sampleRate)) : 0.0f;
    }

private:
    enum class Stage : std::uint8_t { Attack, Decay, Release, Done };
    float _attackStep;
    float _decayKeep;
    float _releaseKeep;
    float _sustain;
    float _level = 0.0f;
    float _aboveSustain = 0.0f;
    Stage _stage = Stage::Attack;
};

/// A percussive envelope: jumps to 1 (after an optional short linear attack that avoids a
/// click) and falls exponentially, by 60 dB in `decay` seconds.
class Decay {
public:
    Decay(float attack, float decay, float sampleRate)
        : _attackStep(attack > 0 ? 1.0f / (attack * sampleRate) : 1.0f), _keep(Adsr::Keep(decay, sampleRate)) {}

    float Next() {
        const float out = _attacking ? _ramp : _level;
        if (_attacking) {
            _ramp += _attackStep;
            if (_ramp >= 1.0f) _attacking = false;
        } else {
            _level *= _keep;
        }
        return out;
    }

private:
    float _attackStep;
    float _keep;
    float _ramp = 0.0f;
    float _level = 1.0f;
    bool _attacking = true;
};

/// An exponential glide from one value to another over `seconds`, then holding the end value:
/// the pitch sweep of a laser or a kick drum, or a filter opening.
class Sweep {
public:
    Sweep(float from, float to, float seconds, float sampleRate)
        : _value(from),
          _to(to),
          _steps(static_cast<std::int64_t>(seconds * sampleRate)),
          _ratio(_steps > 0 ? std::pow(to / from, 1.0f / static_cast<float>(_steps)) : 1.0f) {}

    float Next() {
        const float out = _value;
        if (_steps > 0) {
            _value *= _ratio;
            if (--_steps == 0) _value = _to;
        } else {
            _value = _to;
        }
        return out;
    }

private:
    float _value;
    float _to;
    std::int64_t _steps;
    float _ratio;
};

}  // namespace zo::synth

#pragma once
/// Deterministic noise for the synthesiser: white noise from a seeded xorshift generator, and
/// the warmer colours the effects are built from.
#include <cstdint>

namespace zo::synth {

/// A seeded noise source. The same seed always gives the same sequence.
class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x9E3779B9u) : _state(seed == 0 ? 0x9E3779B9u : seed) {}

    /// Uniform white noise in [-1, 1).
    float White() { return static_cast<float>(NextBits() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

    /// Uniform in [0, 1): for random choices in the recipes.
    float Uniform() { return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f); }

    /// Brown (red) noise: leaky integrated white noise, about -6 dB an octave, roughly -1..1.
    float Brown() {
        _brown = 0.98f * _brown + 0.12f * White();
        return _brown;
    }

private:
    std::uint32_t NextBits() {
        std::uint32_t x = _state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        _state = x;
        return x;
    }

    std::uint32_t _state;
    float _brown = 0.0f;
};

/// White noise in [-1, 1) as a pure function of a sample index: the same index always gives
/// the same value, so noise indexed by a loop's frame repeats with the loop.
inline float IndexedNoise(std::uint32_t index, std::uint32_t seed) {
    std::uint32_t x = index * 0x9E3779B1u + seed;  // unsigned: wraps by definition
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

}  // namespace zo::synth

#pragma once
/// The engine's one seedable random generator (xoshiro128**), so a run is reproducible by seed.
#include <cstdint>

namespace zo {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();
    /// Uniform in [min, max], both ends included.
    float Range(float min, float max);
    /// Uniform in [min, max): the upper bound is excluded; returns min when max <= min.
    std::int32_t Range(std::int32_t min, std::int32_t max);
    /// Uniform in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::uint32_t _s[4]{};
};

}  // namespace zo

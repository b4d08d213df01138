/*
 * Expands a 64-bit seed into four 32-bit state words and steps them on each draw; both ranges are
 * scaled from one such draw. The state changes with each draw, so a repeatable run needs the same
 * seed and the same order of calls.
 */
#include "platform/core/random.h"

namespace zo {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix(x), b = SplitMix(x);
    _s[0] = static_cast<std::uint32_t>(a);
    _s[1] = static_cast<std::uint32_t>(a >> 32);
    _s[2] = static_cast<std::uint32_t>(b);
    _s[3] = static_cast<std::uint32_t>(b >> 32);
    // The step only xors, shifts and rotates the state, so an all-zero state would stay zero for
    // good.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const std::uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float Random::Range(float min, float max) {
    // 24 random bits over [0, 2^24 - 1] so that both 0 and 1 are reachable exactly.
    const float u = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    return min + (max - min) * u;
}

std::int32_t Random::Range(std::int32_t min, std::int32_t max) {
    // An empty range returns without a draw, so the sequence does not advance.
    if (max <= min) return min;
    // Widened before subtracting because the span can exceed int32: -2^31 to 2^31 - 1 gives 2^32 -
    // 1.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift: unbiased enough for game use at these spans.
    const std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

}  // namespace zo

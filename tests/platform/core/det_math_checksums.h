#pragma once
/// The exact bits of many results of the game's deterministic maths (platform/core/det_math.h),
/// folded into two numbers. Every machine the game runs on must give these same sums: a change to
/// det_math.cpp that changes them changes every recorded game's replay. Used by the unit test and
/// by det_math_check.cpp, which scripts/det-math-check.sh builds for arm64 and WebAssembly.
#include <cstdint>

#include "platform/core/det_math.h"
#include "platform/core/portability.h"

namespace zo {

// Arguments spread over what a game uses: angles in radians of any turn count, small and large.
template <class F>
inline void ForArguments(F&& f) {
    for (std::int32_t i = -20000; i <= 20000; ++i) f(static_cast<double>(i) * 0.00731);
    for (std::int32_t i = 1; i <= 2000; ++i) f(static_cast<double>(i) * 37.123);
}

struct DetMathChecksums {
    std::uint64_t trig = 0;   ///< sin, cos, atan2 (double and float forms)
    std::uint64_t other = 0;  ///< exp2, log2, pow
};

/// What every machine must give.
inline constexpr DetMathChecksums kDetMathChecksums{3429866325696937061u, 967259604004192214u};

inline std::uint64_t FoldBits(std::uint64_t sum, double value) {
    sum ^= BitCast<std::uint64_t>(value);
    return sum * 0x100000001B3ull;
}

inline DetMathChecksums ComputeDetMathChecksums() {
    std::uint64_t trig = 1469598103934665603ull, other = 1469598103934665603ull;
    ForArguments([&](double x) {
        double s = 0.0, c = 0.0;
        DetSinCos(x, s, c);
        trig = FoldBits(FoldBits(trig, s), c);
        trig = FoldBits(trig, DetAtan2(x, 1.7));
        trig = FoldBits(trig, DetAtan2(-2.5, x));
        const float f = static_cast<float>(x);
        trig = FoldBits(trig, DetSin(f));
        trig = FoldBits(trig, DetAtan2(f, -0.75f));
    });
    for (std::int32_t i = -4000; i <= 4000; ++i) {
        other = FoldBits(other, DetExp2(i * 0.0173));
        other = FoldBits(other, DetLog2(i * 0.37 + 1500.5));
        other = FoldBits(other, DetPow(static_cast<float>(i + 4001) / 8001.0f, 2.2f));
    }
    return {trig, other};
}

}  // namespace zo

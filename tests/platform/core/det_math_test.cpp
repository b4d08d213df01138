/*
 * Holds the deterministic sine, cosine, arctangent, exponential, logarithm and power to two
 * standards. Sweeps of arguments must come close to the C library's results, and chosen edge
 * values must come out exactly or with the right sign, infinity or NaN. The last test drops
 * tolerances and compares checksums of the raw bits, so it can fail on a change that the sweeps
 * still accept.
 */
#include "platform/core/det_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/det_math_checksums.h"

namespace zo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DetMath, SinCosAreWithinAFloatUlpOfTheCLibrary) {
    ForArguments([](double x) {
        // The bound is 2e-15 up to |x| = 1000 and then grows with |x|: the largest argument, 2000
        // * 37.123 = 74246, is allowed about 1.5e-13.
        EXPECT_NEAR(DetSin(x), std::sin(x), 2e-15 * std::max(1.0, std::fabs(x) * 1e-3)) << x;
        EXPECT_NEAR(DetCos(x), std::cos(x), 2e-15 * std::max(1.0, std::fabs(x) * 1e-3)) << x;
        const float f = static_cast<float>(x);
        EXPECT_LE(std::fabs(DetSin(f) - std::sin(f)), std::nextafter(1.0f, 2.0f) - 1.0f) << f;
    });
    EXPECT_EQ(DetSin(0.0), 0.0);
    EXPECT_EQ(DetCos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(DetSin(kInf)));
    EXPECT_TRUE(std::isnan(DetCos(kNaN)));
    // The remainder is taken by the double nearest to two pi, not by two pi itself. Over some
    // 1.6e11 turns the two drift apart by about 4e-5, so plain std::sin(1e12) would not serve as
    // the reference here.
    EXPECT_NEAR(DetSin(1e12), std::sin(std::fmod(1e12, 6.28318530717958623200)), 1e-6);
}

TEST(DetMath, Atan2FollowsTheCLibrarysQuadrantsAndSignsOfZero) {
    ForArguments([](double x) {
        for (const double y : {-3.0, -0.5, -1e-3, 1e-3, 0.25, 1.0, 7.0})
            EXPECT_NEAR(DetAtan2(y, x), std::atan2(y, x), 3e-16 * 4) << y << ", " << x;
    });
    const struct {
        double y, x;
    } edges[] = {{0.0, 0.0},   {-0.0, 0.0}, {0.0, -0.0},  {-0.0, -0.0}, {0.0, -1.0},  {-0.0, -1.0}, {1.0, 0.0},
                 {-1.0, -0.0}, {kInf, 1.0}, {-kInf, 1.0}, {1.0, kInf},  {1.0, -kInf}, {kInf, kInf}, {kInf, -kInf}};
    for (const auto& e : edges) {
        const double want = std::atan2(e.y, e.x), got = DetAtan2(e.y, e.x);
        EXPECT_NEAR(got, want, 1e-15) << e.y << ", " << e.x;
        // Needed beside the check above, since -0.0 and 0.0 compare as equal there.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << e.y << ", " << e.x;
    }
    EXPECT_TRUE(std::isnan(DetAtan2(kNaN, 1.0)));
}

TEST(DetMath, PowExp2AndLog2MatchTheCLibrary) {
    for (std::int32_t i = -4000; i <= 4000; ++i) {
        const double x = i * 0.0173;
        EXPECT_NEAR(DetExp2(x), std::exp2(x), 4e-16 * std::exp2(x)) << x;
        // Bases run from 2^-44 to 2^44, so even the exponent -10 stays within 2^440 and the
        // relative bounds keep their meaning.
        const double b = std::exp2(i * 0.011);
        EXPECT_NEAR(DetLog2(b), std::log2(b), 4e-16 * std::max(1.0, std::fabs(std::log2(b)))) << b;
        for (const double e : {0.5, 2.2, -10.0, 3.0})
            EXPECT_NEAR(DetPow(b, e), std::pow(b, e), 1e-13 * std::pow(b, e)) << b << "^" << e;
    }
    EXPECT_EQ(DetExp2(3.0), 8.0);
    EXPECT_EQ(DetExp2(-1.0), 0.5);
    EXPECT_EQ(DetExp2(2000.0), kInf);
    EXPECT_EQ(DetExp2(-2000.0), 0.0);
    EXPECT_EQ(DetLog2(8.0), 3.0);
    EXPECT_EQ(DetLog2(0.0), -kInf);
    EXPECT_TRUE(std::isnan(DetLog2(-1.0)));
    EXPECT_EQ(DetPow(0.0, 2.2), 0.0);
    EXPECT_EQ(DetPow(0.0, 0.0), 1.0);
    EXPECT_EQ(DetPow(5.0, 0.0), 1.0);
    EXPECT_TRUE(std::isnan(DetPow(-2.0, 0.5)));
}

// The checksums are pinned in det_math_checksums.h; scripts/det-math-check.sh checks them on arm64
// (under qemu) and in WebAssembly (under node) too.
TEST(DetMath, GiveTheSameBitsOnEveryMachine) {
    const DetMathChecksums sums = ComputeDetMathChecksums();
    EXPECT_EQ(sums.trig, kDetMathChecksums.trig);
    EXPECT_EQ(sums.other, kDetMathChecksums.other);
}

}  // namespace
}  // namespace zo

#include "platform/core/det_math.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Everything here is + - * / and sqrt on doubles, plus the exact floor, fabs, fmod, frexp and
// ldexp: the results are the same bits wherever IEEE 754 doubles are (see det_math.h). Changing a
// constant or the order of an operation changes recorded games' replays: the checksums in
// tests/platform/core/det_math_test.cpp say so.

namespace zo {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiOver2 = 1.57079632679489655800e+00;
constexpr double kPiOver4 = 7.85398163397448278999e-01;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 split in two: the high part has 33 significant bits, so n * kPiOver2Hi is exact for the
// quadrant counts n of arguments below kReduceLimit.
constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
constexpr double kReduceLimit = 1.0e9;
constexpr double kTwoPi = 6.28318530717958623200e+00;
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kSqrtHalf = 7.07106781186547572737e-01;
constexpr double kTanPiOver8 = 4.14213562373095089705e-01;

// sin and cos of r, |r| <= pi/4: their Taylor series to the 15th and 16th power, whose next terms
// are below 1e-16 there.
double SinKernel(double r) {
    const double r2 = r * r;
    double p = -1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double CosKernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;
    p = p * r2 - 1.0 / 87178291200.0;
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    p = p * r2 - 0.5;
    return 1.0 + r2 * p;
}

// atan of w, |w| <= 0.2: its series to the 21st power (the next term is below 1e-17 there).
double AtanSeries(double w) {
    const double w2 = w * w;
    double p = 1.0 / 21.0;
    p = p * w2 - 1.0 / 19.0;
    p = p * w2 + 1.0 / 17.0;
    p = p * w2 - 1.0 / 15.0;
    p = p * w2 + 1.0 / 13.0;
    p = p * w2 - 1.0 / 11.0;
    p = p * w2 + 1.0 / 9.0;
    p = p * w2 - 1.0 / 7.0;
    p = p * w2 + 1.0 / 5.0;
    p = p * w2 - 1.0 / 3.0;
    p = p * w2 + 1.0;
    return w * p;
}

// atan of z, |z| <= tan(pi/8): halved once with atan(z) = 2 atan(z / (1 + sqrt(1 + z^2))).
double AtanSmall(double z) { return 2.0 * AtanSeries(z / (1.0 + std::sqrt(1.0 + z * z))); }

// atan of t, 0 <= t <= 1.
double AtanUnit(double t) {
    if (t <= kTanPiOver8) return AtanSmall(t);
    return kPiOver4 + AtanSmall((t - 1.0) / (t + 1.0));
}

}  // namespace

void DetSinCos(double radians, double& sine, double& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    double x = radians;
    if (std::fabs(x) >= kReduceLimit) x = std::fmod(x, kTwoPi);
    const double n = std::floor(x * kTwoOverPi + 0.5);
    const double r = (x - n * kPiOver2Hi) - n * kPiOver2Lo;
    const double s = SinKernel(r), c = CosKernel(r);
    switch (static_cast<std::int64_t>(n) & 3) {
        case 0:
            sine = s;
            cosine = c;
            break;
        case 1:
            sine = c;
            cosine = -s;
            break;
        case 2:
            sine = -s;
            cosine = -c;
            break;
        default:
            sine = -c;
            cosine = s;
            break;
    }
}

double DetSin(double radians) {
    double s = 0.0, c = 0.0;
    DetSinCos(radians, s, c);
    return s;
}

double DetCos(double radians) {
    double s = 0.0, c = 0.0;
    DetSinCos(radians, s, c);
    return c;
}

double DetAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const bool negativeY = std::signbit(y);
    double a = 0.0;
    if (y == 0.0) {
        a = std::signbit(x) ? kPi : 0.0;
    } else if (std::isinf(x) && std::isinf(y)) {
        a = x > 0.0 ? kPiOver4 : 3.0 * kPiOver4;
    } else if (std::isinf(y) || x == 0.0) {
        a = kPiOver2;
    } else if (std::isinf(x)) {
        a = x > 0.0 ? 0.0 : kPi;
    } else {
        const double ax = std::fabs(x), ay = std::fabs(y);
        a = ay <= ax ? AtanUnit(ay / ax) : kPiOver2 - AtanUnit(ax / ay);
        if (x < 0.0) a = kPi - a;
    }
    return negativeY ? -a : a;
}

double DetExp2(double x) {
    if (std::isnan(x)) return x;
    if (x >= 1024.0) return std::numeric_limits<double>::infinity();
    if (x < -1080.0) return 0.0;
    const double n = std::floor(x);
    const double g = (x - n) * kLn2;  // 0 <= g < ln 2
    // e^g by its series to the 18th power (the next term is below 1e-17 for g < ln 2).
    double p = 1.0;
    for (int k = 18; k >= 1; --k) p = 1.0 + p * g / static_cast<double>(k);
    return std::ldexp(p, static_cast<int>(n));
}

double DetLog2(double x) {
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // 0.5 <= m < 1
    if (m < kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(z), z = (m - 1) / (m + 1), |z| <= 0.172: the series to the 21st power.
    const double z = (m - 1.0) / (m + 1.0), z2 = z * z;
    double p = 1.0 / 21.0;
    for (int k = 19; k >= 1; k -= 2) p = p * z2 + 1.0 / static_cast<double>(k);
    return static_cast<double>(e) + 2.0 * z * p * kInvLn2;
}

double DetPow(double base, double e) {
    if (std::isnan(base) || std::isnan(e) || base < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (e == 0.0 || base == 1.0) return 1.0;
    if (base == 0.0) return e > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    return DetExp2(e * DetLog2(base));
}

}  // namespace zo

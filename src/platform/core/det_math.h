#pragma once
/// Maths functions with the same result, bit for bit, on every machine the game runs on (x86-64,
/// arm64, WebAssembly), with any compiler and C library.
///
/// A recorded game is checked by replaying it on another machine, so nothing that feeds the
/// game's state may round differently there. The C library's sin, cos, atan2, pow and exp are not
/// the same on every platform (glibc, musl, bionic and the compilers' constant folding differ in
/// the last bit), so gameplay and the engine paths that feed it (movement, rotation, tweens,
/// contacts, the camera) use these instead. They are built only from + - * / and sqrt in double
/// precision, which IEEE 754 rounds exactly everywhere (the build turns off fused multiply-adds
/// with -ffp-contract=off), and from floor and ldexp, which are exact. Their error against the
/// true value is below one float ulp for the arguments a game uses (|x| up to 10^5 radians).
///
/// sqrt, floor, fabs and fmod are exact IEEE operations and may be used from <cmath> as they are.
/// What is only drawn (the sky, particles, the interface's pixels) may use <cmath> freely.
#include <cstdint>

namespace zo {

/// sin and cos of `radians`.
double DetSin(double radians);
double DetCos(double radians);
/// Both at once (one range reduction).
void DetSinCos(double radians, double& sine, double& cosine);
/// The angle of (x, y) in radians, -pi to pi, as std::atan2(y, x): atan2(+-0, x) follows its
/// signs of zero; (0, 0) gives 0.
double DetAtan2(double y, double x);
/// 2 to the power x.
double DetExp2(double x);
/// The base-2 logarithm of x > 0; -infinity at 0, NaN below.
double DetLog2(double x);
/// base to the power e for base >= 0 (0^e is 0 for e > 0, 1 for e == 0); NaN for a negative base.
double DetPow(double base, double e);

/// Float forms: the double result rounded once to float.
inline float DetSin(float radians) { return static_cast<float>(DetSin(static_cast<double>(radians))); }
inline float DetCos(float radians) { return static_cast<float>(DetCos(static_cast<double>(radians))); }
inline void DetSinCos(float radians, float& sine, float& cosine) {
    double s = 0.0, c = 0.0;
    DetSinCos(static_cast<double>(radians), s, c);
    sine = static_cast<float>(s);
    cosine = static_cast<float>(c);
}
inline float DetAtan2(float y, float x) {
    return static_cast<float>(DetAtan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float DetPow(float base, float e) {
    return static_cast<float>(DetPow(static_cast<double>(base), static_cast<double>(e)));
}
inline float DetExp2(float x) { return static_cast<float>(DetExp2(static_cast<double>(x))); }

}  // namespace zo

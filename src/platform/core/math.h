/*
 * Plain float value types for positions, colours and rectangles, with the arithmetic used on them.
 * Binary operators return new values, while the compound assignments change their left operand in
 * place. A Vec2 turns into a Vec3 implicitly, but the way back is an explicit xy() that drops the
 * depth. Rotate takes degrees and converts them to radians itself.
 */
#pragma once
/// Small value types of the engine: 2D/3D vectors in world units, colours, rectangles.
#include <cmath>
#include <cstdint>

#include "platform/core/det_math.h"

namespace zo {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

/// 2D vector of world units (or pixels, where a function says so).
struct Vec2 {
    float x = 0.0f, y = 0.0f;
    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both components, with no tolerance, so results of rounded arithmetic
    // that should agree may still differ.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float l = Length();
        // A length of 1e-12 or less, or NaN, gives the zero vector instead of a division by almost
        // nothing, so the result is not always of length 1. (3, 4) has length 5 and gives (0.6,
        // 0.8).
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

/// 3D vector; the game is 2D, z is the depth axis.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vec3() = default;
    constexpr Vec3(float xValue, float yValue, float zValue = 0.0f) : x(xValue), y(yValue), z(zValue) {}
    // Being implicit, it lets a Vec2 be added to a Vec3 with z unchanged, but assigning a Vec2 to
    // a Vec3 resets z to 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: implicit like the engine's own
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vec3 Zero() { return {}; }
};

/// Colour as four floats 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned rectangle: position of the lower-left (or top-left, in screen pixels) corner and size.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // All four edges count as inside, so rectangles {0, 0, 10, 10} and {10, 0, 10, 10} both
    // contain (10, 5).
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

// t is not clamped: Lerp(0, 10, 1.5) gives 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Needs lo <= hi. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

/// Rotates v by `degrees` counter-clockwise.
inline Vec2 Rotate(Vec2 v, float degrees) {
    float s = 0.0f, c = 0.0f;
    DetSinCos(degrees * kDegToRad, s, c);
    // Counter-clockwise holds with y pointing up: (1, 0) turned by 90 degrees has s = 1 and c = 0,
    // giving about (0, 1).
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace zo

#include "platform/render/polygon_geometry.h"

#include <algorithm>
#include <cmath>

namespace zo {
namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Twice the signed area of the triangle a, b, c.
float Orient(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - a); }

// Whether p lies inside or on the counter-clockwise triangle a, b, c.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
    return Orient(a, b, p) >= -eps && Orient(b, c, p) >= -eps && Orient(c, a, p) >= -eps;
}

// A size-relative tolerance for "no area": ear tests on nearly collinear corners must not
// flip with rounding.
float AreaTolerance(std::span<const Vec2> polygon) {
    Vec2 lo = polygon[0], hi = polygon[0];
    for (Vec2 p : polygon) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return 1e-6f * (hi - lo).SqrLength();
}

// Whether two segments cross at a point inside both (touching ends do not count).
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = Orient(c, d, a), d2 = Orient(c, d, b), d3 = Orient(a, b, c), d4 = Orient(a, b, d);
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
           ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

bool CrossesItself(std::span<const Vec2> polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Whether the triangles tile the outline: one that runs back over itself (a spike along its own
// edge) passes the crossing test, but its ears overlap and their areas add up to more than the
// outline's. The sums are in double, so that only the corners dropped as collinear (each with
// less than `eps` of area) count against the outline.
bool TilesOutline(std::span<const Vec2> polygon, const std::vector<std::int32_t>& indices, float eps) {
    auto twiceArea = [](Vec2 a, Vec2 b, Vec2 c) {
        return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
               (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
    };
    double outline = 0.0, covered = 0.0;
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) outline += twiceArea(polygon[0], polygon[i], polygon[i + 1]);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        covered += std::fabs(twiceArea(polygon[static_cast<std::size_t>(indices[i])],
                                       polygon[static_cast<std::size_t>(indices[i + 1])],
                                       polygon[static_cast<std::size_t>(indices[i + 2])]));
    return std::fabs(covered - std::fabs(outline)) <=
           1e-3 * std::fabs(outline) + static_cast<double>(polygon.size()) * eps;
}

}  // namespace

float SignedArea2(std::span<const Vec2> polygon) {
    float sum = 0.0f;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) sum += Cross(polygon[i], polygon[(i + 1) % n]);
    return sum;
}

bool IsConvex(std::span<const Vec2> polygon) {
    const std::size_t n = polygon.size();
    if (n < 3) return false;
    const float eps = AreaTolerance(polygon);
    bool positive = false, negative = false;
    float turning = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % n], c = polygon[(i + 2) % n];
        const float turn = Orient(a, b, c);
        if (turn > eps) positive = true;
        if (turn < -eps) negative = true;
        if ((b - a).SqrLength() > 0.0f && (c - b).SqrLength() > 0.0f)
            turning += std::atan2(Cross(b - a, c - b), Vec2::Dot(b - a, c - b));
    }
    // Turning one way is not enough: a star drawn point to point turns one way but winds twice.
    return positive != negative && std::fabs(turning) < 2.0f * kPi + 0.01f;
}

bool Triangulator::Run(std::span<const Vec2> polygon, std::vector<std::int32_t>& indices) {
    indices.clear();
    const auto n = static_cast<std::int32_t>(polygon.size());
    if (n < 3) return false;
    const float area = SignedArea2(polygon);
    const float eps = AreaTolerance(polygon);
    if (std::fabs(area) <= eps || CrossesItself(polygon)) return false;

    // Work on a counter-clockwise ring of indices.
    _ring.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) _ring[static_cast<std::size_t>(i)] = area > 0.0f ? i : n - 1 - i;

    auto at = [&](std::size_t i) { return polygon[static_cast<std::size_t>(_ring[i])]; };
    auto done = [&] {
        if (!indices.empty() && TilesOutline(polygon, indices, eps)) return true;
        indices.clear();
        return false;
    };

    if (IsConvex(polygon)) {
        for (std::int32_t i = 1; i + 1 < n; ++i) {
            if (std::fabs(Orient(at(0), at(static_cast<std::size_t>(i)), at(static_cast<std::size_t>(i + 1)))) <= eps)
                continue;
            indices.insert(indices.end(),
                           {_ring[0], _ring[static_cast<std::size_t>(i)], _ring[static_cast<std::size_t>(i + 1)]});
        }
        return done();
    }

    while (_ring.size() > 3) {
        const std::size_t m = _ring.size();
        bool clipped = false;
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t prev = (i + m - 1) % m, next = (i + 1) % m;
            const Vec2 a = at(prev), b = at(i), c = at(next);
            const float turn = Orient(a, b, c);
            if (std::fabs(turn) <= eps) {
                // A collinear or repeated corner adds no area: drop it without a triangle.
                _ring.erase(_ring.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            if (turn < 0.0f) continue;  // reflex corner
            bool empty = true;
            for (std::size_t j = 0; j < m && empty; ++j) {
                if (j == prev || j == i || j == next) continue;
                const Vec2 p = at(j);
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c, eps)) empty = false;
            }
            if (!empty) continue;
            indices.insert(indices.end(), {_ring[prev], _ring[i], _ring[next]});
            _ring.erase(_ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // No ear anywhere: the outline crosses itself.
            indices.clear();
            return false;
        }
    }
    if (std::fabs(Orient(at(0), at(1), at(2))) > eps) indices.insert(indices.end(), {_ring[0], _ring[1], _ring[2]});
    return done();
}

void StrokeBuilder::Build(std::span<const Vec2> points, bool closed, float width, std::vector<Vec2>& vertices,
                          std::vector<std::int32_t>& indices, float miterLimit) {
    vertices.clear();
    indices.clear();
    _path.clear();
    for (Vec2 p : points) {
        if (_path.empty() || (p - _path.back()).SqrLength() > 1e-12f) _path.push_back(p);
    }
    if (closed && _path.size() > 1 && (_path.front() - _path.back()).SqrLength() <= 1e-12f) _path.pop_back();
    const auto n = static_cast<std::int32_t>(_path.size());
    if (n < 2 || !(width > 0.0f)) return;
    if (n == 2) closed = false;
    const float half = width * 0.5f;
    auto point = [&](std::int32_t i) { return _path[static_cast<std::size_t>((i % n + n) % n)]; };
    auto normal = [&](Vec2 from, Vec2 to) {
        const Vec2 d = (to - from).Normalized();
        return Vec2{-d.y, d.x};
    };

    // For every corner, the left/right vertex pair where the incoming segment ends and where the
    // outgoing one starts; they are one pair for a mitred corner.
    struct Corner {
        std::int32_t inLeft, inRight, outLeft, outRight;
    };
    auto add = [&](Vec2 v) {
        vertices.push_back(v);
        return static_cast<std::int32_t>(vertices.size() - 1);
    };
    auto corner = [&](std::int32_t i) -> Corner {
        const Vec2 p = point(i);
        const bool isStart = !closed && i == 0, isEnd = !closed && i == n - 1;
        if (isStart || isEnd) {
            const Vec2 nrm = isStart ? normal(p, point(1)) : normal(point(n - 2), p);
            const std::int32_t l = add(p + nrm * half), r = add(p - nrm * half);
            return {l, r, l, r};
        }
        const Vec2 n0 = normal(point(i - 1), p), n1 = normal(p, point(i + 1));
        const Vec2 sum = n0 + n1;
        const float len = sum.Length();
        if (len > 1e-4f) {
            const Vec2 miter = sum / len;
            const float cosHalf = Vec2::Dot(miter, n1);
            if (cosHalf * miterLimit >= 1.0f) {
                const float reach = half / cosHalf;
                const std::int32_t l = add(p + miter * reach), r = add(p - miter * reach);
                return {l, r, l, r};
            }
        }
        // Bevel: two pairs, joined by the triangles that fill the gap on the outer side (the
        // inner one overlaps the segments and is harmless).
        const std::int32_t centre = add(p);
        const std::int32_t il = add(p + n0 * half), ir = add(p - n0 * half);
        const std::int32_t ol = add(p + n1 * half), orr = add(p - n1 * half);
        indices.insert(indices.end(), {centre, il, ol, centre, orr, ir});
        return {il, ir, ol, orr};
    };

    const Corner first = corner(0);
    Corner previous = first;
    const std::int32_t segments = closed ? n : n - 1;
    for (std::int32_t s = 0; s < segments; ++s) {
        const Corner next = (closed && s == n - 1) ? first : corner(s + 1);
        indices.insert(indices.end(), {previous.outLeft, next.inLeft, next.inRight, previous.outLeft, next.inRight,
                                       previous.outRight});
        previous = next;
    }
}

}  // namespace zo

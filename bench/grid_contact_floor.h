#pragma once
// Baseline: the practical floor for the contact scene. Bullets in plain arrays, ships in a
// uniform grid rebuilt every step; each bullet looks up the one cell under its centre, tests
// the ships listed there with a closed-form circle-box test, and keeps a bit mask of the ships
// it touches to count each contact once. Then it moves and bounces. Nothing else.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "contact_scene.h"

namespace zo::bench {

class GridContactFloor {
public:
    explicit GridContactFloor(const ContactScene& scene)
        : _field(scene.field), _dt(scene.dt), _radius(scene.bulletRadius), _bullets(scene.bullets) {
        for (const ShipBox& ship : scene.ships) {
            _shipMinX.push_back(ship.center.x - ship.halfSize.x);
            _shipMinY.push_back(ship.center.y - ship.halfSize.y);
            _shipMaxX.push_back(ship.center.x + ship.halfSize.x);
            _shipMaxY.push_back(ship.center.y + ship.halfSize.y);
        }
        assert(scene.ships.size() <= 64 && "one bit per ship in a 64-bit mask");
        _touching.assign(_bullets.Size(), 0);
        _columns = static_cast<std::int32_t>(std::ceil((_field.maxX - _field.minX) / kCellSize));
        _rows = static_cast<std::int32_t>(std::ceil((_field.maxY - _field.minY) / kCellSize));
        _cellStart.assign(static_cast<std::size_t>(_columns * _rows) + 1, 0);
    }

    void Step() {
        BuildGrid();
        // Within the collision code's overlap tolerance, as the other implementations.
        const float reach = _radius + kOverlapSlack, reach2 = reach * reach;
        float* x = _bullets.x.data();
        float* y = _bullets.y.data();
        float* vx = _bullets.vx.data();
        float* vy = _bullets.vy.data();
        const std::size_t n = _bullets.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t cell = CellOf(x[i], y[i]);
            std::uint64_t now = 0;
            for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                const std::uint32_t s = _cellShips[k];
                const float dx = std::max(std::max(_shipMinX[s] - x[i], x[i] - _shipMaxX[s]), 0.0f);
                const float dy = std::max(std::max(_shipMinY[s] - y[i], y[i] - _shipMaxY[s]), 0.0f);
                if (dx * dx + dy * dy < reach2) now |= std::uint64_t{1} << s;
            }
            _hits += std::popcount(now & ~_touching[i]);
            _touching[i] = now;
            x[i] += vx[i] * _dt;
            y[i] += vy[i] * _dt;
            BounceOffField(_field, x[i], y[i], vx[i], vy[i]);
        }
    }

    /// Bullet-ship contacts begun so far.
    std::int64_t Hits() const { return _hits; }

private:
    static constexpr float kCellSize = 1.0f;
    static constexpr float kOverlapSlack = 10.0f * FLT_EPSILON;

    std::size_t CellOf(float x, float y) const {
        const auto column = std::clamp(static_cast<std::int32_t>((x - _field.minX) / kCellSize), 0, _columns - 1);
        const auto row = std::clamp(static_cast<std::int32_t>((y - _field.minY) / kCellSize), 0, _rows - 1);
        return static_cast<std::size_t>(row * _columns + column);
    }

    // Lists each ship in every cell its box, grown by a bullet's reach, covers (counting sort).
    void BuildGrid() {
        std::fill(_cellStart.begin(), _cellStart.end(), 0u);
        const float reach = _radius + kOverlapSlack;
        auto forEachCell = [&](std::size_t s, auto&& visit) {
            const std::size_t low = CellOf(_shipMinX[s] - reach, _shipMinY[s] - reach);
            const std::size_t high = CellOf(_shipMaxX[s] + reach, _shipMaxY[s] + reach);
            const std::size_t columns = static_cast<std::size_t>(_columns);
            for (std::size_t row = low / columns; row <= high / columns; ++row) {
                for (std::size_t column = low % columns; column <= high % columns; ++column)
                    visit(row * columns + column);
            }
        };
        for (std::size_t s = 0; s < _shipMinX.size(); ++s) forEachCell(s, [&](std::size_t c) { ++_cellStart[c + 1]; });
        for (std::size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
        _cellShips.resize(_cellStart.back());
        _cursor.assign(_cellStart.begin(), _cellStart.end() - 1);
        for (std::size_t s = 0; s < _shipMinX.size(); ++s) {
            forEachCell(s, [&](std::size_t c) { _cellShips[_cursor[c]++] = static_cast<std::uint32_t>(s); });
        }
    }

    ContactField _field;
    float _dt;
    float _radius;
    BulletArrays _bullets;
    std::vector<std::uint64_t> _touching;  // bit s: touching ship s at the last test
    std::vector<float> _shipMinX, _shipMinY, _shipMaxX, _shipMaxY;
    std::int32_t _columns = 0, _rows = 0;
    std::vector<std::uint32_t> _cellStart, _cellShips, _cursor;
    std::int64_t _hits = 0;
};

}  // namespace zo::bench

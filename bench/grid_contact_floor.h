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
        : field_(scene.field), dt_(scene.dt), radius_(scene.bulletRadius), bullets_(scene.bullets) {
        for (const ShipBox& ship : scene.ships) {
            shipMinX_.push_back(ship.center.x - ship.halfSize.x);
            shipMinY_.push_back(ship.center.y - ship.halfSize.y);
            shipMaxX_.push_back(ship.center.x + ship.halfSize.x);
            shipMaxY_.push_back(ship.center.y + ship.halfSize.y);
        }
        assert(scene.ships.size() <= 64 && "one bit per ship in a 64-bit mask");
        touching_.assign(bullets_.Size(), 0);
        columns_ = static_cast<std::int32_t>(std::ceil((field_.maxX - field_.minX) / kCellSize));
        rows_ = static_cast<std::int32_t>(std::ceil((field_.maxY - field_.minY) / kCellSize));
        cellStart_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    }

    void Step() {
        BuildGrid();
        // Within the collision code's overlap tolerance, as the other implementations.
        const float reach = radius_ + kOverlapSlack, reach2 = reach * reach;
        float* x = bullets_.x.data();
        float* y = bullets_.y.data();
        float* vx = bullets_.vx.data();
        float* vy = bullets_.vy.data();
        const std::size_t n = bullets_.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t cell = CellOf(x[i], y[i]);
            std::uint64_t now = 0;
            for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                const std::uint32_t s = cellShips_[k];
                const float dx = std::max(std::max(shipMinX_[s] - x[i], x[i] - shipMaxX_[s]), 0.0f);
                const float dy = std::max(std::max(shipMinY_[s] - y[i], y[i] - shipMaxY_[s]), 0.0f);
                if (dx * dx + dy * dy < reach2) now |= std::uint64_t{1} << s;
            }
            hits_ += std::popcount(now & ~touching_[i]);
            touching_[i] = now;
            x[i] += vx[i] * dt_;
            y[i] += vy[i] * dt_;
            BounceOffField(field_, x[i], y[i], vx[i], vy[i]);
        }
    }

    /// Bullet-ship contacts begun so far.
    std::int64_t Hits() const { return hits_; }

private:
    static constexpr float kCellSize = 1.0f;
    static constexpr float kOverlapSlack = 10.0f * FLT_EPSILON;

    std::size_t CellOf(float x, float y) const {
        const auto column = std::clamp(static_cast<std::int32_t>((x - field_.minX) / kCellSize), 0, columns_ - 1);
        const auto row = std::clamp(static_cast<std::int32_t>((y - field_.minY) / kCellSize), 0, rows_ - 1);
        return static_cast<std::size_t>(row * columns_ + column);
    }

    // Lists each ship in every cell its box, grown by a bullet's reach, covers (counting sort).
    void BuildGrid() {
        std::fill(cellStart_.begin(), cellStart_.end(), 0u);
        const float reach = radius_ + kOverlapSlack;
        auto forEachCell = [&](std::size_t s, auto&& visit) {
            const std::size_t low = CellOf(shipMinX_[s] - reach, shipMinY_[s] - reach);
            const std::size_t high = CellOf(shipMaxX_[s] + reach, shipMaxY_[s] + reach);
            const std::size_t columns = static_cast<std::size_t>(columns_);
            for (std::size_t row = low / columns; row <= high / columns; ++row) {
                for (std::size_t column = low % columns; column <= high % columns; ++column)
                    visit(row * columns + column);
            }
        };
        for (std::size_t s = 0; s < shipMinX_.size(); ++s) forEachCell(s, [&](std::size_t c) { ++cellStart_[c + 1]; });
        for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        cellShips_.resize(cellStart_.back());
        cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t s = 0; s < shipMinX_.size(); ++s) {
            forEachCell(s, [&](std::size_t c) { cellShips_[cursor_[c]++] = static_cast<std::uint32_t>(s); });
        }
    }

    ContactField field_;
    float dt_;
    float radius_;
    BulletArrays bullets_;
    std::vector<std::uint64_t> touching_;  // bit s: touching ship s at the last test
    std::vector<float> shipMinX_, shipMinY_, shipMaxX_, shipMaxY_;
    std::int32_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cellStart_, cellShips_, cursor_;
    std::int64_t hits_ = 0;
};

}  // namespace zo::bench

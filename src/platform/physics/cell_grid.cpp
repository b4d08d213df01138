#include "platform/physics/cell_grid.h"

#include <cmath>

#include "platform/physics/buffer_headroom.h"

namespace zo::physics_detail {

namespace {
constexpr float kMaxCellsPerAxis = 256.0f;
constexpr float kMaxCells = 4096.0f;
}  // namespace

void CellGrid::Build(float queryReach, const b2AABB& queryBounds) {
    if (items_.empty()) return;
    b2AABB spread = items_.front().box;
    float sizes = 0.0f;
    for (const GridItem& item : items_) {
        spread.Combine(item.box);
        const b2Vec2 extent = item.box.upperBound - item.box.lowerBound;
        sizes += std::max(extent.x, extent.y);
    }
    const b2Vec2 extent = spread.upperBound - spread.lowerBound;
    const float averageSize = sizes / static_cast<float>(items_.size());
    reach_ = std::clamp(queryReach, 0.0f, 0.5f * averageSize);
    const b2Vec2 reach(reach_, reach_);
    bounds_.lowerBound = spread.lowerBound - reach;
    bounds_.upperBound = spread.upperBound + reach;

    // The grid's area: the boxes, and where the lookups are within the boxes' spread of them.
    b2AABB area;
    area.lowerBound = b2Max(b2Min(bounds_.lowerBound, queryBounds.lowerBound), bounds_.lowerBound - extent);
    area.upperBound = b2Min(b2Max(bounds_.upperBound, queryBounds.upperBound), bounds_.upperBound + extent);
    const b2Vec2 size = area.upperBound - area.lowerBound;
    float cell = std::max(
        {averageSize, std::sqrt(size.x * size.y / kMaxCells), size.x / kMaxCellsPerAxis, size.y / kMaxCellsPerAxis});
    if (!(cell > 0.0f) || !std::isfinite(cell)) cell = 1.0f;  // boxes that are all one point
    origin_ = area.lowerBound;
    inverseCell_ = 1.0f / cell;
    columns_ = static_cast<std::int32_t>(std::min(size.x * inverseCell_, kMaxCellsPerAxis)) + 1;
    rows_ = static_cast<std::int32_t>(std::min(size.y * inverseCell_, kMaxCellsPerAxis)) + 1;

    // Counting sort of the items into the cells their boxes, grown by the reach, cover.
    const auto cells = static_cast<std::size_t>(columns_ * rows_);
    ReserveWithHeadroom(cellStart_, cells + 1);  // the grid's area follows the colliders looked up
    cellStart_.assign(cells + 1, 0u);
    auto forEachCell = [this, reach](const b2AABB& box, auto&& visit) {
        const std::int32_t c0 = Column(box.lowerBound.x - reach.x), c1 = Column(box.upperBound.x + reach.x);
        const std::int32_t r0 = Row(box.lowerBound.y - reach.y), r1 = Row(box.upperBound.y + reach.y);
        for (std::int32_t r = r0; r <= r1; ++r) {
            for (std::int32_t c = c0; c <= c1; ++c) visit(static_cast<std::size_t>(r * columns_ + c));
        }
    };
    for (const GridItem& item : items_) forEachCell(item.box, [this](std::size_t c) { ++cellStart_[c + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    ReserveWithHeadroom(cellItems_, cellStart_[cells]);
    cellItems_.resize(cellStart_[cells]);
    ReserveWithHeadroom(cursor_, cells);
    cursor_.assign(cellStart_.begin(), cellStart_.begin() + static_cast<std::ptrdiff_t>(cells));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        forEachCell(items_[i].box, [&](std::size_t c) { cellItems_[cursor_[c]++] = static_cast<std::uint32_t>(i); });
    }
}

}  // namespace zo::physics_detail

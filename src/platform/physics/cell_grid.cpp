/*
 * Builds the cell lists that CellGrid::Query reads: it measures the boxes, chooses a cell size and
 * an area, then counting-sorts item indices so that each cell owns one contiguous run. Boxes are
 * listed with the reach added, and Query relies on that same reach, origin and cell mapping, so
 * the two must change together.
 */
#include "platform/physics/cell_grid.h"

#include <cmath>

#include "platform/physics/buffer_headroom.h"

namespace zo::physics_detail {

namespace {
constexpr float kMaxCellsPerAxis = 256.0f;
constexpr float kMaxCells = 4096.0f;
}  // namespace

void CellGrid::Build(float queryReach, const b2AABB& queryBounds) {
    if (_items.empty()) return;
    b2AABB spread = _items.front().box;
    float sizes = 0.0f;
    for (const GridItem& item : _items) {
        spread.Combine(item.box);
        const b2Vec2 extent = item.box.upperBound - item.box.lowerBound;
        sizes += std::max(extent.x, extent.y);
    }
    const b2Vec2 extent = spread.upperBound - spread.lowerBound;
    const float averageSize = sizes / static_cast<float>(_items.size());
    _reach = std::clamp(queryReach, 0.0f, 0.5f * averageSize);
    const b2Vec2 reach(_reach, _reach);
    _bounds.lowerBound = spread.lowerBound - reach;
    _bounds.upperBound = spread.upperBound + reach;

    // The grid's area: the boxes, and where the lookups are within the boxes' spread of them.
    b2AABB area;
    // For boxes spanning 0 to 10 with no reach and lookups from -50 to 12, the area runs from -10
    // to 12.
    area.lowerBound = b2Max(b2Min(_bounds.lowerBound, queryBounds.lowerBound), _bounds.lowerBound - extent);
    area.upperBound = b2Min(b2Max(_bounds.upperBound, queryBounds.upperBound), _bounds.upperBound + extent);
    const b2Vec2 size = area.upperBound - area.lowerBound;
    // The largest candidate wins, which keeps every limit: a 640 x 640 area with an average size
    // of 1 gives cells of sqrt(409600 / 4096) = 10.
    float cell = std::max(
        {averageSize, std::sqrt(size.x * size.y / kMaxCells), size.x / kMaxCellsPerAxis, size.y / kMaxCellsPerAxis});
    if (!(cell > 0.0f) || !std::isfinite(cell)) cell = 1.0f;  // boxes that are all one point
    _origin = area.lowerBound;
    _inverseCell = 1.0f / cell;
    _columns = static_cast<std::int32_t>(std::min(size.x * _inverseCell, kMaxCellsPerAxis)) + 1;
    _rows = static_cast<std::int32_t>(std::min(size.y * _inverseCell, kMaxCellsPerAxis)) + 1;

    // Counting sort of the items into the cells their boxes, grown by the reach, cover.
    const auto cells = static_cast<std::size_t>(_columns * _rows);
    ReserveWithHeadroom(_cellStart, cells + 1);  // the grid's area follows the colliders looked up
    _cellStart.assign(cells + 1, 0u);
    auto forEachCell = [this, reach](const b2AABB& box, auto&& visit) {
        const std::int32_t c0 = Column(box.lowerBound.x - reach.x), c1 = Column(box.upperBound.x + reach.x);
        const std::int32_t r0 = Row(box.lowerBound.y - reach.y), r1 = Row(box.upperBound.y + reach.y);
        for (std::int32_t r = r0; r <= r1; ++r) {
            for (std::int32_t c = c0; c <= c1; ++c) visit(static_cast<std::size_t>(r * _columns + c));
        }
    };
    // Counts go one place further along so that the running sum turns them into starts: counts 2,
    // 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    for (const GridItem& item : _items) forEachCell(item.box, [this](std::size_t c) { ++_cellStart[c + 1]; });
    for (std::size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    ReserveWithHeadroom(_cellItems, _cellStart[cells]);
    _cellItems.resize(_cellStart[cells]);
    ReserveWithHeadroom(_cursor, cells);
    // Filling advances a copy, because Query still needs the original starts.
    _cursor.assign(_cellStart.begin(), _cellStart.begin() + static_cast<std::ptrdiff_t>(cells));
    for (std::size_t i = 0; i < _items.size(); ++i) {
        forEachCell(_items[i].box, [&](std::size_t c) { _cellItems[_cursor[c]++] = static_cast<std::uint32_t>(i); });
    }
}

}  // namespace zo::physics_detail

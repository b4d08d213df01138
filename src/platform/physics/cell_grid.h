#pragma once
/// Internal to the contact module: a uniform grid of a few boxes, rebuilt every step, for looking
/// up many small colliders (bullets) against few (ships) faster than a tree query each.
#include <box2d/b2_collision.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zo::physics_detail {

/// Whether two boxes overlap, touching included. Written without branches (unlike
/// b2TestOverlap): with bullets all over the field the outcome is a coin toss for the predictor.
inline bool BoxesOverlap(const b2AABB& a, const b2AABB& b) {
    return static_cast<bool>(
        static_cast<int>(a.lowerBound.x <= b.upperBound.x) & static_cast<int>(a.lowerBound.y <= b.upperBound.y) &
        static_cast<int>(b.lowerBound.x <= a.upperBound.x) & static_cast<int>(b.lowerBound.y <= a.upperBound.y));
}

/// The larger of two floats, as one instruction rather than a branch.
inline float Larger(float a, float b) { return a > b ? a : b; }

/// A box in the grid and the collider slot it stands for.
struct GridItem {
    b2AABB box;
    std::uint32_t slot = 0;
};

class CellGrid {
public:
    /// Starts a new set of boxes; Add them, then Build.
    void Clear() { _items.clear(); }
    void Add(const b2AABB& box, std::uint32_t slot) { _items.push_back({box, slot}); }
    std::size_t Size() const { return _items.size(); }

    /// Sorts the boxes into cells about the size of an average box (at most 256 x 256 cells and
    /// about 4096 in all, whatever the spread). `queryReach` is the largest half width or half
    /// height of the boxes that will be looked up: each box is listed in every cell within that
    /// reach (up to half a cell), so that a small box is looked up in the one cell under its
    /// centre. The grid also spans `queryBounds`, where the looked-up boxes are, as far as the
    /// boxes' own spread again on each side: a box looked up off the grid costs a mispredicted
    /// branch or two, a box far away does not stretch the cells. Allocates only while the
    /// buffers grow.
    void Build(float queryReach, const b2AABB& queryBounds);

    /// Calls visit(item) once for every box that overlaps `box`.
    template <class Visit>
    void Query(const b2AABB& box, Visit&& visit) const {
        if (_items.empty()) return;
        const b2Vec2 center = 0.5f * (box.lowerBound + box.upperBound);
        const b2Vec2 half = 0.5f * (box.upperBound - box.lowerBound);
        if (half.x <= _reach && half.y <= _reach) {
            // Every box that overlaps this one is listed in the cell under its centre (or, off
            // the grid, in the nearest cell).
            const auto cell = static_cast<std::size_t>(Row(center.y) * _columns + Column(center.x));
            for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                const GridItem& item = _items[_cellItems[k]];
                if (BoxesOverlap(item.box, box)) visit(item);
            }
            return;
        }
        if (!BoxesOverlap(box, _bounds)) return;
        const std::int32_t c0 = Column(box.lowerBound.x), c1 = Column(box.upperBound.x);
        const std::int32_t r0 = Row(box.lowerBound.y), r1 = Row(box.upperBound.y);
        for (std::int32_t r = r0; r <= r1; ++r) {
            for (std::int32_t c = c0; c <= c1; ++c) {
                const auto cell = static_cast<std::size_t>(r * _columns + c);
                for (std::uint32_t k = _cellStart[cell]; k < _cellStart[cell + 1]; ++k) {
                    const GridItem& item = _items[_cellItems[k]];
                    if (!BoxesOverlap(item.box, box)) continue;
                    // A box listed in several of the visited cells is reported only from the cell
                    // that holds the lower corner of the overlap with its listed reach.
                    if (Column(std::max(item.box.lowerBound.x - _reach, box.lowerBound.x)) != c ||
                        Row(std::max(item.box.lowerBound.y - _reach, box.lowerBound.y)) != r) {
                        continue;
                    }
                    visit(item);
                }
            }
        }
    }

private:
    static std::int32_t Clamped(float cells, std::int32_t count) {
        // Clamped as a float first: converting an out-of-range float to an integer is undefined.
        const float last = static_cast<float>(count - 1);
        const float low = cells > 0.0f ? cells : 0.0f;  // also turns NaN into 0
        return static_cast<std::int32_t>(low < last ? low : last);
    }
    std::int32_t Column(float x) const { return Clamped((x - _origin.x) * _inverseCell, _columns); }
    std::int32_t Row(float y) const { return Clamped((y - _origin.y) * _inverseCell, _rows); }

    std::vector<GridItem> _items;
    b2AABB _bounds{};  // of the boxes as listed (grown by the reach)
    b2Vec2 _origin{0.0f, 0.0f};
    float _inverseCell = 1.0f;
    float _reach = 0.0f;
    std::int32_t _columns = 1;
    std::int32_t _rows = 1;
    std::vector<std::uint32_t> _cellStart;  // items of cell c: _cellItems[_cellStart[c] .. _cellStart[c + 1])
    std::vector<std::uint32_t> _cellItems;
    std::vector<std::uint32_t> _cursor;
};

}  // namespace zo::physics_detail

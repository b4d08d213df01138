#pragma once
/// Internal to the contact module: the set of touching collider pairs from one step to the next.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <vector>

#include "platform/physics/buffer_headroom.h"

namespace zo::physics_detail {

/// One side of a pair: the collider's slot and its contact epoch. The epoch moves on whenever the
/// collider must forget its pairs (disabled, removed), so a stale pair can never match a new one.
constexpr std::uint64_t PairSide(std::uint32_t slot, std::uint32_t epoch) {
    return static_cast<std::uint64_t>(slot) << 32 | epoch;
}
constexpr std::uint32_t SlotOf(std::uint64_t side) { return static_cast<std::uint32_t>(side >> 32); }

/// A touching pair, the lower slot first.
struct PairKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    constexpr auto operator<=>(const PairKey&) const = default;
};

constexpr PairKey MakePair(std::uint64_t sideA, std::uint64_t sideB) {
    return sideA < sideB ? PairKey{sideA, sideB} : PairKey{sideB, sideA};
}

/// An open-addressing hash set of pairs that keeps its table from one use to the next.
class PairSet {
public:
    /// Empties the set, sized for `count` pairs: at most half full. The table only ever grows,
    /// and then to twice what is needed (see buffer_headroom.h).
    void Reset(std::size_t count);
    /// Adds a pair; the table must have been Reset for at least this many pairs.
    void Insert(PairKey pair);
    bool Contains(PairKey pair) const;

private:
    // No pair has this value: slots never reach 2^32 - 1.
    static constexpr PairKey kEmpty{~std::uint64_t{0}, ~std::uint64_t{0}};

    std::size_t Home(PairKey pair) const {
        std::uint64_t h = pair.low * 0x9E3779B97F4A7C15ull ^ pair.high * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        return static_cast<std::size_t>(h) & _mask;
    }

    std::vector<PairKey> _table;
    std::size_t _mask = 0;
};

/// Pairs found touching in the current step, compared with those of the previous step.
/// All buffers keep their capacity, so a steady step allocates nothing.
class PairTracker {
public:
    /// Starts collecting the pairs of a new step.
    void BeginStep() { _found.clear(); }
    /// Records a pair found touching in this step; each pair is recorded at most once a step.
    void Add(PairKey pair) { _found.push_back(pair); }

    /// Ends the step: calls `onBegan(pair)` in ascending order for every pair touching now that
    /// did not touch in the previous step, then keeps this step's pairs as the touching set.
    template <class OnBegan>
    void EndStep(OnBegan&& onBegan) {
        _next.Reset(_found.size());
        _began.clear();
        for (const PairKey& pair : _found) {
            _next.Insert(pair);
            if (!_touching.Contains(pair)) _began.push_back(pair);
        }
        std::swap(_touching, _next);
        std::sort(_began.begin(), _began.end());
        for (const PairKey& pair : _began) onBegan(pair);
        KeepHeadroom(_found);
        KeepHeadroom(_began);
    }

    /// True when `pair` touched at the last step.
    bool Touching(PairKey pair) const { return _touching.Contains(pair); }

private:
    PairSet _touching;
    PairSet _next;
    std::vector<PairKey> _found;
    std::vector<PairKey> _began;
};

}  // namespace zo::physics_detail

#pragma once
/// Internal to the contact module: the set of touching collider pairs from one step to the next.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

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

/// Pairs found touching in the current step, compared with those of the previous step.
/// Both lists keep their capacity, so a steady step allocates nothing.
class PairTracker {
public:
    /// Starts collecting the pairs of a new step.
    void BeginStep() { found_.clear(); }
    /// Records a pair found touching in this step; each pair is recorded at most once a step.
    void Add(PairKey pair) { found_.push_back(pair); }

    /// Ends the step: calls `onBegan(pair)` in ascending order for every pair touching now that
    /// did not touch in the previous step, then keeps this step's pairs as the touching set.
    template <class OnBegan>
    void EndStep(OnBegan&& onBegan) {
        std::sort(found_.begin(), found_.end());
        auto before = touching_.begin();
        for (const PairKey& pair : found_) {
            before = std::lower_bound(before, touching_.end(), pair);
            if (before == touching_.end() || *before != pair) onBegan(pair);
        }
        touching_.swap(found_);
    }

    /// True when `pair` touched at the last step.
    bool Touching(PairKey pair) const { return std::binary_search(touching_.begin(), touching_.end(), pair); }
    /// The pairs touching at the last step, ascending; sides with an old epoch may still be listed.
    std::span<const PairKey> Touching() const { return touching_; }

private:
    std::vector<PairKey> touching_;
    std::vector<PairKey> found_;
};

}  // namespace zo::physics_detail

// Prints the checksums of the game's deterministic maths on this machine and exits 0 when they are
// the ones every machine must give (scripts/det-math-check.sh builds it for each platform).
#include <cstdio>

#include "platform/core/det_math_checksums.h"

int main() {
    const zo::DetMathChecksums sums = zo::ComputeDetMathChecksums();
    const bool same = sums.trig == zo::kDetMathChecksums.trig && sums.other == zo::kDetMathChecksums.other;
    std::printf("trig %llu other %llu: %s\n", static_cast<unsigned long long>(sums.trig),
                static_cast<unsigned long long>(sums.other), same ? "the same as everywhere" : "DIFFERENT");
    return same ? 0 : 1;
}

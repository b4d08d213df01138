#pragma once
/// Keeps its object only in the waves from FromWave to UntilWave: a ship's template carries the
/// guns of every stage of its kind, each on a child with a gate, and a copy made in another wave
/// loses them when it is created. Without a game (a preview, a test) every gate stays open.
#include <cstdint>

#include "platform/core/game_object.h"

namespace zo {

class WaveGate : public Component {
    ZO_COMPONENT(WaveGate, Component)
public:
    /// The first wave that keeps the object.
    std::int32_t FromWave = 1;
    /// The last wave that keeps it; 0: every wave from FromWave on.
    std::int32_t UntilWave = 0;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;

    /// Whether a copy made in `wave` keeps the object.
    bool Keeps(std::int32_t wave) const { return wave >= FromWave && (UntilWave <= 0 || wave <= UntilWave); }
};

}  // namespace zo

#pragma once
/// Delivers touches to the interface: a touch that begins on a widget presses it, its moves drag
/// it, and its end releases it, with a click when it ends on the same widget. The input facility
/// runs it once per frame with the frame's touches, before any component's Update.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/widgets/touch.h"

namespace zo {

class World;
class Selectable;

class PointerRouter {
public:
    /// Routes this frame's touches. `hover` is where the mouse rests (for highlight tints), if it
    /// is over the play field. A press whose finger is missing from `touches` is released without
    /// a click.
    void Process(World& world, std::span<const Touch> touches, std::optional<Vec2> hover = std::nullopt);
    /// Releases every press without clicks (the widgets are told), and forgets the hover.
    void Reset();
    /// The widget finger `fingerId` holds down, or nullptr.
    Selectable* PressedBy(std::int32_t fingerId) const;

private:
    struct Press {
        std::int32_t fingerId = 0;
        Ref<Selectable> target;
        Vec2 pressPosition{};
    };
    void Begin_(World& world, const Touch& touch);
    void Release_(std::size_t index, const Touch* touch, World* world);

    std::vector<Press> _presses;
    std::vector<std::int32_t> _seen;  // scratch: fingers present this frame
    Ref<Selectable> _hovered;
};

}  // namespace zo

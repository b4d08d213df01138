// The renderers of a frame are drawn by sorting order, and those of one order in the order found,
// whatever order they come in: sorted already, reversed, a few orders among many renderers, or
// more orders than are bucketed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/camera.h"
#include "platform/core/renderer.h"
#include "platform/render/render_system.h"
#include "render_fixture.h"

namespace zo {
namespace {

// One list shared by every Mark, since Draw is const and has only this place to record its call;
// it grows until a caller clears it.
std::vector<int>& Drawn() {
    static std::vector<int> drawn;
    return drawn;
}

class Mark : public Renderer {
    ZO_COMPONENT(Mark, Renderer)
public:
    int label = 0;
    void Draw(Draw2D&, const ViewTransform&) const override { Drawn().push_back(label); }
    std::optional<Rect> WorldBounds() const override { return Rect{-0.1f, -0.1f, 0.2f, 0.2f}; }
};

TEST(DrawOrder, BySortingOrderThenAsFound) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> orders;
    };
    std::vector<Case> cases = {
        {"sorted", {-3, -3, 0, 0, 0, 2, 7}},
        {"reversed", {9, 5, 5, 1, 0, -4}},
        {"one order", {4, 4, 4, 4}},
    };
    std::mt19937 engine(13);
    Case few{"a few orders among many", {}};
    // The remainder is cast to signed before 2 is taken off, so 0..4 becomes -2..2 instead of
    // wrapping; 500 marks then share at most five orders, giving long runs of ties.
    for (int i = 0; i < 500; ++i) few.orders.push_back(static_cast<std::int32_t>(engine() % 5) - 2);
    cases.push_back(few);
    Case many{"more orders than are bucketed", {}};
    for (int i = 0; i < 400; ++i) many.orders.push_back(static_cast<std::int32_t>(engine() % 200) - 100);
    cases.push_back(many);
    // The distance from INT32_MIN to INT32_MAX does not fit in 32 signed bits, so sorting by
    // subtraction would overflow here. The labels expected are 1, 4, 2, 0, 3.
    Case extremes{"the widest orders", {INT32_MAX, INT32_MIN, 0, INT32_MAX, INT32_MIN}};
    cases.push_back(extremes);

    auto display = test::MakeHeadless(64, 64);
    ASSERT_TRUE(display);
    for (const Case& c : cases) {
        World world;
        RenderSystem render(world, *display, 1);
        world.CreateObject("camera").AddComponent<Camera>().orthographicSize = 5.0f;
        std::vector<std::pair<std::int32_t, int>> expected;
        for (std::size_t i = 0; i < c.orders.size(); ++i) {
            Mark& m = world.CreateObject("mark").AddComponent<Mark>();
            m.sortingOrder = c.orders[i];
            m.label = static_cast<int>(i);
            expected.emplace_back(c.orders[i], static_cast<int>(i));
        }
        // Comparing the order alone leaves ties to the stable sort, which keeps them by creation
        // index: 9, 5, 5, 1, 0, -4 gives labels 5, 4, 3, 1, 2, 0.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> labels;
        for (const auto& e : expected) labels.push_back(e.second);
        // Nothing changes between the two frames, so the second must repeat the first exactly.
        for (int frame = 0; frame < 2; ++frame) {
            Drawn().clear();
            world.Step();
            EXPECT_EQ(Drawn(), labels) << c.name << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace zo

// The "left the camera's view" notice: sent once when an object with a renderer leaves the view.
#include <gtest/gtest.h>

#include "platform/core/camera.h"
#include "platform/core/renderer.h"
#include "support/test_components.h"

namespace zo {
namespace {

// Draws nothing; it exists to give an object bounds, a square of side 0.5 centred on its position,
// which the view test can work with.
class Box : public Renderer {
    ZO_COMPONENT(Box, Renderer)
public:
    void Draw(Draw2D&, const ViewTransform&) const override {}
    std::optional<Rect> WorldBounds() const override {
        const Vec3 p = gameObject().position();
        return Rect{p.x - 0.25f, p.y - 0.25f, 0.5f, 0.5f};
    }
};

TEST(Visibility, NoticeWhenARenderedObjectLeavesTheView) {
    test::Recorder::Journal().clear();
    World w;
    w.CreateObject("camera").AddComponent<Camera>().orthographicSize = 5.0f;
    GameObject& o = w.CreateObject("bullet");
    o.AddComponent<test::Recorder>().Label = "bullet";
    o.AddComponent<Box>();
    GameObject& plain = w.CreateObject("plain");
    plain.AddComponent<test::Recorder>().Label = "plain";
    plain.SetPosition({0, 100, 0});
    // The box has to be seen inside the view once before it can leave it.
    w.Step();
    o.SetPosition({0, 5.2f, 0});  // still overlapping the top edge
    w.Step();
    // The view's top edge is at y = 5. At 5.2 the box still began at 4.95, but at 6.0 it begins at
    // 5.75 and is fully outside.
    o.SetPosition({0, 6.0f, 0});
    w.Step();
    // One more step outside the view, to show that the notice is not repeated.
    w.Step();
    const auto& j = test::Recorder::Journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "bullet:Invisible"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "plain:Invisible"), 0) << "objects without renderers get no notice";
}

}  // namespace
}  // namespace zo

#pragma once
/// Small interface scenes for widget and input tests: a canvas on a 540 x 960 screen (one canvas
/// unit per pixel unless a test changes the screen), widgets placed by their layout rectangles,
/// and a probe component whose bindable operations record their arguments.
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/touch.h"
#include "platform/widgets/ui_image.h"

namespace zo::test {

/// Records every bound call as "<op>" or "<op>:<argument>".
class Probe : public Component {
    ZO_COMPONENT(Probe, Component)
public:
    std::vector<std::string> calls;
    void Clicked() { calls.push_back("Clicked"); }
    void Number(float v) { calls.push_back("Number:" + std::to_string(v)); }
    void Flag(bool v) { calls.push_back(std::string("Flag:") + (v ? "true" : "false")); }
    static void Operations(OperationTable<Probe>& t) {
        t.Add<&Probe::Clicked>("Clicked");
        t.Add<&Probe::Number>("Number");
        t.Add<&Probe::Flag>("Flag");
    }
};

/// A call of `operation` on the Probe of `target`, passing the widget's own value.
inline OperationBinding BindProbe(GameObject& target, std::string_view operation) {
    OperationBinding b;
    b.target = Ref<GameObject>(target);
    b.component = &Probe::StaticType();
    b.operation = Probe::StaticType().FindOperation(operation);
    return b;
}

struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.0f, 100.0f};
};

/// A child of `parent` with a RectTransform placed as given.
inline GameObject& AddRect(World& world, GameObject& parent, std::string name, const Placement& p) {
    GameObject& o = world.CreateObject(std::move(name), &parent);
    auto& t = o.AddComponent<RectTransform>();
    t.anchorMin = p.anchorMin;
    t.anchorMax = p.anchorMax;
    t.pivot = p.pivot;
    t.anchoredPosition = p.anchoredPosition;
    t.sizeDelta = p.sizeDelta;
    return o;
}

/// A box `size` canvas units large whose centre is `center` canvas units from the lower-left
/// corner of the canvas.
inline GameObject& AddBox(World& world, GameObject& parent, std::string name, Vec2 center, Vec2 size) {
    return AddRect(world, parent, std::move(name), {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, center, size});
}

inline GameObject& MakeCanvas(World& world, std::string name = "canvas") {
    GameObject& o = world.CreateObject(std::move(name));
    o.AddComponent<Canvas>();
    return o;
}

/// A point given from the top left of the 960-pixel-high screen, in the screen's own bottom-up units.
inline Vec2 Screen(float x, float y) { return {x, 960.0f - y}; }

inline Touch TouchOf(std::int32_t finger, TouchPhase phase, Vec2 position) {
    Touch t;
    t.fingerId = finger;
    t.phase = phase;
    t.position = position;
    return t;
}

}  // namespace zo::test

/*
 * Fades a loading screen in by real time and shows progress on its slider. Show empties the bar
 * and restarts the fade clock, Update raises the opacity from that clock until it reaches 1, and
 * UpdateProgress moves the bar. Start hides the panel unless Show came first, which the two settle
 * through a pair of shared flags.
 */
#include "ui/loading_panel_controller.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/slider.h"

namespace zo {

namespace {
constexpr std::string_view kContentPanelName = "loading_content_panel";
constexpr std::string_view kSliderName = "loading_slider";
}  // namespace

void LoadingPanelController::Reflect(FieldVisitor& v) { v.Field("LoadingSlider", LoadingSlider); }

void LoadingPanelController::Awake() { Instance = this; }

void LoadingPanelController::Start() {
    _started = true;
    FindLoadingSlider_();
    if (!_shownBeforeStart) Hide();
}

void LoadingPanelController::FindLoadingSlider_() {
    LoadingSlider = nullptr;
    GameObject* content = gameObject().FindChild(kContentPanelName);
    GameObject* slider = content ? content->FindChild(kSliderName) : nullptr;
    if (slider) LoadingSlider = slider->GetComponent<Slider>();
}

Slider* LoadingPanelController::Slider_() {
    if (!LoadingSlider) FindLoadingSlider_();
    return LoadingSlider.get();
}

void LoadingPanelController::Show() {
    // Matters only ahead of Start, whose Hide would otherwise switch off a panel just shown.
    if (!_started) _shownBeforeStart = true;
    Slider* slider = Slider_();
    gameObject().SetActive(true);
    if (slider) slider->SetValue(0.0f);
    _shownAt = world().time().realtimeSinceStartup;
    SetOpacity_(0.0f);
}

void LoadingPanelController::Update() {
    if (_opacity >= 1.0f) return;
    // Subtracting in double and narrowing only the short difference keeps the fade smooth after a
    // long uptime. 0.05 s after Show gives 0.05 / 0.1 = 0.5; from 0.1 s on the result stays at 1.
    const auto shownFor = static_cast<float>(world().time().realtimeSinceStartup - _shownAt);
    SetOpacity_(std::min(1.0f, shownFor / kFadeInSeconds));
}

void LoadingPanelController::SetOpacity_(float alpha) {
    _opacity = alpha;
    std::vector<Graphic*> graphics;
    gameObject().GetComponentsInChildren(graphics, true);
    for (Graphic* graphic : graphics) graphic->SetAlpha(alpha);
}

void LoadingPanelController::Hide() {
    Slider* slider = Slider_();
    gameObject().SetActive(false);
    if (slider) slider->SetValue(0.0f);
}

void LoadingPanelController::UpdateProgress(float progress) {
    if (Slider* slider = Slider_()) slider->SetValue(progress);
}

}  // namespace zo

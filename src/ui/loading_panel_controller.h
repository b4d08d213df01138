#pragma once
/// The loading panel: a panel with a progress bar that covers the screen while a scene loads.
///
/// A loading panel is an object with this component, a direct child "loading_content_panel", and
/// under that a direct child "loading_slider" with the slider widget (running from 0 to 1). A
/// scene's own panel is named "loading_panel" and sits directly under the scene's "canvas".
#include "platform/core/game_object.h"

namespace zo {

class Slider;

class LoadingPanelController : public Component {
    ZO_COMPONENT(LoadingPanelController, Component)
public:
    /// The panel created last.
    inline static Ref<LoadingPanelController> Instance;

    /// The progress bar. Looked up by name before the panel's first frame, which replaces any
    /// authored value.
    Ref<Slider> LoadingSlider;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance.
    void Awake() override;
    /// Looks the slider up, then hides the panel with its bar at 0, so that every scene starts
    /// with its panel hidden. A panel shown before its first frame (made at the moment of a load)
    /// stays visible instead: the load it was made for is still under way.
    void Start() override;

    /// How long the panel takes to fade in over the screen it covers, in real seconds.
    static constexpr float kFadeInSeconds = 0.1f;

    /// Makes the panel's object active with the bar at 0; the panel fades in over kFadeInSeconds
    /// of real time (the screen dims under it instead of being cut away).
    void Show();
    /// Makes the panel's object inactive with the bar at 0.
    void Hide();
    /// Sets the bar to `progress` (0..1).
    void UpdateProgress(float progress);
    /// Steps the fade-in.
    void Update() override;

private:
    /// LoadingSlider = the slider on "loading_content_panel/loading_slider" under this object.
    void FindLoadingSlider_();
    /// The slider, looked up first if it is empty.
    Slider* Slider_();
    /// Gives every graphic of the panel the opacity `alpha`.
    void SetOpacity_(float alpha);
    /// Show ran before Start: the panel belongs to a load in progress.
    bool _shownBeforeStart = false;
    bool _started = false;
    /// Real time of the last Show.
    double _shownAt = 0.0;
    float _opacity = 1.0f;
};

}  // namespace zo

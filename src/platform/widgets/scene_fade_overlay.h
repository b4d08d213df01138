#pragma once
/// Scene changes without hard cuts. While a scene is being read, the overlay keeps a copy of the
/// picture on screen (the old scene under its loading panel); the moment the new scene takes over,
/// that picture is drawn over it and fades out in real time, so the old screen dissolves into the
/// new one. Without such a picture (a scene built at once, the first scene of the run, a run that
/// draws nothing) the new scene fades in from the night sky's colour instead.
///
/// It never delays a load or an activation, and it does not take the game's input while it fades:
/// it only draws over the scene that is already running. The one exception is HoldFirstScene, for
/// a first screen that would otherwise flash by: the first scene's last picture then stays over the
/// next scene until the first one has been seen long enough, and while it stays it takes the input
/// (a tap, Return, Space or Escape ends the hold at once), so that nothing is pressed unseen.
#include <cstdint>

#include "platform/widgets/platform_layer.h"

struct SDL_Texture;

namespace zo {

class World;

class SceneFadeOverlay final : public PlatformOverlay {
public:
    /// How long a new scene takes to show through, in real seconds.
    static constexpr float kFadeSeconds = 0.35f;
    /// The button that covers the play field during a hold (scripted runs may click it).
    static constexpr const char* kSkipButton = "skip_button";

    /// Watches `world` (which must outlive it) for loads and new scenes.
    explicit SceneFadeOverlay(const World& world);
    ~SceneFadeOverlay() override;
    SceneFadeOverlay(const SceneFadeOverlay&) = delete;
    SceneFadeOverlay& operator=(const SceneFadeOverlay&) = delete;

    /// The first scene is seen for at least `minimumSeconds` of real time from the start: when the
    /// next scene replaces it sooner, the first scene's last picture covers the new one until then,
    /// and then fades out over `fadeSeconds`.
    void HoldFirstScene(float minimumSeconds, float fadeSeconds);

    bool Showing() const override;
    bool Modal() const override { return Holding(); }
    void Step(float realSeconds) override;
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    void OnBack() override { _holdLeft = 0.0f; }

    /// How much of the old picture (or of the night colour) covers the running scene, 0 to 1.
    float Cover() const;
    /// The first scene's picture is being held over the next one.
    bool Holding() const { return _fading && _holdLeft > 0.0f; }
    /// The fade in progress dissolves a picture of the old scene (else the night colour).
    bool FadesAPicture() const { return _fading && _usePicture; }

private:
    /// Starts the fade when a new scene has taken over since the last look.
    void Follow_();

    const World& _world;
    std::uint64_t _scenes = 0;
    SDL_Texture* _picture = nullptr;
    /// _picture was taken during the load that is under way (or that just ended).
    bool _pictureFresh = false;
    bool _usePicture = false;
    bool _fading = false;
    float _elapsed = 0.0f;
    float _fadeSeconds = kFadeSeconds;
    float _holdLeft = 0.0f;
    float _firstSceneSeconds = 0.0f;
    float _firstSceneFadeSeconds = kFadeSeconds;
};

}  // namespace zo

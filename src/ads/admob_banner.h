#pragma once
/// Shows one banner of the game's banner unit for as long as its object lives (a scene that
/// carries it shows the banner; leaving the scene takes it away).
#include <memory>

#include "platform/ads/ad_network_client.h"
#include "platform/core/game_object.h"

namespace zo {

class AdmobBanner : public Component {
    ZO_COMPONENT(AdmobBanner, Component)
public:
    AdmobBanner() = default;
    /// A copy (of a template) gets the authored position, never the banner of the original.
    AdmobBanner(const AdmobBanner& other) : Component(other), Position(other.Position) {}
    AdmobBanner& operator=(const AdmobBanner& other) {
        Component::operator=(other);
        Position = other.Position;
        return *this;
    }

    /// Where the banner is anchored.
    AdPosition Position = AdPosition::Bottom;

    void Reflect(FieldVisitor& v) override;
    /// Initialises the ad network (logging its status once it completes) and requests the banner
    /// at once, without waiting for the initialisation. Without an ad network nothing happens.
    void Start() override;
    /// Destroys the banner, which takes it off the screen.
    void OnDestroy() override;

private:
    /// Logs the unit and shows a banner of the standard size at Position, loaded with a default
    /// request.
    void RequestBanner();

    // Named without the underscore, like the other ad component's handle.
    // NOLINTNEXTLINE(readability-identifier-naming)
    std::unique_ptr<BannerView> bannerView;
};

}  // namespace zo

#pragma once
/// House ads: the local ad network's own creatives, promotional cards drawn from data with the
/// engine's sprites and texts, in the banner's size and full screen.
///
///     assets/ads/house_ads.json            the inventory: which creatives, the reward, timings
///     assets/ads/creatives/<name>.json     one creative: texts, a sprite and its colours
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"

namespace zo {

class SpriteShape;

class HouseAd : public Asset {
    ZO_ASSET(HouseAd, "ads/creatives")
public:
    /// The big line ("EMBER HAWK").
    std::string Headline;
    /// One short line under it.
    std::string Tagline;
    /// The button's text.
    std::string CallToAction = "PLAY NOW";
    /// The picture the card is built around.
    std::shared_ptr<const SpriteShape> Sprite;
    /// The colour of the call to action, the rims and the glow.
    Color Accent{0.3f, 0.7f, 1.0f, 1.0f};
    /// The card's background, from top to bottom.
    Color BackgroundTop{0.05f, 0.08f, 0.2f, 1.0f};
    Color BackgroundBottom{0.01f, 0.02f, 0.06f, 1.0f};

    void Reflect(FieldVisitor& v) override;
};

class HouseAdInventory : public Asset {
    ZO_ASSET(HouseAdInventory, "ads")
public:
    /// Served in turn, one per load.
    std::vector<std::shared_ptr<const HouseAd>> Creatives;
    /// What a video watched to the end earns.
    std::string RewardType = "Revive";
    float RewardAmount = 1.0f;
    /// How long a video plays, in real seconds.
    float VideoSeconds = 10.0f;
    /// How long a banner shows one creative before it turns to the next, in real seconds.
    float BannerRefreshSeconds = 30.0f;

    void Reflect(FieldVisitor& v) override;
};

}  // namespace zo

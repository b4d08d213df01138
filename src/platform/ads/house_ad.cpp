/*
 * Binds the fields of a creative and of the inventory to their names in the data; the inventory
 * refers to its creatives as assets, and each creative to its sprite, rather than holding their
 * data inline.
 */
#include "platform/ads/house_ad.h"

#include "platform/render/sprite_renderer.h"

namespace zo {

void HouseAd::Reflect(FieldVisitor& v) {
    v.Field("Headline", Headline);
    v.Field("Tagline", Tagline);
    v.Field("CallToAction", CallToAction);
    v.AssetField("Sprite", &Sprite, SpriteAssetType());
    v.Field("Accent", Accent);
    v.Field("BackgroundTop", BackgroundTop);
    v.Field("BackgroundBottom", BackgroundBottom);
}

void HouseAdInventory::Reflect(FieldVisitor& v) {
    AssetListOf(v, "Creatives", Creatives);
    v.Field("RewardType", RewardType);
    v.Field("RewardAmount", RewardAmount);
    v.Field("VideoSeconds", VideoSeconds);
    v.Field("BannerRefreshSeconds", BannerRefreshSeconds);
}

}  // namespace zo

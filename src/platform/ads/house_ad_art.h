#pragma once
/// How a house ad looks: the banner card and the full-screen video, drawn in play-field pixels
/// into an overlay frame. Pure drawing: the overlays own the timing and the buttons.
#include "platform/core/math.h"

namespace zo {

struct OverlayFrame;
class HouseAd;

/// The banner card filling `rect` (play-field pixels). `seconds`: real time, for the small motions.
void DrawBannerCard(const OverlayFrame& frame, Rect rect, const HouseAd& ad, bool testAd, double seconds);

/// The full-screen video `seconds` into it (of `duration`), under its top bar.
void DrawVideoScene(const OverlayFrame& frame, const HouseAd& ad, float seconds, float duration);

/// The network's marks: the small "Ad" badge, and the "Test Ad" label of test units.
void DrawAdBadge(const OverlayFrame& frame, Vec2 topLeft, float height);
void DrawTestAdLabel(const OverlayFrame& frame, Vec2 topCenter, float height);

}  // namespace zo

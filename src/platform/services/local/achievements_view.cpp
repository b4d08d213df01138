// The achievements view: every achievement with its icon, name and description, and its unlock
// date or its progress; locked ones dimmed.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

// DrawFrame_ draws the surroundings and returns the list's rectangle, the rows are placed inside
// it, and FinishList_ closes the view. The list rectangle goes through ToTarget before anything is
// drawn from it, so positions taken from band or icon are already in target space.
void AchievementsView::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const auto unlocked =
        std::count_if(_rows.begin(), _rows.end(), [](const AchievementRow& r) { return r.Progress.Unlocked; });
    const std::string subtitle = std::to_string(unlocked) + " of " + std::to_string(_rows.size()) + " unlocked";
    const Rect list = DrawFrame_(frame, "Achievements", subtitle);
    const float rowHeight = RowHeight_() * s;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        // _scroll and RowHeight_ are unscaled, so both are multiplied by s. With a row height of
        // 80, s = 2 and _scroll = 100, row 3 starts at list.y + 480 - 200, which is 280 below the
        // list's top.
        const float y = list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        // Skips rows wholly above or below the list; a row that is partly visible is still drawn
        // and left to the clip.
        if (y + rowHeight < list.y || y > list.y + list.height) continue;
        const AchievementRow& row = _rows[i];
        const bool open = row.Progress.Unlocked;
        const Rect band = frame.ToTarget(Rect{list.x, y + 4 * s, list.width - 10 * s, rowHeight - 8 * s});
        frame.draw.FillRoundedRect(band, 16 * s, open ? Rgba8{30, 48, 98, 235} : Rgba8{20, 28, 54, 220});

        const Rect icon{band.x + 10 * s, band.y + (band.height - 58 * s) * 0.5f, 58 * s, 58 * s};
        const SpriteShape* sprite = _art.Icon(row.Definition.Icon);
        // A missing icon leaves its place empty; the text column does not move, since it is
        // measured from the icon rectangle.
        if (sprite) {
            // Locked: the badge in grey-blue, as a shadow of itself.
            sprite->Draw(frame.draw, sprite->FitInto(icon),
                         open ? Rgba8{255, 255, 255, 255} : Rgba8{90, 100, 130, 150});
        }
        // The lock covers the lower right corner of the icon: it starts at 55% and is 45% wide and
        // high, so it ends flush with the icon's edges.
        if (!open) {
            if (const SpriteShape* lock = _art.Icon("achievements/locked"))
                lock->Draw(frame.draw,
                           lock->FitInto(Rect{icon.x + icon.width * 0.55f, icon.y + icon.height * 0.55f,
                                              icon.width * 0.45f, icon.height * 0.45f}),
                           Rgba8{255, 255, 255, 255});
        }
        // Without a text renderer the row ends here, and the progress bar below is left out too.
        if (!frame.text) continue;
        const float textX = icon.x + icon.width + 14 * s;
        const float right = band.x + band.width - 14 * s;
        TextStyle status;
        status.size = std::round(14 * s);
        status.weight = FontWeight::Bold;
        status.align = TextAlign::Right;
        std::string statusText;
        if (open) {
            statusText = ViewDate(row.Progress.UnlockedMs);
            status.color = Color{1.0f, 0.83f, 0.37f, 1.0f};
        } else if (row.Definition.TotalSteps > 0) {
            // Steps count only for achievements with TotalSteps above 0; the others have nothing
            // to show but "Locked".
            statusText = std::to_string(row.Progress.Steps) + " / " + std::to_string(row.Definition.TotalSteps);
            status.color = Color{0.6f, 0.68f, 0.85f, 1.0f};
        } else {
            statusText = "Locked";
            status.color = Color{0.5f, 0.56f, 0.7f, 1.0f};
        }
        // The width is needed before the name is drawn, because the name is cut 10 s short of the
        // status text.
        const Vec2 statusSize = frame.text->Measure(statusText, status);
        frame.text->Draw(statusText, {right, band.y + 14 * s}, status);

        TextStyle name;
        name.size = std::round(20 * s);
        name.weight = FontWeight::Bold;
        name.color = open ? Color::White() : Color{0.62f, 0.67f, 0.8f, 1.0f};
        // This clip replaces the list's, so its top is held at the list's top; otherwise the name
        // of a row scrolled partly out would show above the list.
        frame.draw.SetClip(Rect{band.x, std::max(band.y, frame.ToTarget(list).y),
                                right - statusSize.x - 10 * s - band.x, band.height});
        frame.text->Draw(row.Definition.Name, {textX, band.y + 10 * s}, name);
        // Back to the list's clip before the description, which lies below the status text and may
        // use the full width up to right.
        frame.draw.SetClip(frame.ToTarget(list));
        TextStyle body;
        body.size = std::round(15 * s);
        body.color = open ? Color{0.8f, 0.86f, 0.97f, 1.0f} : Color{0.48f, 0.53f, 0.66f, 1.0f};
        body.wrapWidth = right - textX;
        frame.text->Draw(row.Definition.Description, {textX, band.y + 38 * s}, body);
        if (row.Definition.TotalSteps > 0 && !open) {
            // How far the steps have come.
            const float full = right - textX;
            // TotalSteps is above 0 here, so the division is defined. 3 of 10 steps on a bar 400
            // wide give 120; a count beyond the total is held at the full width.
            const float part = full * std::clamp(static_cast<float>(row.Progress.Steps) /
                                                     static_cast<float>(row.Definition.TotalSteps),
                                                 0.0f, 1.0f);
            // The track goes first, and the filled part is drawn over it from the same left edge.
            frame.draw.FillRoundedRect({textX, band.y + band.height - 12 * s, full, 5 * s}, 2.5f * s,
                                       Rgba8{50, 62, 100, 255});
            frame.draw.FillRoundedRect({textX, band.y + band.height - 12 * s, part, 5 * s}, 2.5f * s,
                                       Rgba8{106, 184, 255, 255});
        }
    }
    // Takes the unscaled height of all rows, including those skipped above, in the same units as
    // _scroll.
    FinishList_(frame, list, RowHeight_() * static_cast<float>(_rows.size()));
}

}  // namespace zo

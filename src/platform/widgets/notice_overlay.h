#pragma once
/// A short notice over whatever screen shows: a title and a line of why, for a few seconds, near
/// the top of the safe area. It takes no input (the game goes on under it). For faults the player
/// must hear of, such as progress that could not be saved.
#include <string>
#include <string_view>

#include "platform/widgets/platform_layer.h"

namespace zo {

class NoticeOverlay final : public PlatformOverlay {
public:
    /// How long a notice shows, in real seconds.
    static constexpr float kShowSeconds = 6.0f;

    /// Shows `title` over `detail` (may be empty) for kShowSeconds, replacing a notice that shows.
    void Show(std::string title, std::string detail);

    bool Showing() const override { return _secondsLeft > 0.0f; }
    bool Modal() const override { return false; }
    void Step(float realSeconds) override;
    void Draw(const OverlayFrame& frame) override;

    const std::string& title() const { return _title; }
    const std::string& detail() const { return _detail; }

private:
    std::string _title;
    std::string _detail;
    float _secondsLeft = 0.0f;
};

}  // namespace zo

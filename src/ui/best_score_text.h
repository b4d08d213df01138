#pragma once
/// The game-over card's line under the final score: "BEST 12,345" (the best single game before
/// this one, in the coins' digit grouping), or the new-best mark when this game beat it. It reads
/// the game controller while its object is active, so a revived game that ends again is shown anew.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class BestScoreText : public Component {
    ZO_COMPONENT(BestScoreText, Component)
public:
    /// Put before the best score ("BEST " shows "BEST 12,345").
    std::string BestPrefix = "BEST ";
    /// Shown when this game's score beats the best.
    std::string NewBestText = "NEW BEST";
    Color BestColor{0.72f, 0.78f, 0.9f, 1.0f};
    Color NewBestColor{1.0f, 0.83f, 0.3f, 1.0f};

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override { Show_(); }
    void Update() override { Show_(); }

private:
    void Show_();
};

}  // namespace zo

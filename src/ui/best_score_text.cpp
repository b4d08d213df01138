/*
 * Writes either the prefixed earlier best or the new-best mark into the Text on its own object,
 * leaving it untouched while there is no Text or no game controller.
 */
#include "ui/best_score_text.h"

#include "gameplay/game_controller.h"
#include "platform/widgets/text.h"
#include "ui/number_format.h"

namespace zo {

void BestScoreText::Reflect(FieldVisitor& v) {
    v.Field("BestPrefix", BestPrefix);
    v.Field("NewBestText", NewBestText);
    v.Field("BestColor", BestColor);
    v.Field("NewBestColor", NewBestColor);
}

void BestScoreText::Show_() {
    Text* target = gameObject().GetComponent<Text>();
    const GameController* game = GameController::Instance.get();
    if (!target || !game) return;
    const bool newBest = game->IsNewBest();
    std::string shown = newBest ? NewBestText : BestPrefix + FormatN0(game->BestBeforeGame());
    // Runs every frame, so the string is replaced only when it differs.
    if (target->text != shown) target->text = std::move(shown);
    target->color = newBest ? NewBestColor : BestColor;
}

}  // namespace zo

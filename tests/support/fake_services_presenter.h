#pragma once
/// A stand-in for the local platform's face: records what it was asked to show and answers the
/// sign-in prompt when the test says (or at once, with `autoAnswer`). Header-only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/local/local_services_presenter.h"

namespace zo::test {

class FakeServicesPresenter final : public LocalServicesPresenter {
public:
    /// When set, the prompt is answered with it as soon as it shows.
    std::optional<bool> autoAnswer;
    int prompts = 0;
    std::vector<std::string> toasts;
    std::vector<AchievementRow> achievementsShown;
    std::optional<LeaderboardPage> leaderboardShown;

    void ShowSignInPrompt(const PlayerProfile&, std::function<void(bool)> onAnswer) override {
        ++prompts;
        _onAnswer = std::move(onAnswer);
        if (autoAnswer) Answer(*autoAnswer);
    }
    void ShowUnlocked(const AchievementDefinition& achievement) override { toasts.push_back(achievement.Name); }
    void ShowAchievements(std::vector<AchievementRow> rows) override { achievementsShown = std::move(rows); }
    void ShowLeaderboard(LeaderboardPage page) override { leaderboardShown = std::move(page); }

    bool PromptShowing() const { return static_cast<bool>(_onAnswer); }
    /// The player's answer to the prompt showing now.
    void Answer(bool signIn) {
        auto onAnswer = std::move(_onAnswer);
        _onAnswer = nullptr;
        if (onAnswer) onAnswer(signIn);
    }

private:
    std::function<void(bool)> _onAnswer;
};

}  // namespace zo::test

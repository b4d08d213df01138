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

    /// Whether the last prompt offered "I have a code".
    bool offeredCode = false;
    std::vector<std::string> codeFailures;
    bool codeEntryShowing = false;
    std::optional<LinkCode> linkCodeShown;
    std::string linkCodeFailure;

    void ShowSignInPrompt(const PlayerProfile&, bool offerCode, std::function<void(PromptAnswer)> onAnswer) override {
        ++prompts;
        offeredCode = offerCode;
        _onAnswer = std::move(onAnswer);
        if (autoAnswer) Answer(*autoAnswer);
    }
    void ShowCodeEntry(std::function<void(std::string)> onCode, std::function<void()> onBack) override {
        codeEntryShowing = true;
        _onCode = std::move(onCode);
        _onBack = std::move(onBack);
    }
    void FinishCodeEntry(std::string_view failure) override {
        if (failure.empty())
            codeEntryShowing = false;
        else
            codeFailures.emplace_back(failure);
    }
    void ShowLinkCode(const LinkCode& code, std::string_view failure) override {
        linkCodeShown = code;
        linkCodeFailure = std::string(failure);
    }
    void ShowUnlocked(const AchievementDefinition& achievement) override { toasts.push_back(achievement.Name); }
    void ShowAchievements(std::vector<AchievementRow> rows) override { achievementsShown = std::move(rows); }
    void ShowLeaderboard(LeaderboardPage page) override { leaderboardShown = std::move(page); }

    bool PromptShowing() const { return static_cast<bool>(_onAnswer); }
    /// The player's answer to the prompt showing now.
    void Answer(bool signIn) { Answer(signIn ? PromptAnswer::SignIn : PromptAnswer::NotNow); }
    void Answer(PromptAnswer answer) {
        auto onAnswer = std::move(_onAnswer);
        _onAnswer = nullptr;
        if (onAnswer) onAnswer(answer);
    }
    /// The player submits `code` on the code entry showing now.
    void EnterCode(std::string code) {
        if (_onCode) _onCode(std::move(code));
    }
    void LeaveCodeEntry() {
        codeEntryShowing = false;
        auto onBack = std::move(_onBack);
        _onBack = nullptr;
        if (onBack) onBack();
    }

private:
    std::function<void(PromptAnswer)> _onAnswer;
    std::function<void(std::string)> _onCode;
    std::function<void()> _onBack;
};

}  // namespace zo::test

// The leaderboard view's runs: a Watch button on each row with a run, what a press does, and the
// notices of the player's own runs that did not rank.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_overlays.h"

namespace zo {
namespace {

// The player's id doubles as the displayed name, and an empty runId makes a row without a run.
LeaderboardEntry Row(std::int32_t rank, std::string player, std::int64_t score, std::string runId) {
    return {rank, player, player, score, 0, std::move(runId)};
}

// The run id is built from the score, 900 giving "r900", so runs in one list need different scores
// to have different ids.
StoredRun OwnRun(RunStatus status, std::int64_t score, std::optional<std::int64_t> badFrame = std::nullopt) {
    StoredRun run;
    run.RunId = "r" + std::to_string(score);
    run.PlayerId = "me";
    run.Score = score;
    run.Status = status;
    run.FirstBadFrame = badFrame;
    return run;
}

TEST(RunNotices, SayWhatBecameOfTheRunsThatDoNotRank) {
    const std::vector<StoredRun> runs = {
        OwnRun(RunStatus::Unverifiable, 1234567),
        OwnRun(RunStatus::Accepted, 900),
        OwnRun(RunStatus::Rejected, 15250, 14820),
        OwnRun(RunStatus::Rejected, 70),
        OwnRun(RunStatus::Pending, 40),
    };
    // Five runs give four notices, as the accepted one ranks and needs none. Frame 14,820 at 60
    // frames a second is 247 seconds, shown as 4:07. A refused run without a bad frame gets the
    // wording without a time.
    EXPECT_EQ(RunNotices(runs, 10),
              (std::vector<std::string>{
                  "Your score of 1,234,567 could not be verified: it was played by another version of the game",
                  "Your score of 15,250 was refused: the replay parted from it at 4:07",
                  "Your score of 70 was refused: its replay did not earn it",
                  "Your score of 40 is being checked: it ranks once its replay agrees",
              }));
    // Without a limit argument the list stops at three, though four of these runs have something
    // to say.
    EXPECT_EQ(RunNotices(runs).size(), 3u) << "the newest three";
    EXPECT_TRUE(RunNotices({OwnRun(RunStatus::Accepted, 5)}).empty());
}

class LeaderboardViewRuns : public ::testing::Test {
protected:
    void SetUp() override {
        LeaderboardPage page;
        page.LeaderboardName = "Best";
        page.PlayerId = "me";
        page.AllTime = {Row(1, "ana", 900, "run-ana"), Row(2, "bo", 800, ""), Row(3, "me", 700, "run-me")};
        page.Notices = {"Your score of 70 was refused: its replay did not earn it"};
        // Stands in for the services in two ways: "run-me" fails at once, inside the call, while
        // other runs leave their callback in pending until the test answers it. Both orders have
        // to work in the view.
        page.FetchRun = [this](const std::string& runId, LeaderboardPage::RunFetched done) {
            fetched.push_back(runId);
            if (runId == "run-me") return done(std::nullopt, "the run is no longer there");
            pending = std::move(done);
        };
        // The game's reply decides what follows: an empty string means the run is played, and
        // other text is the reason it was refused.
        view.SetWatchRun([this](std::string_view bytes) {
            played.emplace_back(bytes);
            return answer;
        });
        view.Show(std::move(page));
        Layout();
    }
    // Buttons are made by the layout, so a test lays out again after a press before it looks at
    // their state.
    void Layout() { view.Layout(OverlayGeometry::Of({540, 960}, {0, 0, 540, 960})); }
    // Gives null when there is no such button, which is how a row without Watch is recognised.
    const OverlayButton* Button(std::string_view name) const {
        for (const OverlayButton& b : view.Buttons())
            if (b.name == name) return &b;
        return nullptr;
    }

    LeaderboardView view;
    std::vector<std::string> fetched, played;
    // Holds the callback of the latest unanswered fetch; it may be called only after a press that
    // reached FetchRun.
    LeaderboardPage::RunFetched pending;
    std::string answer;  // what the game says to a run to watch
};

TEST_F(LeaderboardViewRuns, RowsWithARunHaveWatch) {
    // Line 0 is the notice, then the rows.
    EXPECT_FALSE(Button("watch_row_0")) << "a notice";
    ASSERT_TRUE(Button("watch_row_1"));
    EXPECT_FALSE(Button("watch_row_2")) << "a score kept without a run";
    ASSERT_TRUE(Button("watch_row_3"));
    EXPECT_TRUE(Button("watch_row_1")->enabled);

    // Names without a button are pressed all the same, and must not start a fetch.
    view.OnButton("watch_row_2");
    view.OnButton("watch_row_0");
    EXPECT_TRUE(fetched.empty());
}

TEST_F(LeaderboardViewRuns, WatchFetchesTheRunAndHandsItToTheGame) {
    view.OnButton("watch_row_1");
    EXPECT_EQ(fetched, (std::vector<std::string>{"run-ana"}));
    Layout();
    EXPECT_FALSE(Button("watch_row_1")->enabled) << "while the run comes";
    view.OnButton("watch_row_1");
    EXPECT_EQ(fetched.size(), 1u) << "asked once";
    // The bytes reach the game unchanged, and the empty reason marks success.
    pending(std::vector<std::uint8_t>{'z', 'r'}, {});
    EXPECT_EQ(played, (std::vector<std::string>{"zr"}));
    Layout();
    EXPECT_TRUE(Button("watch_row_1")->enabled) << "it can be watched again";
    EXPECT_TRUE(view.Refusal().empty());
}

TEST_F(LeaderboardViewRuns, ARunThatCannotBeWatchedSaysWhyOnItsRow) {
    // This fetch fails inside the press itself, so the refusal is there without pending being
    // called.
    view.OnButton("watch_row_3");
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(view.Refusal(), "Cannot watch: the run is no longer there");
    answer = "it was played by another version of the game";
    view.OnButton("watch_row_1");
    // Here the fetch succeeds and the game refuses the run, so the reason comes from answer.
    pending(std::vector<std::uint8_t>{1}, {});
    EXPECT_EQ(view.Refusal(), "Cannot watch: it was played by another version of the game");
    Layout();
    // Both refused rows stay disabled: the later refusal replaces the text but does not bring the
    // earlier row back.
    EXPECT_FALSE(Button("watch_row_1")->enabled);
    EXPECT_FALSE(Button("watch_row_3")->enabled);

    // Shown again, the page starts afresh, and an answer for the page before is dropped.
    view.OnButton("watch_row_1");
    // A copy is taken first, so that Show is not handed the very page the view is holding.
    LeaderboardPage again = view.Page();
    view.Show(std::move(again));
    Layout();
    EXPECT_TRUE(Button("watch_row_1")->enabled);
    EXPECT_TRUE(view.Refusal().empty());
}

TEST_F(LeaderboardViewRuns, ALateAnswerForAnEarlierPageIsDropped) {
    view.OnButton("watch_row_1");
    LeaderboardPage again = view.Page();
    view.Show(std::move(again));
    // The callback was made for the page before the second Show, so its bytes must not reach the
    // game.
    pending(std::vector<std::uint8_t>{1}, {});
    EXPECT_TRUE(played.empty());
}

}  // namespace
}  // namespace zo

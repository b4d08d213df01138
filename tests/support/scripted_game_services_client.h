#pragma once
/// A game-services client that a test drives result by result. Header-only: tests that include it
/// link zo_services.
///
/// Requests are recorded in `requests` (one line each, e.g. "SignIn CanPromptOnce"). Sign-ins and
/// saved-game requests wait until the test answers them (oldest first, per kind); reports are
/// answered with success by themselves. As with a real platform, every answer reaches its handler
/// through the world's platform queue: at the end of the frame it was given in (between frames: of
/// the next frame).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/platform_queue.h"
#include "platform/services/game_services_client.h"

namespace zo::test {

class ScriptedGameServicesClient final : public GameServicesClient {
public:
    struct Commit {
        SavedGameMetadata game;
        SavedGameMetadataUpdate update;
        std::vector<std::uint8_t> data;
    };

    /// Posts its answers to `queue` (the world's platformQueue()).
    explicit ScriptedGameServicesClient(PlatformQueue& queue) : _results(queue) {}

    /// Every request, in order.
    std::vector<std::string> requests;
    /// Every commit asked for, answered or not, in order.
    std::vector<Commit> commits;
    /// The saved game's contents: what a read answered with defaults returns; a successful commit
    /// replaces it.
    std::vector<std::uint8_t> cloudData;
    SavedGameMetadata cloudMetadata;

    void SetDebugLogging(bool enabled) override { requests.push_back(fmt::format("SetDebugLogging {}", enabled)); }
    void Activate(const GameServicesConfiguration& c) override {
        requests.push_back(fmt::format("Activate savedGames={}", c.enableSavedGames));
    }
    void SetDefaultLeaderboardForUI(std::string_view id) override {
        requests.push_back(fmt::format("SetDefaultLeaderboardForUI {}", id));
    }
    void SignIn(SignInInteractivity mode, SignInHandler onResult) override {
        requests.push_back(fmt::format("SignIn {}", EnumName(mode)));
        _signIns.push_back(std::move(onResult));
    }
    void SignOut() override {
        requests.push_back("SignOut");
        _signedIn = false;
    }
    bool IsSignedIn() const override { return _signedIn; }
    void ShowLeaderboardUI() override { requests.push_back("ShowLeaderboardUI"); }
    /// Whether it offers link codes and the sign-out of every device.
    bool linkCodes = false;
    bool SupportsLinkCodes() const override { return linkCodes; }
    void ShowLinkCodeUI() override { requests.push_back("ShowLinkCodeUI"); }
    bool SupportsSignOutEverywhere() const override { return linkCodes; }
    void SignOutEverywhere(ReportHandler onResult) override {
        requests.push_back("SignOutEverywhere");
        _signedIn = false;
        _results.Post([onResult = std::move(onResult)] {
            if (onResult) onResult(true);
        });
    }
    void ShowAchievementsUI() override { requests.push_back("ShowAchievementsUI"); }
    void ReportScore(std::int64_t score, std::string_view id, std::vector<std::uint8_t> run,
                     ReportHandler onResult) override {
        requests.push_back(fmt::format("ReportScore {} {}", score, id));
        reportedRuns.push_back(std::move(run));
        Succeed_(std::move(onResult));
    }
    /// The run of each ReportScore, in order (empty: none came with it).
    std::vector<std::vector<std::uint8_t>> reportedRuns;
    /// Whether it says it verifies runs.
    bool verifies = false;
    bool VerifiesRuns() const override { return verifies; }
    void ReportProgress(std::string_view id, double percent, ReportHandler onResult) override {
        requests.push_back(fmt::format("ReportProgress {} {}", id, percent));
        Succeed_(std::move(onResult));
    }
    void IncrementAchievement(std::string_view id, std::int32_t steps, ReportHandler onResult) override {
        requests.push_back(fmt::format("IncrementAchievement {} {}", id, steps));
        Succeed_(std::move(onResult));
    }
    void OpenWithAutomaticConflictResolution(std::string_view filename, DataSource source,
                                             ConflictResolutionStrategy strategy, OpenHandler onResult) override {
        requests.push_back(fmt::format("Open {} {} {}", filename, EnumName(source), EnumName(strategy)));
        _opens.push_back({std::string(filename), std::move(onResult)});
    }
    void ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) override {
        requests.push_back(fmt::format("Read {}", game.Filename));
        _reads.push_back(std::move(onResult));
    }
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitHandler onResult) override {
        requests.push_back(fmt::format("Commit {} {} bytes", game.Filename, data.size()));
        commits.push_back({game, update, data});
        _commits.push_back({commits.size() - 1, std::move(onResult)});
    }

    std::size_t PendingSignIns() const { return _signIns.size(); }
    std::size_t PendingOpens() const { return _opens.size(); }
    std::size_t PendingReads() const { return _reads.size(); }
    std::size_t PendingCommits() const { return _commits.size(); }

    /// Answers the oldest sign-in.
    void AnswerSignIn(SignInStatus status) {
        ASSERT_FALSE(_signIns.empty()) << "no sign-in is waiting";
        if (status == SignInStatus::Success) _signedIn = true;
        Post_(std::move(_signIns.front()), status);
        _signIns.pop_front();
    }
    /// Answers the oldest open; on success with the saved game's metadata, opened.
    void AnswerOpen(SavedGameRequestStatus status) {
        ASSERT_FALSE(_opens.empty()) << "no open is waiting";
        SavedGameMetadata game = cloudMetadata;
        game.Filename = _opens.front().filename;
        game.IsOpen = status == SavedGameRequestStatus::Success;
        Post_(std::move(_opens.front().handler), status, game);
        _opens.pop_front();
    }
    /// Answers the oldest read; on success with `cloudData`.
    void AnswerRead(SavedGameRequestStatus status) {
        ASSERT_FALSE(_reads.empty()) << "no read is waiting";
        Post_(std::move(_reads.front()), status,
              status == SavedGameRequestStatus::Success ? cloudData : std::vector<std::uint8_t>{});
        _reads.pop_front();
    }
    /// Answers the oldest commit; a success stores its data and metadata as the saved game's.
    void AnswerCommit(SavedGameRequestStatus status) {
        ASSERT_FALSE(_commits.empty()) << "no commit is waiting";
        const Commit& c = commits[_commits.front().index];
        SavedGameMetadata game = c.game;
        if (status == SavedGameRequestStatus::Success) {
            cloudData = c.data;
            game = c.update.ApplyTo(game);
            cloudMetadata = game;
        }
        Post_(std::move(_commits.front().handler), status, game);
        _commits.pop_front();
    }

private:
    struct PendingOpen {
        std::string filename;
        OpenHandler handler;
    };
    struct PendingCommit {
        std::size_t index;
        CommitHandler handler;
    };

    template <class H, class... A>
    void Post_(H handler, A... args) {
        _results.Post([handler = std::move(handler), args...] {
            if (handler) handler(args...);
        });
    }
    void Succeed_(ReportHandler onResult) { Post_(std::move(onResult), true); }

    PlatformChannel _results;
    bool _signedIn = false;
    std::deque<SignInHandler> _signIns;
    std::deque<PendingOpen> _opens;
    std::deque<ReadHandler> _reads;
    std::deque<PendingCommit> _commits;
};

}  // namespace zo::test

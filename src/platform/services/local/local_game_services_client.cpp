/*
 * Answers game-services requests from a local store: each request method checks that it may run,
 * does its work and posts the result to a platform channel for a later delivery. SignIn sets
 * _player, which scores, achievements, saved games and the views depend on. Scores, achievements
 * and saved games touch the store inside the call, so only their answer waits; a sign-in reads the
 * store when its posted task runs. Saved games need Activate to enable them, then an open before a
 * read or commit, because the open records the conflict strategy in _openStrategies.
 */
#include "platform/services/local/local_game_services_client.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "platform/core/log.h"

namespace zo {

namespace {

/// Bytes that are no saved record: what a read answers with under the "read=corrupt" fault.
const std::vector<std::uint8_t>& CorruptBytes() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // JSON breaks off inside a string, and the bytes 0xff and 0xfe cannot occur in UTF-8, so both
    // a JSON parser and a text decoder have something to reject.
    static const std::vector<std::uint8_t> bytes = [] {
        const std::string text = "{\"Score\": 12, \"Coi\xff\xfe";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }();
    return bytes;
}

std::int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// Local midnight of today (or of this week's Monday).
std::int64_t LocalSpanStart(std::int64_t nowMs, bool week) {
    // The time is cut to whole seconds for the C calendar functions, and the result is multiplied
    // back to milliseconds at the end.
    std::time_t t = static_cast<std::time_t>(nowMs / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // tm_wday counts from Sunday as 0, so this gives the days since Monday: Monday (1) goes back
    // 0, Wednesday (3) goes back 2 and Sunday (0) goes back 6. The day may drop to zero or below
    // early in a month; mktime carries that into the month before.
    if (week) local.tm_mday -= (local.tm_wday + 6) % 7;
    // Midnight may fall on the other side of a daylight-saving change from now. A negative value
    // makes mktime work out which offset applied then, instead of keeping the one localtime_r
    // found for the present.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

// The top rows asked for in each span. A player who is not among them, such as one ranked 51st, is
// looked up again through ScoresAround.
constexpr std::int32_t kLeaderboardRows = 50;
/// The player's newest runs looked at for the view's notices.
constexpr std::int32_t kOwnRunsChecked = 10;
constexpr std::int32_t kAroundRows = 3;

}  // namespace

// The store must not be null, since _store is bound to it at once; the presenter may be. Members
// are initialised in the order the class declares them, so _ownedStore has to stay declared before
// _store, and _ownedPresenter before _presenter.
LocalGameServicesClient::LocalGameServicesClient(PlatformQueue& queue, std::unique_ptr<ServicesStore> store,
                                                 ServicesCatalogue catalogue,
                                                 std::unique_ptr<LocalServicesPresenter> presenter,
                                                 LocalServicesOptions options)
    : _ownedStore(std::move(store)),
      _store(*_ownedStore),
      _catalogue(std::move(catalogue)),
      _ownedPresenter(std::move(presenter)),
      _presenter(_ownedPresenter.get()),
      _options(std::move(options)),
      _results(queue) {
    // Filling in the unset clocks here lets Now_ and the leaderboard view call them without a
    // check.
    if (!_options.nowMs) _options.nowMs = SystemNowMs;
    if (!_options.spanStart) _options.spanStart = LocalSpanStart;
}

// Prints only while SetDebugLogging has turned logging on. Store failures go straight to
// Log::Warning instead, so they are reported either way.
template <class... A>
void LocalGameServicesClient::Debug_(std::string_view pattern, const A&... args) const {
    if (_debug) Log::Info(pattern, args...);
}

// The arguments are taken by value and kept in the posted task, so the handler receives the result
// as it stood at the request, even if the client's state changes during the latency. An empty
// handler is accepted and simply not called.
template <class H, class... A>
void LocalGameServicesClient::Answer_(ServicesOperation op, H handler, A... args) {
    _results.Post(
        [handler = std::move(handler), args...] {
            if (handler) handler(args...);
        },
        _options.faults.LatencyOf(op));
}

std::int64_t LocalGameServicesClient::Now_() const { return _options.nowMs(); }

void LocalGameServicesClient::Activate(const GameServicesConfiguration& configuration) {
    // Until this is set, every open by a signed-in player answers BadInputError.
    _savedGamesEnabled = configuration.enableSavedGames;
    Debug_("GameServices: local platform active (saved games {0})",
           configuration.enableSavedGames ? "enabled" : "disabled");
}

void LocalGameServicesClient::SetDefaultLeaderboardForUI(std::string_view leaderboardId) {
    // The id is not checked against the catalogue here; ShowLeaderboardUI looks it up when the
    // view opens.
    _defaultLeaderboard = std::string(leaderboardId);
    Debug_("GameServices: default leaderboard {0}", leaderboardId);
}

// ---- Sign-in ----

void LocalGameServicesClient::SignIn(SignInInteractivity mode, SignInHandler onResult) {
    Debug_("GameServices: sign-in ({0})", mode);
    // A sign-in stays in progress while its prompt is on screen. A second request gets its own
    // answer here, without touching _pendingSignIn, which still belongs to the first.
    if (_signingIn) {
        Answer_(ServicesOperation::SignIn, std::move(onResult), SignInStatus::AlreadyInProgress);
        return;
    }
    // This comes before the check for a signed-in player, so the injected fault also answers
    // someone who is already signed in.
    if (_options.faults.signIn) {
        Debug_("GameServices: sign-in fails by the injected fault ({0})", *_options.faults.signIn);
        Answer_(ServicesOperation::SignIn, std::move(onResult), *_options.faults.signIn);
        return;
    }
    if (_player) {
        Answer_(ServicesOperation::SignIn, std::move(onResult), SignInStatus::Success);
        return;
    }
    // From here on every path has to end in FinishSignIn_, which alone clears the flag; a path
    // that left without it would make all later sign-ins answer AlreadyInProgress.
    _signingIn = true;
    _pendingSignIn = std::move(onResult);
    // The platform takes its time to answer, as it would over the network, then knows the device,
    // asks the player, or cannot ask.
    _results.Post(
        [this, mode] {
            // The profile is read before the device's state, because both the silent sign-in and
            // the prompt need an account to work with.
            const std::optional<PlayerProfile> profile = _store.Profile(_options.defaultDisplayName);
            if (!profile) {
                Log::Warning("GameServices: the platform's account cannot be read: {0}", _store.LastError());
                FinishSignIn_(SignInStatus::InternalError);
                return;
            }
            const DeviceState device = _store.Device(_options.deviceId);
            if (device.SignedIn) {
                _player = profile;
                FinishSignIn_(SignInStatus::Success);
                return;
            }
            // With CanPromptOnce, a device whose prompt was dismissed is refused here, while
            // CanPromptAlways still asks. NoPrompt matches neither case and is refused as well.
            const bool mayPrompt = mode == SignInInteractivity::CanPromptAlways ||
                                   (mode == SignInInteractivity::CanPromptOnce && !device.PromptDismissed);
            if (!mayPrompt || !_presenter) {
                Debug_("GameServices: the sign-in needs the prompt, which {0}",
                       _presenter ? "the player dismissed on this device" : "cannot show here");
                FinishSignIn_(SignInStatus::UiSignInRequired);
                return;
            }
            // One account per services folder: there is no other account to join with a code.
            _presenter->ShowSignInPrompt(
                *profile, /*offerCode=*/false, [this, profile = *profile](PromptAnswer answer) {
                    const bool signIn = answer == PromptAnswer::SignIn;
                    // The state is read afresh when the player answers, as the prompt may have
                    // been open for a while. Signing in also clears PromptDismissed, so after a
                    // later sign-out CanPromptOnce may ask again.
                    DeviceState state = _store.Device(_options.deviceId);
                    state.SignedIn = signIn;
                    state.PromptDismissed = !signIn;
                    // A failed write does not undo the answer: the player is still signed in for
                    // this run, but the choice may not be remembered for the next one.
                    if (!_store.SetDevice(_options.deviceId, state))
                        Log::Warning("GameServices: the device's sign-in state cannot be kept: {0}",
                                     _store.LastError());
                    // IsSignedIn turns true here, one delivery before the game's handler hears of
                    // it.
                    if (signIn) _player = profile;
                    // The answer reaches the game at the next delivery, not inside the click.
                    _results.Post(
                        [this, signIn] { FinishSignIn_(signIn ? SignInStatus::Success : SignInStatus::Canceled); });
                });
        },
        _options.faults.LatencyOf(ServicesOperation::SignIn));
}

// The flag is cleared and the handler moved out before it is called, so a handler may itself start
// a new SignIn. Were the members reset after the call instead, they would wipe that new request's
// handler and flag.
void LocalGameServicesClient::FinishSignIn_(SignInStatus status) {
    _signingIn = false;
    Debug_("GameServices: sign-in result {0}", status);
    SignInHandler handler = std::move(_pendingSignIn);
    _pendingSignIn = nullptr;
    if (handler) handler(status);
}

void LocalGameServicesClient::SignOut() {
    Debug_("GameServices: sign-out");
    if (!_player) return;
    // Only SignedIn changes; the rest of the device's stored state is written back as it was read.
    DeviceState state = _store.Device(_options.deviceId);
    state.SignedIn = false;
    if (!_store.SetDevice(_options.deviceId, state))
        Log::Warning("GameServices: the device's sign-in state cannot be kept: {0}", _store.LastError());
    _player.reset();
    // Opens belong to the player who made them. Metadata kept from before the sign-out is refused
    // by reads and commits after the next sign-in, until the game is opened again.
    _openStrategies.clear();
}

void LocalGameServicesClient::SignOutEverywhere(ReportHandler onResult) {
    Debug_("GameServices: sign-out on every device is not offered by the local platform");
    _results.Post([onResult = std::move(onResult)] {
        if (onResult) onResult(false);
    });
}

// ---- The views ----

void LocalGameServicesClient::ShowAchievementsUI() {
    Debug_("GameServices: achievements view");
    if (!_player || !_presenter) return;
    const std::vector<AchievementProgress> progress = _store.Achievements(_player->PlayerId);
    std::vector<AchievementRow> rows;
    for (const AchievementDefinition& a : _catalogue.Achievements) {
        // The rows follow the catalogue's order. Each starts with empty progress, which stays when
        // the store has no entry for that achievement, so untouched achievements are listed too.
        AchievementRow row{a, {a.Id, false, 0, 0}};
        for (const AchievementProgress& p : progress)
            if (p.AchievementId == a.Id) row.Progress = p;
        rows.push_back(std::move(row));
    }
    _presenter->ShowAchievements(std::move(rows));
}

void LocalGameServicesClient::ShowLeaderboardUI() {
    Debug_("GameServices: leaderboard view");
    if (!_player || !_presenter) return;
    const LeaderboardDefinition* board = _catalogue.FindLeaderboard(_defaultLeaderboard);
    // An unset or unknown default falls back to the catalogue's first leaderboard; with no
    // leaderboard at all, no view opens.
    if (!board && !_catalogue.Leaderboards.empty()) board = &_catalogue.Leaderboards.front();
    if (!board) return;
    const std::int64_t now = Now_();
    LeaderboardPage page;
    page.LeaderboardName = board->Name;
    page.PlayerId = _player->PlayerId;
    // The three arrays run in step: index 0 is all time (since 0), 1 this week and 2 today. Their
    // order must stay the same, or a span's scores land in another span's list. Both starts come
    // from the same now, so they cannot straddle midnight.
    const std::int64_t since[] = {0, _options.spanStart(now, true), _options.spanStart(now, false)};
    std::vector<LeaderboardEntry>* tops[] = {&page.AllTime, &page.ThisWeek, &page.Today};
    std::vector<LeaderboardEntry>* arounds[] = {&page.AllTimeAround, &page.ThisWeekAround, &page.TodayAround};
    for (int i = 0; i < 3; ++i) {
        *tops[i] = _store.TopScores(board->Id, since[i], kLeaderboardRows);
        const bool inTop = std::any_of(tops[i]->begin(), tops[i]->end(),
                                       [&](const LeaderboardEntry& e) { return e.PlayerId == page.PlayerId; });
        // The player's own row with its neighbours, when the top rows do not reach it.
        if (!inTop) *arounds[i] = _store.ScoresAround(board->Id, page.PlayerId, since[i], kAroundRows).Rows;
    }
    page.Notices = RunNotices(_store.PlayerRuns(page.PlayerId, board->Id, kOwnRunsChecked));
    // The view calls this later, while it is open, so _player is checked again: after a sign-out
    // the run is reported as no longer there. It captures this, so the client must outlive the
    // view's use of it. done is called once on each path, before the function returns.
    page.FetchRun = [this](const std::string& runId, LeaderboardPage::RunFetched done) {
        bool failed = false;
        auto run = _player ? _store.ReadRun(runId, _player->PlayerId, &failed) : std::nullopt;
        // A run stored without data has nothing to show, so it is treated like a missing one.
        if (run && !run->Data.empty()) return done(std::move(run->Data), {});
        if (failed) Log::Warning("GameServices: the run {0} cannot be read: {1}", runId, _store.LastError());
        done(std::nullopt, failed ? "the run cannot be read now" : "the run is no longer there");
    };
    _presenter->ShowLeaderboard(std::move(page));
}

// ---- Scores and achievements ----

void LocalGameServicesClient::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                          std::vector<std::uint8_t> run, ReportHandler onResult) {
    // Stays false on each refusal below. The handler learns only that the report failed; the
    // reason goes to the log.
    bool ok = false;
    if (!_player) {
        Debug_("GameServices: score {0} not reported, not signed in", score);
    } else if (_options.faults.scoreFails) {
        Debug_("GameServices: score {0} refused by the injected fault", score);
    } else if (!_catalogue.FindLeaderboard(leaderboardId)) {
        Log::Warning("GameServices: no leaderboard {0}; score {1} not reported", leaderboardId, score);
    } else {
        // The score is stored now, with the time of the request; the latency below holds back only
        // the answer.
        ok = _store.ReportScore(leaderboardId, _player->PlayerId, score, Now_(), run);
        if (!ok) Log::Warning("GameServices: score {0} not reported: {1}", score, _store.LastError());
        Debug_("GameServices: score {0} reported to {1}", score, leaderboardId);
    }
    _results.Post(
        [ok, onResult = std::move(onResult)] {
            if (onResult) onResult(ok);
        },
        _options.faults.LatencyOf(ServicesOperation::Score));
}

void LocalGameServicesClient::ReportProgress(std::string_view achievementId, double percent, ReportHandler onResult) {
    const AchievementDefinition* achievement = _catalogue.FindAchievement(achievementId);
    bool ok = false;
    if (!_player) {
        Debug_("GameServices: progress of {0} not reported, not signed in", achievementId);
    } else if (_options.faults.achievementFails) {
        Debug_("GameServices: progress of {0} refused by the injected fault", achievementId);
    } else if (!achievement) {
        Log::Warning("GameServices: no achievement {0}", achievementId);
    } else if (percent < 100.0) {
        // Only a full report unlocks; steps go through IncrementAchievement.
        ok = true;
    } else {
        bool failed = false;
        // Two results come back: failed says the store could not do it, while unlocked says this
        // call unlocked the achievement. A call with neither still answers true but shows no
        // toast.
        const bool unlocked = _store.Unlock(_player->PlayerId, achievementId, Now_(), &failed);
        ok = !failed;
        if (failed) Log::Warning("GameServices: {0} not unlocked: {1}", achievementId, _store.LastError());
        if (unlocked) {
            Debug_("GameServices: achievement {0} unlocked", achievement->Name);
            if (_presenter) _presenter->ShowUnlocked(*achievement);
        }
    }
    _results.Post(
        [ok, onResult = std::move(onResult)] {
            if (onResult) onResult(ok);
        },
        _options.faults.LatencyOf(ServicesOperation::Achievement));
}

void LocalGameServicesClient::IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                                                   ReportHandler onResult) {
    const AchievementDefinition* achievement = _catalogue.FindAchievement(achievementId);
    bool ok = false;
    // Signed out, refused by the fault or given an unknown id, the call adds no steps and answers
    // false.
    if (_player && !_options.faults.achievementFails && achievement) {
        bool failed = false;
        // The catalogue's TotalSteps goes along with the steps, and the store reports whether this
        // addition unlocked the achievement; the toast is shown only then.
        const bool unlocked =
            _store.AddSteps(_player->PlayerId, achievementId, steps, achievement->TotalSteps, Now_(), &failed);
        ok = !failed;
        if (failed) Log::Warning("GameServices: steps of {0} not kept: {1}", achievementId, _store.LastError());
        if (unlocked && _presenter) _presenter->ShowUnlocked(*achievement);
    } else if (_player && !achievement) {
        Log::Warning("GameServices: no achievement {0}", achievementId);
    }
    _results.Post(
        [ok, onResult = std::move(onResult)] {
            if (onResult) onResult(ok);
        },
        _options.faults.LatencyOf(ServicesOperation::Achievement));
}

// ---- Saved games ----

SavedGameMetadata LocalGameServicesClient::Metadata_(const SavedGameVersion& version, bool open) const {
    SavedGameMetadata m;
    m.Filename = version.Name;
    m.Description = version.Description;
    m.TotalTimePlayedMs = version.PlayedMs;
    // Only the cover's size is passed on, not its image.
    m.CoverImageLength = static_cast<std::int64_t>(version.Cover.size());
    m.IsOpen = open;
    // CommitUpdate hands this number back to the store as the base version, which is how a commit
    // made elsewhere in the meantime is noticed.
    m.Version = version.Version;
    m.LastModifiedMs = version.ModifiedMs;
    return m;
}

void LocalGameServicesClient::OpenWithAutomaticConflictResolution(std::string_view filename, DataSource source,
                                                                  ConflictResolutionStrategy strategy,
                                                                  OpenHandler onResult) {
    Debug_("GameServices: open {0} ({1}, {2})", filename, source, strategy);
    SavedGameMetadata game;
    game.Filename = std::string(filename);
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    // The first check that fails decides the status, so a signed-out player gets
    // AuthenticationError even with an empty filename or an injected fault.
    if (!_player) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!_savedGamesEnabled || filename.empty()) {
        status = SavedGameRequestStatus::BadInputError;
    } else if (_options.faults.open) {
        status = *_options.faults.open;
    } else {
        // The cache and the network are the same store here: both read its current version.
        bool failed = false;
        const std::optional<SavedGameVersion> current = _store.CurrentSavedGame(_player->PlayerId, filename, &failed);
        if (failed) {
            Log::Warning("GameServices: saved game {0} cannot be read: {1}", filename, _store.LastError());
            status = SavedGameRequestStatus::InternalError;
        } else {
            // A game that was never saved is no error: the open succeeds with just the filename
            // filled in and IsOpen set, and the first commit can follow.
            if (current) game = Metadata_(*current, true);
            game.IsOpen = true;
            // Kept by filename, so opening the same game again replaces the strategy for its next
            // commit. A failed open leaves an earlier entry in place.
            _openStrategies[game.Filename] = strategy;
        }
    }
    if (status != SavedGameRequestStatus::Success) Debug_("GameServices: open {0} fails ({1})", filename, status);
    Answer_(ServicesOperation::Open, std::move(onResult), status, game);
}

void LocalGameServicesClient::ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) {
    Debug_("GameServices: read {0}", game.Filename);
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    std::vector<std::uint8_t> data;
    if (!_player) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!game.IsOpen || !_openStrategies.contains(game.Filename)) {
        status = SavedGameRequestStatus::BadInputError;
    } else if (_options.faults.read) {
        status = *_options.faults.read;
    } else if (_options.faults.readCorrupt) {
        // The status stays Success with the corrupt bytes, so the fault reaches the game's own
        // decoding rather than its error handling.
        data = CorruptBytes();
    } else if (!_options.faults.readEmpty) {
        bool failed = false;
        const std::optional<SavedGameVersion> current =
            _store.CurrentSavedGame(_player->PlayerId, game.Filename, &failed);
        if (failed) {
            Log::Warning("GameServices: saved game {0} cannot be read: {1}", game.Filename, _store.LastError());
            status = SavedGameRequestStatus::InternalError;
        } else if (current) {
            data = current->Data;
        }
    }
    if (status != SavedGameRequestStatus::Success) Debug_("GameServices: read {0} fails ({1})", game.Filename, status);
    Answer_(ServicesOperation::Read, std::move(onResult), status, std::move(data));
}

void LocalGameServicesClient::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                           std::vector<std::uint8_t> data, CommitHandler onResult) {
    Debug_("GameServices: commit {0}, {1} bytes", game.Filename, data.size());
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    SavedGameMetadata result = game;
    // Set before the checks, so the metadata handed back is closed on failure too. Using it for
    // another commit answers BadInputError; the game must be opened again first.
    result.IsOpen = false;
    const auto strategy = _openStrategies.find(game.Filename);
    if (!_player) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!game.IsOpen || strategy == _openStrategies.end()) {
        status = SavedGameRequestStatus::BadInputError;
    } else if (_options.faults.commit) {
        status = *_options.faults.commit;
    } else {
        SavedGameCommit commit;
        commit.Name = game.Filename;
        commit.BaseVersion = game.Version;
        // The bytes are moved only once the commit is going ahead; their count was logged above,
        // while data still held them.
        commit.Data = std::move(data);
        commit.Cover = update.PngCoverImage();
        commit.Description = update.Description();
        commit.PlayedMs = update.PlayedTimeMs();
        commit.ModifiedMs = Now_();
        commit.Strategy = strategy->second;
        const std::optional<SavedGameCommitResult> done = _store.Commit(_player->PlayerId, commit);
        if (!done) {
            Log::Warning("GameServices: saved game {0} not committed: {1}", game.Filename, _store.LastError());
            status = SavedGameRequestStatus::InternalError;
        } else {
            // A settled conflict still answers Success. The metadata then describes the version
            // the strategy made current, which may not be the one just sent.
            if (done->Conflict)
                Log::Info(
                    "GameServices: saved game {0} was committed elsewhere since version {1} was opened; by {2}, "
                    "version {3} is current and the other is kept as the previous version",
                    game.Filename, game.Version, strategy->second, done->Current.Version);
            result = Metadata_(done->Current, false);
        }
    }
    if (status != SavedGameRequestStatus::Success)
        Debug_("GameServices: commit {0} fails ({1})", game.Filename, status);
    Answer_(ServicesOperation::Commit, std::move(onResult), status, result);
}

}  // namespace zo

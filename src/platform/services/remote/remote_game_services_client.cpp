/*
 * Turns sign-in, score, achievement, leaderboard and saved-game calls into requests to a services
 * server and hands the answers to the game's handlers. Requests leave through Send_, which
 * attaches the device's token and has Pump_ poll the transport from the queue; calls refused
 * before any request are mostly answered through Answer_. SignIn obtains a device session, reads
 * the device's state, then signs in directly or asks the player through the presenter, and ends in
 * FinishSignIn_. The token belongs to the device and outlives a sign-out, while _player marks a
 * signed-in account and gates the other calls. A saved game must be opened before it is read or
 * committed, since _open keeps what those steps need.
 */
#include "platform/services/remote/remote_game_services_client.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/remote/services_json.h"

namespace zo {

namespace sj = services_json;

namespace {

// Uses the wall clock, not a steady one, because the value is stored with a saved game as its
// modification time and must mean something after this process ends. It can jump when the system's
// clock is set.
std::int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Status 0 is the transport's own failure, with no HTTP answer at all. Server errors from 500 up
// count the same, so callers tell the player that the services are unreachable in both cases.
bool NoAnswer(const ServicesResponse& r) { return r.status == 0 || r.status >= 500; }

// Meant for answers that already failed. Other refusals, such as 404 or 429, end as InternalError,
// because SignInStatus is given no finer value here.
SignInStatus SignInFailure(const ServicesResponse& r) {
    if (NoAnswer(r)) return SignInStatus::NetworkError;
    if (r.status == 401) return SignInStatus::NotAuthenticated;
    return SignInStatus::InternalError;
}

// The order matters: outages and 401 are taken out first, then a successful status whose body did
// not parse. What remains is a refusal of the request itself, so a 409, for example, becomes
// BadInputError.
SavedGameRequestStatus SavedGameFailure(const ServicesResponse& r) {
    if (NoAnswer(r)) return SavedGameRequestStatus::TimeoutError;
    if (r.status == 401) return SavedGameRequestStatus::AuthenticationError;
    if (r.Ok()) return SavedGameRequestStatus::InternalError;  // an answer of the wrong shape
    return SavedGameRequestStatus::BadInputError;
}

// Rounds up, so the player is never told to come back too early, and never says zero: 60 seconds
// give 119 / 60 = 1 minute, 61 give 120 / 60 = 2 minutes, and 0 gives 0, raised to 1.
std::string Minutes(std::int64_t seconds) {
    const std::int64_t minutes = std::max<std::int64_t>(1, (seconds + 59) / 60);
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

/// What the code entry says when a code does not join.
std::string CodeFailure(const ServicesResponse& r) {
    if (r.status == 404) return "That code is not right, was used already, or has expired.";
    // Without a usable retry time from the server the text assumes 600 seconds, which Minutes
    // turns into "10 minutes".
    if (r.status == 429)
        return "Too many tries. Try again in " + Minutes(r.retryAfterSeconds > 0 ? r.retryAfterSeconds : 600) + ".";
    if (NoAnswer(r)) return "Cannot reach the game services. Check the connection and try again.";
    return "That code cannot be used here.";
}

// The order is a contract with ShowLeaderboardUI: index 0 fills AllTime, 1 ThisWeek and 2 Today.
// Reordering it alone would put rows under the wrong heading.
constexpr std::string_view kSpans[] = {"all", "week", "day"};

}  // namespace

// _session is built from _options.sessionFile, not from the parameter, which has been moved from
// by then. Members initialise in declaration order, so the class must declare _options before
// _session.
RemoteGameServicesClient::RemoteGameServicesClient(PlatformQueue& queue, std::unique_ptr<ServicesTransport> transport,
                                                   ServicesCatalogue catalogue,
                                                   std::unique_ptr<LocalServicesPresenter> presenter,
                                                   RemoteServicesOptions options)
    : _results(queue),
      _transport(std::move(transport)),
      _catalogue(std::move(catalogue)),
      _presenter(std::move(presenter)),
      _options(std::move(options)),
      _session(_options.sessionFile) {
    std::string error;
    // No stored token is not an error: _token stays empty, and the next sign-in makes WithSession_
    // ask the server for a new session. An unreadable one ends the same way, with a warning.
    if (auto token = _session.Read(&error)) _token = std::move(*token);
    if (!error.empty()) Log::Warning("GameServices: {0}; this device signs in anew", error);
}

RemoteGameServicesClient::~RemoteGameServicesClient() = default;

template <class... A>
void RemoteGameServicesClient::Debug_(std::string_view pattern, const A&... args) const {
    if (_debug) Log::Info(pattern, args...);
}

// Delivers a result that is known at once through the queue, so the game's handler does not run
// inside the call that caused it. The arguments are copied into the posted task, so they may be
// locals of the caller, and an empty handler is accepted.
template <class H, class... A>
void RemoteGameServicesClient::Answer_(H handler, A... args) {
    _results.Post([handler = std::move(handler), args...] {
        if (handler) handler(args...);
    });
}

// The token is copied when the request is sent, so replacing _token later does not affect requests
// already on their way. Pump_ must follow each send, or nothing would poll for the answer.
void RemoteGameServicesClient::Send_(std::string method, std::string path, std::string body, Then then,
                                     bool withToken) {
    _transport->Send({std::move(method), std::move(path), std::move(body)}, withToken ? _token : std::string(),
                     [then = std::move(then)](ServicesResponse response) {
                         if (then) then(response);
                     });
    Pump_();
}

// Keeps the transport polled while requests are in flight, one queued task at a time. _pumping
// stops several sends in a row from queueing a poll each, and the chain ends by itself once
// InFlight reaches zero.
void RemoteGameServicesClient::Pump_() {
    if (_pumping) return;
    _pumping = true;
    _results.Post([this] {
        // Cleared before Poll, so a Send_ made while Poll runs can queue the next round. The Pump_
        // two lines below then finds the flag set and returns without queueing a second one.
        _pumping = false;
        _transport->Poll();
        if (_transport->InFlight() > 0) Pump_();
    });
}

// Builds one log line, such as "saved game a cannot be read: the server answered 404 not_found".
// Of the body only the error code is taken, so tokens and link codes in an answer do not reach the
// log this way.
std::string RemoteGameServicesClient::Describe_(std::string_view what, const ServicesResponse& r) {
    if (r.status == 0) return std::string(what) + ": " + r.failure;
    std::string line = std::string(what) + ": the server answered " + std::to_string(r.status);
    if (const std::string code = sj::ErrorCode(r.body); !code.empty()) line += " " + code;
    if (r.retryAfterSeconds > 0) line += " (retry after " + std::to_string(r.retryAfterSeconds) + " s)";
    return line;
}

// Called when a request comes back with 401. Several requests can fail together, so the _player
// check makes the later calls do nothing and the warning appears once. _token is left as it is:
// the next SignIn sends it, gets 401 in CheckDevice_, and replaces it there.
void RemoteGameServicesClient::SessionEnded_() {
    if (!_player) return;
    Log::Warning("GameServices: the server ended this device's session (signed out on every device?): signed out");
    _player.reset();
    _open.clear();
}

void RemoteGameServicesClient::Activate(const GameServicesConfiguration& configuration) {
    _savedGamesEnabled = configuration.enableSavedGames;
    Debug_("GameServices: services server active (saved games {0})",
           configuration.enableSavedGames ? "enabled" : "disabled");
}

// The id is not checked here. If the catalogue does not know it, ShowLeaderboardUI falls back to
// the first leaderboard.
void RemoteGameServicesClient::SetDefaultLeaderboardForUI(std::string_view leaderboardId) {
    _defaultLeaderboard = std::string(leaderboardId);
    Debug_("GameServices: default leaderboard {0}", leaderboardId);
}

// ---- Sign-in ----

void RemoteGameServicesClient::SignIn(SignInInteractivity mode, SignInHandler onResult) {
    Debug_("GameServices: sign-in ({0})", mode);
    // There is one slot for the waiting handler, _pendingSignIn, so a second call during a sign-in
    // must be turned away before it overwrites the first. This includes the whole time the prompt
    // is on screen.
    if (_signingIn) {
        Answer_(std::move(onResult), SignInStatus::AlreadyInProgress);
        return;
    }
    if (_player) {
        Answer_(std::move(onResult), SignInStatus::Success);
        return;
    }
    _signingIn = true;
    _signInMode = mode;
    _pendingSignIn = std::move(onResult);
    // With a stored token this continues inside the SignIn call; otherwise it continues when the
    // server has answered. The members above must therefore be set before it.
    WithSession_([this](bool ok, SignInStatus failure) {
        if (ok)
            CheckDevice_(false);
        else
            FinishSignIn_(failure);
    });
}

// Makes sure the device has a token before going on. An existing one is passed as good without
// asking the server, so an ended session is noticed only by the next request, which is why
// CheckDevice_ follows.
void RemoteGameServicesClient::WithSession_(std::function<void(bool ok, SignInStatus failure)> then) {
    if (!_token.empty()) {
        then(true, SignInStatus::Success);
        return;
    }
    Send_(
        "POST", "/v1/devices", "{}",
        [this, then](const ServicesResponse& r) {
            const std::optional<std::string> token = r.Ok() ? sj::Token(r.body) : std::nullopt;
            if (!token) {
                Log::Warning("GameServices: {0}", Describe_("this device cannot get a session", r));
                then(false, r.Ok() ? SignInStatus::InternalError : SignInFailure(r));
                return;
            }
            _token = *token;
            _sessionId = sj::SessionId(r.body);
            std::string error;
            // A token that cannot be stored still serves this run from memory, so the sign-in goes
            // on; only the next start has to get another.
            if (!_session.Write(_token, &error)) Log::Warning("GameServices: {0}; the next start signs in anew", error);
            then(true, SignInStatus::Success);
        },
        /*withToken=*/false);
}

// The second step of a sign-in: reads what the server keeps about this device and picks the way
// on. A device marked signed in gets its account without a prompt; otherwise the mode and an
// earlier dismissal decide whether the player is asked. The renewed flag allows one new session
// per sign-in: a second 401 falls through to the failure below and ends as NotAuthenticated
// instead of looping.
void RemoteGameServicesClient::CheckDevice_(bool renewed) {
    Send_("GET", "/v1/device", "", [this, renewed](const ServicesResponse& r) {
        if (r.status == 401 && !renewed) {
            // The server no longer knows this device's session (expired, or signed out on every
            // device): the device starts again with a new one.
            Debug_("GameServices: the device's session has ended; asking for a new one");
            // The token must be empty before WithSession_ runs, or that would report success with
            // the ended session. The stored copy goes too, so a restart before the new one is
            // written does not read it back.
            _token.clear();
            _sessionId.clear();
            _session.Remove();
            WithSession_([this](bool ok, SignInStatus failure) {
                if (ok)
                    CheckDevice_(true);
                else
                    FinishSignIn_(failure);
            });
            return;
        }
        const std::optional<DeviceState> device = r.Ok() ? sj::Device(r.body) : std::nullopt;
        if (!device) {
            Log::Warning("GameServices: {0}", Describe_("the device's state cannot be read", r));
            FinishSignIn_(r.Ok() ? SignInStatus::InternalError : SignInFailure(r));
            return;
        }
        if (std::string id = sj::SessionId(r.body); !id.empty()) _sessionId = std::move(id);
        if (device->SignedIn) {
            Send_("POST", "/v1/profile", nlohmann::json{{"defaultName", _options.defaultDisplayName}}.dump(),
                  [this](const ServicesResponse& p) {
                      const std::optional<PlayerProfile> profile = p.Ok() ? sj::Profile(p.body) : std::nullopt;
                      if (!profile) {
                          Log::Warning("GameServices: {0}", Describe_("the account cannot be read", p));
                          FinishSignIn_(p.Ok() ? SignInStatus::InternalError : SignInFailure(p));
                          return;
                      }
                      _player = profile;
                      FinishSignIn_(SignInStatus::Success);
                  });
            return;
        }
        // CanPromptAlways ignores an earlier dismissal, CanPromptOnce respects it, and with
        // another mode the player is never asked and the game gets UiSignInRequired.
        const bool mayPrompt = _signInMode == SignInInteractivity::CanPromptAlways ||
                               (_signInMode == SignInInteractivity::CanPromptOnce && !device->PromptDismissed);
        // This check also covers AskPlayer_ and EnterCode_, which use _presenter without testing
        // it and are reached only from here on.
        if (!mayPrompt || !_presenter) {
            Debug_("GameServices: the sign-in needs the prompt, which {0}",
                   _presenter ? "the player dismissed on this device" : "cannot show here");
            FinishSignIn_(SignInStatus::UiSignInRequired);
            return;
        }
        // The prompt names the account this device signs in to: the one it was bound to, or a new
        // one with the system's user name.
        Send_("GET", "/v1/profile", "", [this](const ServicesResponse& p) {
            std::optional<PlayerProfile> profile = p.Ok() ? sj::Profile(p.body) : std::nullopt;
            if (!profile && p.status != 404) {
                Log::Warning("GameServices: {0}", Describe_("the account cannot be read", p));
                FinishSignIn_(p.Ok() ? SignInStatus::InternalError : SignInFailure(p));
                return;
            }
            if (!profile) profile = PlayerProfile{"", _options.defaultDisplayName, 0};
            AskPlayer_(*profile);
        });
    });
}

// Shows the prompt and acts on the answer, while the sign-in stays pending. The profile is taken
// by value and captured, because the code entry may come back here and must show the same account
// again.
void RemoteGameServicesClient::AskPlayer_(PlayerProfile shown) {
    _presenter->ShowSignInPrompt(shown, /*offerCode=*/true, [this, shown](PromptAnswer answer) {
        switch (answer) {
            case PromptAnswer::SignIn:
                // The account is requested only after the player agrees; until then the sign-in
                // has just read state with GET. A failure here ends the sign-in and does not
                // return to the prompt.
                Send_("POST", "/v1/profile", nlohmann::json{{"defaultName", _options.defaultDisplayName}}.dump(),
                      [this](const ServicesResponse& p) {
                          const std::optional<PlayerProfile> profile = p.Ok() ? sj::Profile(p.body) : std::nullopt;
                          if (!profile) {
                              Log::Warning("GameServices: {0}", Describe_("the account cannot be made", p));
                              FinishSignIn_(p.Ok() ? SignInStatus::InternalError : SignInFailure(p));
                              return;
                          }
                          SignedIn_(*profile);
                      });
                return;
            case PromptAnswer::NotNow:
                // Stores the dismissal on the server, so a later sign-in with CanPromptOnce gets
                // UiSignInRequired without a prompt. SignedIn_ and SignOut both reset it.
                SetDevice_({.PromptDismissed = true, .SignedIn = false});
                // The answer reaches the game at the next delivery, not inside the click.
                Answer_(std::function<void()>([this] { FinishSignIn_(SignInStatus::Canceled); }));
                return;
            case PromptAnswer::HaveCode:
                EnterCode_(shown);
                return;
        }
    });
}

// Lets the player join an existing account with a code. A refused code does not end the sign-in:
// the entry gets the reason and may send another, and going back returns to the prompt. Only a
// redeemed code reaches SignedIn_.
void RemoteGameServicesClient::EnterCode_(PlayerProfile shown) {
    _presenter->ShowCodeEntry(
        [this](std::string code) {
            Send_("POST", "/v1/link-codes/redeem", nlohmann::json{{"code", code}}.dump(),
                  [this](const ServicesResponse& r) {
                      const std::optional<PlayerProfile> profile = r.Ok() ? sj::Profile(r.body) : std::nullopt;
                      if (!profile) {
                          // The code itself is a secret of the account: never in the log.
                          Log::Warning("GameServices: {0}", Describe_("a link code did not join this device", r));
                          _presenter->FinishCodeEntry(CodeFailure(r));
                          return;
                      }
                      // The empty text marks success; any other text is the failure to show.
                      _presenter->FinishCodeEntry("");
                      Debug_("GameServices: this device joined the account of {0}", profile->DisplayName);
                      SignedIn_(*profile);
                  });
        },
        // Back to the prompt, which still waits for an answer.
        [this, shown] { AskPlayer_(shown); });
}

// Common end of the two ways through the prompt. _player is set before the handler runs, so the
// game can report scores or open saved games from inside it. The device state is sent without
// waiting: if that fails, the player is still signed in now, but a later start may prompt again.
void RemoteGameServicesClient::SignedIn_(PlayerProfile profile) {
    _player = std::move(profile);
    SetDevice_({.PromptDismissed = false, .SignedIn = true});
    FinishSignIn_(SignInStatus::Success);
}

// Sends both flags together, so callers must give the full state and not just the one they change.
// A failure is only logged, since no caller waits for the result.
void RemoteGameServicesClient::SetDevice_(DeviceState state) {
    Send_("PUT", "/v1/device", sj::DeviceBody(state), [](const ServicesResponse& r) {
        if (!r.Ok()) Log::Warning("GameServices: {0}", Describe_("the device's sign-in state cannot be kept", r));
    });
}

// Every path of a started sign-in must end here, or _signingIn would stay set and all later calls
// would get AlreadyInProgress. The flag is cleared and the handler moved out before it is called,
// so it may start a new sign-in itself. The explicit nullptr is needed because a moved-from
// std::function is not guaranteed to be empty.
void RemoteGameServicesClient::FinishSignIn_(SignInStatus status) {
    _signingIn = false;
    Debug_("GameServices: sign-in result {0}", status);
    SignInHandler handler = std::move(_pendingSignIn);
    _pendingSignIn = nullptr;
    if (handler) handler(status);
}

// Signs out the account but keeps the device's token, so the next sign-in needs no new session.
// Clearing PromptDismissed lets CanPromptOnce ask again. Open saved games are dropped, so metadata
// from before must be opened anew.
void RemoteGameServicesClient::SignOut() {
    Debug_("GameServices: sign-out");
    if (!_player) return;
    _player.reset();
    _open.clear();
    SetDevice_({.PromptDismissed = false, .SignedIn = false});
}

// Ends the account's sessions on the server, whose answer must carry a replacement token for this
// device. Local state changes only once that token is there; on other failures than 401 the player
// stays signed in and the handler gets false.
void RemoteGameServicesClient::SignOutEverywhere(ReportHandler onResult) {
    Debug_("GameServices: sign-out on every device");
    if (!_player) {
        Answer_(std::move(onResult), false);
        return;
    }
    Send_("POST", "/v1/sessions/revoke-all", "{}", [this, onResult = std::move(onResult)](const ServicesResponse& r) {
        const std::optional<std::string> token = r.Ok() ? sj::Token(r.body) : std::nullopt;
        if (!token) {
            Log::Warning("GameServices: {0}", Describe_("the sessions cannot be ended", r));
            if (r.status == 401) SessionEnded_();
            if (onResult) onResult(false);
            return;
        }
        // This device keeps a session of its own, signed out but still bound to the account.
        _token = *token;
        _sessionId = sj::SessionId(r.body);
        std::string error;
        if (!_session.Write(_token, &error)) Log::Warning("GameServices: {0}; the next start signs in anew", error);
        _player.reset();
        _open.clear();
        if (onResult) onResult(true);
    });
}

// ---- The views ----

void RemoteGameServicesClient::ShowAchievementsUI() {
    Debug_("GameServices: achievements view");
    if (!_player || !_presenter) return;
    Send_("GET", "/v1/achievements", "", [this](const ServicesResponse& r) {
        const auto progress = r.Ok() ? sj::Achievements(r.body) : std::nullopt;
        if (!progress) {
            Log::Warning("GameServices: {0}", Describe_("the achievements cannot be read", r));
            if (r.status == 401) SessionEnded_();
            return;
        }
        std::vector<AchievementRow> rows;
        // The catalogue decides the rows and their order. An achievement without progress from the
        // server keeps the zero row, and progress for an id that the catalogue lacks is not shown.
        for (const AchievementDefinition& a : _catalogue.Achievements) {
            AchievementRow row{a, {a.Id, false, 0, 0}};
            for (const AchievementProgress& p : *progress)
                if (p.AchievementId == a.Id) row.Progress = p;
            rows.push_back(std::move(row));
        }
        _presenter->ShowAchievements(std::move(rows));
    });
}

void RemoteGameServicesClient::ShowLeaderboardUI() {
    Debug_("GameServices: leaderboard view");
    if (!_player || !_presenter) return;
    const LeaderboardDefinition* board = _catalogue.FindLeaderboard(_defaultLeaderboard);
    // An unset or unknown default falls back to the first leaderboard. With none, or with an id
    // that cannot stand in a request path, the view stays closed.
    if (!board && !_catalogue.Leaderboards.empty()) board = &_catalogue.Leaderboards.front();
    if (!board || !sj::IsId(board->Id)) return;
    // Seven requests, one page: each span's top rows and the rows around the player's own, and the
    // player's own runs. The view opens once all have answered, and only if every top did.
    struct Gathering {
        LeaderboardPage page;
        std::optional<LeaderboardNeighbourhood> around[3];
        // One request for the runs plus two for each of three spans: 1 + 3 * 2 = 7. Each answer
        // handler must call finish exactly once, also on failure, and this number must change with
        // the requests; otherwise the view never opens or opens too early.
        int waiting = 7;
        bool failed = false;
    };
    // Shared by all the answer handlers, which run after this method has returned; the last one to
    // go frees it.
    auto gathering = std::make_shared<Gathering>();
    gathering->page.LeaderboardName = board->Name;
    gathering->page.PlayerId = _player->PlayerId;
    auto finish = [this, gathering] {
        // The count goes down first, even after a failure, so only the last answer can get past
        // this line.
        if (--gathering->waiting > 0 || gathering->failed) return;
        LeaderboardPage& page = gathering->page;
        std::vector<LeaderboardEntry>* tops[] = {&page.AllTime, &page.ThisWeek, &page.Today};
        std::vector<LeaderboardEntry>* arounds[] = {&page.AllTimeAround, &page.ThisWeekAround, &page.TodayAround};
        for (int i = 0; i < 3; ++i) {
            const std::optional<LeaderboardNeighbourhood>& near = gathering->around[i];
            // The server may know no entry of the player in this span; then the view has just the
            // top rows.
            if (!near || !near->Me) continue;
            const auto& top = *tops[i];
            const auto inTop = [&](const LeaderboardEntry& e) {
                return std::any_of(top.begin(), top.end(), [&](const auto& t) { return t.PlayerId == e.PlayerId; });
            };
            // A player already among the top rows needs no second block: with ten top rows and
            // rank 4, the around list stays empty.
            if (inTop(*near->Me)) continue;
            std::vector<LeaderboardEntry> rows = near->Rows;
            if (std::none_of(rows.begin(), rows.end(),
                             [&](const auto& e) { return e.PlayerId == near->Me->PlayerId; })) {
                // Puts the player's own row before the first one with a higher rank, which relies
                // on rows sorted by rank. With ranks 40, 41, 43, 44 and the player at 42, the row
                // goes before 43; at equal rank it goes after the others.
                const auto at =
                    std::find_if(rows.begin(), rows.end(), [&](const auto& e) { return e.Rank > near->Me->Rank; });
                rows.insert(at, *near->Me);
            }
            // Removes rows that the top list already shows. With ten top rows and the player at 12
            // among ranks 9 to 15, ranks 9 and 10 go and 11 to 15 remain.
            std::erase_if(rows, inTop);
            *arounds[i] = std::move(rows);
        }
        // Run data is not loaded with the page; the view asks for one run at a time through this
        // function.
        page.FetchRun = [this](const std::string& runId, LeaderboardPage::RunFetched done) { FetchRun_(runId, done); };
        if (_presenter) _presenter->ShowLeaderboard(std::move(page));
    };
    const std::string base = "/v1/leaderboards/" + board->Id;
    // What became of the player's own last runs: extra, as the rows around the player are.
    Send_("GET", "/v1/me/runs?leaderboard=" + board->Id + "&limit=10", "",
          [gathering, finish](const ServicesResponse& r) {
              if (auto runs = r.Ok() ? sj::Runs(r.body) : std::nullopt) gathering->page.Notices = RunNotices(*runs);
              finish();
          });
    for (int i = 0; i < 3; ++i) {
        std::vector<LeaderboardEntry>* tops[] = {&gathering->page.AllTime, &gathering->page.ThisWeek,
                                                 &gathering->page.Today};
        const std::string span(kSpans[i]);
        Send_("GET", base + "?span=" + span + "&limit=" + std::to_string(_options.leaderboardRows), "",
              [this, gathering, finish, rows = tops[i]](const ServicesResponse& r) {
                  auto top = r.Ok() ? sj::Rows(r.body) : std::nullopt;
                  if (!top) {
                      // Up to three top requests can fail together; only the first is logged.
                      if (!gathering->failed) {
                          Log::Warning("GameServices: {0}", Describe_("the leaderboard cannot be read", r));
                          if (r.status == 401) SessionEnded_();
                      }
                      gathering->failed = true;
                  } else {
                      *rows = std::move(*top);
                  }
                  finish();
              });
        Send_("GET", base + "/around-me?span=" + span + "&radius=" + std::to_string(_options.aroundRows), "",
              [gathering, finish, i](const ServicesResponse& r) {
                  // The player's own rank is extra: without it the view still shows the top rows.
                  if (r.Ok()) gathering->around[i] = sj::AroundMe(r.body);
                  finish();
              });
    }
}

// Calls done once, with either the run's bytes or a text for the player. An id unfit for a path is
// answered at once, without a request. A run that arrives with no data counts as unreadable but is
// not logged.
void RemoteGameServicesClient::FetchRun_(const std::string& runId, const LeaderboardPage::RunFetched& done) {
    if (!sj::IsId(runId)) return done(std::nullopt, "the run is no longer there");
    Send_("GET", "/v1/runs/" + runId, "", [done](const ServicesResponse& r) {
        std::optional<StoredRun> run = r.Ok() ? sj::Run(r.body) : std::nullopt;
        if (run && !run->Data.empty()) return done(std::move(run->Data), {});
        if (!run) Log::Warning("GameServices: {0}", Describe_("the run cannot be read", r));
        done(std::nullopt, NoAnswer(r)       ? "the game services cannot be reached"
                           : r.status == 404 ? "the run is no longer there"
                                             : "the run cannot be read now");
    });
}

void RemoteGameServicesClient::ShowLinkCodeUI() {
    Debug_("GameServices: link code");
    if (!_player || !_presenter) return;
    Send_("POST", "/v1/link-codes", "{}", [this](const ServicesResponse& r) {
        const std::optional<LinkCode> code = r.Ok() ? sj::Code(r.body) : std::nullopt;
        if (!code) {
            Log::Warning("GameServices: {0}", Describe_("no link code", r));
            if (r.status == 401) SessionEnded_();
            // Unlike the other views, this one also opens on failure, with an empty code and the
            // reason as its text, so the player's request does not go unanswered on screen.
            _presenter->ShowLinkCode({}, NoAnswer(r) ? "Cannot reach the game services. Check the connection and "
                                                       "try again."
                                                     : "No code can be made now. Try again later.");
            return;
        }
        _presenter->ShowLinkCode({code->Code, code->ExpiresMs}, "");
    });
}

// ---- Scores and achievements ----

void RemoteGameServicesClient::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                           std::vector<std::uint8_t> run, ReportHandler onResult) {
    if (!_player) {
        Debug_("GameServices: score {0} not reported, not signed in", score);
        Answer_(std::move(onResult), false);
        return;
    }
    // Both checks are needed: the catalogue says whether the leaderboard exists, and IsId whether
    // the id may be put into the request path as it stands.
    if (!_catalogue.FindLeaderboard(leaderboardId) || !sj::IsId(leaderboardId)) {
        Log::Warning("GameServices: no leaderboard {0}; score {1} not reported", leaderboardId, score);
        Answer_(std::move(onResult), false);
        return;
    }
    if (run.empty()) {
        // The server ranks only what a verifier has replayed.
        Log::Warning("GameServices: score {0} not reported: no run of the game came with it", score);
        Answer_(std::move(onResult), false);
        return;
    }
    // The view may refer to memory that is gone when the answer arrives, so the handler gets its
    // own copy.
    const std::string id(leaderboardId);
    Send_("POST", "/v1/leaderboards/" + id + "/scores", sj::ReportBody(score, run),
          [this, score, id, onResult = std::move(onResult)](const ServicesResponse& r) {
              // It is enough that the answer has the "kept" flag; its value is not looked at. A
              // report answered with kept = false therefore still gives the handler true.
              const bool ok = r.Ok() && sj::Flag(r.body, "kept").has_value();
              if (!ok) {
                  Log::Warning("GameServices: {0}", Describe_("score " + std::to_string(score) + " not reported", r));
                  if (r.status == 401) SessionEnded_();
              } else {
                  Debug_("GameServices: score {0} reported to {1}", score, id);
              }
              if (onResult) onResult(ok);
          });
}

// Turns a percentage into an unlock request or nothing. At 99.9 the handler gets true although
// nothing is sent or stored; at 100 the unlock goes out.
void RemoteGameServicesClient::ReportProgress(std::string_view achievementId, double percent, ReportHandler onResult) {
    const AchievementDefinition* achievement = _catalogue.FindAchievement(achievementId);
    if (!_player || !achievement || !sj::IsId(achievementId)) {
        if (!_player)
            Debug_("GameServices: progress of {0} not reported, not signed in", achievementId);
        else
            Log::Warning("GameServices: no achievement {0}", achievementId);
        Answer_(std::move(onResult), false);
        return;
    }
    if (percent < 100.0) {
        // Only a full report unlocks; steps go through IncrementAchievement.
        Answer_(std::move(onResult), true);
        return;
    }
    Send_("POST", "/v1/achievements/" + achievement->Id + "/unlock", "{}",
          [this, definition = *achievement, onResult = std::move(onResult)](const ServicesResponse& r) {
              const std::optional<bool> unlocked = r.Ok() ? sj::Flag(r.body, "unlocked") : std::nullopt;
              if (!unlocked) {
                  Log::Warning("GameServices: {0}", Describe_(definition.Id + " not unlocked", r));
                  if (r.status == 401) SessionEnded_();
              } else if (*unlocked) {
                  Debug_("GameServices: achievement {0} unlocked", definition.Name);
                  if (_presenter) _presenter->ShowUnlocked(definition);
              }
              if (onResult) onResult(unlocked.has_value());
          });
}

// Adds steps and shows the unlock notice if the server says that this call unlocked the
// achievement. The number is clamped first: -5 is sent as 0 and 2,000,000 as 1,000,000.
void RemoteGameServicesClient::IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                                                    ReportHandler onResult) {
    const AchievementDefinition* achievement = _catalogue.FindAchievement(achievementId);
    if (!_player || !achievement || !sj::IsId(achievementId)) {
        if (_player) Log::Warning("GameServices: no achievement {0}", achievementId);
        Answer_(std::move(onResult), false);
        return;
    }
    // Steps never go down; the server takes at most a million a call.
    const std::int32_t sent = std::clamp(steps, 0, 1'000'000);
    // The total goes along with each call, taken from the catalogue, so the server can judge
    // completion without a list of its own.
    Send_("POST", "/v1/achievements/" + achievement->Id + "/steps",
          nlohmann::json{{"steps", sent}, {"totalSteps", achievement->TotalSteps}}.dump(),
          [this, definition = *achievement, onResult = std::move(onResult)](const ServicesResponse& r) {
              const std::optional<bool> unlocked = r.Ok() ? sj::Flag(r.body, "unlocked") : std::nullopt;
              if (!unlocked) {
                  Log::Warning("GameServices: {0}", Describe_("steps of " + definition.Id + " not kept", r));
                  if (r.status == 401) SessionEnded_();
              } else if (*unlocked && _presenter) {
                  _presenter->ShowUnlocked(definition);
              }
              if (onResult) onResult(unlocked.has_value());
          });
}

// ---- Saved games ----

namespace {

// Carries the cover's size but not its bytes. The caller sets the open flag: true after an open,
// false after a commit.
SavedGameMetadata MetadataOf(const SavedGameVersion& version, bool open) {
    SavedGameMetadata m;
    m.Filename = version.Name;
    m.Description = version.Description;
    m.TotalTimePlayedMs = version.PlayedMs;
    m.CoverImageLength = static_cast<std::int64_t>(version.Cover.size());
    m.IsOpen = open;
    m.Version = version.Version;
    m.LastModifiedMs = version.ModifiedMs;
    return m;
}

}  // namespace

// Fetches the current version and remembers it in _open together with the strategy and source,
// which ReadBinaryData and CommitUpdate use later. Without a player the result is
// AuthenticationError; disabled saved games or an unfit name give BadInputError, without a request
// in either case.
void RemoteGameServicesClient::OpenWithAutomaticConflictResolution(std::string_view filename, DataSource source,
                                                                   ConflictResolutionStrategy strategy,
                                                                   OpenHandler onResult) {
    Debug_("GameServices: open {0} ({1}, {2})", filename, source, strategy);
    SavedGameMetadata game;
    game.Filename = std::string(filename);
    if (!_player || !_savedGamesEnabled || !sj::IsSavedGameName(filename)) {
        const auto status =
            !_player ? SavedGameRequestStatus::AuthenticationError : SavedGameRequestStatus::BadInputError;
        Debug_("GameServices: open {0} fails ({1})", filename, status);
        Answer_(std::move(onResult), status, game);
        return;
    }
    Send_("GET", "/v1/saved-games/" + game.Filename, "",
          [this, game, source, strategy, onResult = std::move(onResult)](const ServicesResponse& r) mutable {
              std::optional<SavedGameVersion> current;
              // Only a 404 that carries the code "not_found" means that the game was never
              // committed. Another 404 is a failure; taking it for a new game would show the
              // player an empty save.
              const bool none = r.status == 404 && sj::ErrorCode(r.body) == "not_found";
              if (r.Ok()) current = sj::Version(r.body);
              if (!current && !none) {
                  Log::Warning("GameServices: {0}", Describe_("saved game " + game.Filename + " cannot be read", r));
                  if (r.status == 401) SessionEnded_();
                  if (onResult) onResult(SavedGameFailure(r), game);
                  return;
              }
              // A saved game never committed opens as a new, empty one (version 0).
              OpenGame open{strategy, source, {}};
              if (current) {
                  game = MetadataOf(*current, true);
                  open.data = std::move(current->Data);
              }
              // Needed for the new game, whose metadata has had only its name set so far.
              game.IsOpen = true;
              // Opening a name again replaces the earlier entry, with its strategy, source and
              // data.
              _open[game.Filename] = std::move(open);
              if (onResult) onResult(SavedGameRequestStatus::Success, game);
          });
}

void RemoteGameServicesClient::ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) {
    Debug_("GameServices: read {0}", game.Filename);
    const auto open = _open.find(game.Filename);
    // The metadata is the caller's copy and may be out of date, so its flag alone is not enough:
    // after a sign-out it still says open, but _open no longer has the entry.
    if (!_player || !game.IsOpen || open == _open.end()) {
        const auto status =
            !_player ? SavedGameRequestStatus::AuthenticationError : SavedGameRequestStatus::BadInputError;
        Debug_("GameServices: read {0} fails ({1})", game.Filename, status);
        Answer_(std::move(onResult), status, std::vector<std::uint8_t>());
        return;
    }
    // This source is served from the bytes fetched at the open, copied so that the game can be
    // read again. Other sources ask the server now and may get a version newer than the one
    // opened.
    if (open->second.source == DataSource::ReadCacheOrNetwork) {
        Answer_(std::move(onResult), SavedGameRequestStatus::Success, open->second.data);
        return;
    }
    Send_("GET", "/v1/saved-games/" + game.Filename, "",
          [this, name = game.Filename, onResult = std::move(onResult)](const ServicesResponse& r) {
              std::optional<SavedGameVersion> current = r.Ok() ? sj::Version(r.body) : std::nullopt;
              if (current) {
                  if (onResult) onResult(SavedGameRequestStatus::Success, current->Data);
              } else if (r.status == 404 && sj::ErrorCode(r.body) == "not_found") {
                  // Never committed, so the read succeeds with no bytes, matching the empty game
                  // that the open reported.
                  if (onResult) onResult(SavedGameRequestStatus::Success, {});
              } else {
                  Log::Warning("GameServices: {0}", Describe_("saved game " + name + " cannot be read", r));
                  if (r.status == 401) SessionEnded_();
                  if (onResult) onResult(SavedGameFailure(r), {});
              }
          });
}

// Sends the new data with the version it was based on and the strategy chosen at the open. The
// metadata handed back has IsOpen false, also on failure, so using it for another read or commit
// gives BadInputError until the game is opened again.
void RemoteGameServicesClient::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                            std::vector<std::uint8_t> data, CommitHandler onResult) {
    Debug_("GameServices: commit {0}, {1} bytes", game.Filename, data.size());
    SavedGameMetadata closed = game;
    closed.IsOpen = false;
    const auto open = _open.find(game.Filename);
    if (!_player || !game.IsOpen || open == _open.end()) {
        const auto status =
            !_player ? SavedGameRequestStatus::AuthenticationError : SavedGameRequestStatus::BadInputError;
        Debug_("GameServices: commit {0} fails ({1})", game.Filename, status);
        Answer_(std::move(onResult), status, closed);
        return;
    }
    SavedGameCommit commit;
    commit.Name = game.Filename;
    // Lets the server see a commit made in between: if this game was opened at version 3 and
    // another device has committed since, the base of 3 no longer matches the current version.
    commit.BaseVersion = game.Version;
    commit.Data = std::move(data);
    commit.Cover = update.PngCoverImage();
    commit.Description = update.Description();
    commit.PlayedMs = update.PlayedTimeMs();
    commit.ModifiedMs = SystemNowMs();
    commit.Strategy = open->second.strategy;
    Send_("POST", "/v1/saved-games/" + game.Filename + "/commits", sj::CommitBody(commit),
          [this, closed, strategy = commit.Strategy, onResult = std::move(onResult)](const ServicesResponse& r) {
              const std::optional<SavedGameCommitResult> done = r.Ok() ? sj::CommitResult(r.body) : std::nullopt;
              if (!done) {
                  Log::Warning("GameServices: {0}", Describe_("saved game " + closed.Filename + " not committed", r));
                  if (r.status == 401) SessionEnded_();
                  if (onResult) onResult(SavedGameFailure(r), closed);
                  return;
              }
              // A conflict is still a success for the handler, because the strategy has settled
              // it. The metadata describes the version that is now current, which need not be the
              // data just sent.
              if (done->Conflict)
                  Log::Info(
                      "GameServices: saved game {0} was committed elsewhere since version {1} was opened; by {2}, "
                      "version {3} is current and the other is kept as the previous version",
                      closed.Filename, closed.Version, strategy, done->Current.Version);
              if (onResult) onResult(SavedGameRequestStatus::Success, MetadataOf(done->Current, false));
          });
}

}  // namespace zo

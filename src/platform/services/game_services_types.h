#pragma once
/// The small value types of the game-services client: statuses, open options and configuration.
/// Every enumeration has a text form (EnumName) that log lines show.
#include <cstdint>
#include <string_view>

namespace zo {

/// The result of a sign-in.
enum class SignInStatus : std::uint8_t {
    Success,
    /// The platform needs its sign-in screen, and the interactivity mode did not allow it.
    UiSignInRequired,
    /// The game is not set up correctly with the platform.
    DeveloperError,
    NetworkError,
    InternalError,
    /// The player dismissed the sign-in prompt.
    Canceled,
    /// Another sign-in is still under way.
    AlreadyInProgress,
    Failed,
    NotAuthenticated,
};
std::string_view EnumName(SignInStatus status);

/// How far a sign-in may go to get the player signed in.
enum class SignInInteractivity : std::uint8_t {
    /// Never shows a prompt.
    NoPrompt,
    /// May show the platform's prompt, but not again once the player has dismissed it.
    CanPromptOnce,
    /// May show the prompt every time.
    CanPromptAlways,
};
std::string_view EnumName(SignInInteractivity mode);

/// The result of a saved-game request (open, read, commit).
enum class SavedGameRequestStatus : std::uint8_t {
    Success,
    TimeoutError,
    InternalError,
    /// The player is not signed in (or the platform refused the credentials).
    AuthenticationError,
    /// The request was malformed (an unknown or closed saved game, an empty name).
    BadInputError,
};
std::string_view EnumName(SavedGameRequestStatus status);

/// Where an open reads the saved game from.
enum class DataSource : std::uint8_t {
    /// The client's cache when it holds the saved game, the network otherwise.
    ReadCacheOrNetwork,
    ReadNetworkOnly,
};
std::string_view EnumName(DataSource source);

/// Which version an open keeps when the device's copy and the platform's disagree.
enum class ConflictResolutionStrategy : std::uint8_t {
    /// The version with the longest total played time.
    UseLongestPlaytime,
    /// The version that was committed last.
    UseMostRecentlySaved,
    /// The version the conflicting commits started from.
    UseOriginal,
};
std::string_view EnumName(ConflictResolutionStrategy strategy);

/// What the client is set up for when it is activated.
struct GameServicesConfiguration {
    /// Saved games are available after sign-in only when this is set.
    bool enableSavedGames = false;
};

}  // namespace zo

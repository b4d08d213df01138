/*
 * Turns the client's enumerations into readable names through one overload of EnumName per type.
 * Each overload switches over its enumerators and falls through to "Unknown" when none matches, so
 * a caller gets printable text even for a value cast from a bad number. The views point at string
 * literals, so they stay valid for the whole run and hold no state.
 */
#include "platform/services/game_services_types.h"

namespace zo {

// There is no default label, so a compiler that checks switches over enumerations can report an
// enumerator added to the header but not here.
std::string_view EnumName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::UiSignInRequired:
            return "UiSignInRequired";
        case SignInStatus::DeveloperError:
            return "DeveloperError";
        case SignInStatus::NetworkError:
            return "NetworkError";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Canceled:
            return "Canceled";
        case SignInStatus::AlreadyInProgress:
            return "AlreadyInProgress";
        case SignInStatus::Failed:
            return "Failed";
        case SignInStatus::NotAuthenticated:
            return "NotAuthenticated";
    }
    // SignInStatus has the values 0 to 8; static_cast<SignInStatus>(9), for example, ends up here.
    return "Unknown";
}

std::string_view EnumName(SignInInteractivity mode) {
    switch (mode) {
        case SignInInteractivity::NoPrompt:
            return "NoPrompt";
        case SignInInteractivity::CanPromptOnce:
            return "CanPromptOnce";
        case SignInInteractivity::CanPromptAlways:
            return "CanPromptAlways";
    }
    return "Unknown";
}

// "Success" and "InternalError" are also texts of SignInStatus, so a log line must say which
// request it is about.
std::string_view EnumName(SavedGameRequestStatus status) {
    switch (status) {
        case SavedGameRequestStatus::Success:
            return "Success";
        case SavedGameRequestStatus::TimeoutError:
            return "TimeoutError";
        case SavedGameRequestStatus::InternalError:
            return "InternalError";
        case SavedGameRequestStatus::AuthenticationError:
            return "AuthenticationError";
        case SavedGameRequestStatus::BadInputError:
            return "BadInputError";
    }
    return "Unknown";
}

std::string_view EnumName(DataSource source) {
    switch (source) {
        case DataSource::ReadCacheOrNetwork:
            return "ReadCacheOrNetwork";
        case DataSource::ReadNetworkOnly:
            return "ReadNetworkOnly";
    }
    return "Unknown";
}

std::string_view EnumName(ConflictResolutionStrategy strategy) {
    switch (strategy) {
        case ConflictResolutionStrategy::UseLongestPlaytime:
            return "UseLongestPlaytime";
        case ConflictResolutionStrategy::UseMostRecentlySaved:
            return "UseMostRecentlySaved";
        case ConflictResolutionStrategy::UseOriginal:
            return "UseOriginal";
    }
    return "Unknown";
}

}  // namespace zo

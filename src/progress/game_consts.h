#pragma once
/// Constants shared by the persistence code of the records and the game-services code.

namespace zo {

/// How the records are written as JSON.
struct JsonSerializerSettings {
    /// A member whose value is none is left out (otherwise it is written as null).
    bool OmitNullMembers = true;
    /// A member whose value leads back to an object already being written is left out instead of
    /// failing. The records hold no back references (ship records refer to nothing), so no loop can
    /// arise; the choice is kept so that the writing rules are stated in one place.
    bool SkipReferenceLoops = true;
    /// Members of a text that the record does not have are ignored when reading.
    bool IgnoreUnknownMembers = true;
};

struct GameConsts {
    /// Turns on the game-services client's debug logging.
    static constexpr bool PLAY_GAMES_DEBUG_ENABLED = true;
    /// The settings both records are written with.
    static constexpr JsonSerializerSettings JSON_SERIALIZER_SETTINGS{};
};

}  // namespace zo

#pragma once
/// What the game-services platform tells about a saved game, and changes to it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zo {

/// One saved game as the platform describes it. An open returns it; read and commit take it back.
struct SavedGameMetadata {
    /// The name the game opened it by.
    std::string Filename;
    std::string Description;
    /// Total played time recorded with the last commit, in milliseconds (0 when never written).
    std::int64_t TotalTimePlayedMs = 0;
    /// Size in bytes of the PNG cover image (0 when it has none).
    std::int64_t CoverImageLength = 0;
    /// Whether this metadata comes from an open that may still be read or committed.
    bool IsOpen = false;
    /// The platform's version of the contents it describes (0: never committed). A commit names the
    /// version it was opened at, so that two commits on one version are seen as a conflict.
    std::int64_t Version = 0;
    /// When the contents were last committed, milliseconds since the Unix epoch (0: never).
    std::int64_t LastModifiedMs = 0;

    /// "SavedGame: Filename = <name>, Description = <text>, TotalTimePlayed = <n> ms,
    /// CoverImage = <n> bytes, IsOpen = True|False".
    std::string ToString() const;
    bool operator==(const SavedGameMetadata&) const = default;
};

/// Changes to a saved game's metadata, made with the With... calls; a new update changes nothing.
/// An update changes only what it was given.
class SavedGameMetadataUpdate {
public:
    SavedGameMetadataUpdate() = default;

    /// Sets the cover image to these PNG file bytes.
    SavedGameMetadataUpdate& WithUpdatedPngCoverImage(std::vector<std::uint8_t> png);
    SavedGameMetadataUpdate& WithUpdatedDescription(std::string description);
    /// Sets the total played time, in milliseconds (negative values count as 0).
    SavedGameMetadataUpdate& WithUpdatedPlayedTime(std::int64_t totalTimePlayedMs);

    const std::optional<std::vector<std::uint8_t>>& PngCoverImage() const { return _png; }
    const std::optional<std::string>& Description() const { return _description; }
    const std::optional<std::int64_t>& PlayedTimeMs() const { return _playedTimeMs; }
    /// Whether the update changes nothing.
    bool IsEmpty() const { return !_png && !_description && !_playedTimeMs; }

    /// `metadata` with this update's changes.
    SavedGameMetadata ApplyTo(SavedGameMetadata metadata) const;

private:
    std::optional<std::vector<std::uint8_t>> _png;
    std::optional<std::string> _description;
    std::optional<std::int64_t> _playedTimeMs;
};

}  // namespace zo

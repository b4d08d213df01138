/*
 * Renders a saved game's metadata as one line of text and gathers changes to lay over it. Each
 * With... call fills one optional and returns the update itself, so calls chain; ApplyTo then
 * works on its own copy of the metadata.
 */
#include "platform/services/saved_game_metadata.h"

#include <algorithm>

#include "platform/core/log.h"

namespace zo {

std::string SavedGameMetadata::ToString() const {
    return log_detail::Format(
        "SavedGame: Filename = {0}, Description = {1}, TotalTimePlayed = {2} ms, CoverImage = {3} bytes, IsOpen = {4}",
        {Filename, Description, log_detail::Text(TotalTimePlayedMs), log_detail::Text(CoverImageLength),
         log_detail::Text(IsOpen)});
}

SavedGameMetadataUpdate& SavedGameMetadataUpdate::WithUpdatedPngCoverImage(std::vector<std::uint8_t> png) {
    _png = std::move(png);
    return *this;
}

SavedGameMetadataUpdate& SavedGameMetadataUpdate::WithUpdatedDescription(std::string description) {
    _description = std::move(description);
    return *this;
}

SavedGameMetadataUpdate& SavedGameMetadataUpdate::WithUpdatedPlayedTime(std::int64_t totalTimePlayedMs) {
    // A negative time such as -5 is stored as 0, which still counts as a change.
    _playedTimeMs = std::max<std::int64_t>(totalTimePlayedMs, 0);
    return *this;
}

SavedGameMetadata SavedGameMetadataUpdate::ApplyTo(SavedGameMetadata metadata) const {
    // Only the byte count reaches the metadata. A given but empty image sets it to 0; no image
    // keeps the old length.
    if (_png) metadata.CoverImageLength = static_cast<std::int64_t>(_png->size());
    if (_description) metadata.Description = *_description;
    if (_playedTimeMs) metadata.TotalTimePlayedMs = *_playedTimeMs;
    return metadata;
}

}  // namespace zo

// The cloud saved game: writing the progress record after local saves, reading and merging it
// once after sign-in, and the cover image.
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/png_codec.h"
#include "progress/record_storage.h"
#include "progress/saturating.h"
#include "services/game_manager.h"

namespace zo {

namespace {

std::string ImageText(const Image& image) {
    return log_detail::Format("Image: {0}x{1} RGBA32", {log_detail::Text(image.width), log_detail::Text(image.height)});
}

}  // namespace

void GameManager::SaveToCloud_() {
    Log::Info("_SaveToCloud");
    if (!_authenticated) {
        Log::Info("Saving to cloud aborter, not authenticated");
        return;
    }
    Log::Info("Saving progress to the cloud...");
    _saving = true;
    OpenSaveFile_();
}

void GameManager::LoadFromCloud() {
    Log::Info("LoadFromCloud");
    _saving = false;
    OpenSaveFile_();
}

void GameManager::OpenSaveFile_() {
    _client.OpenWithAutomaticConflictResolution(ZELTAORVO_SAVE_FILE_, DataSource::ReadCacheOrNetwork,
                                                ConflictResolutionStrategy::UseLongestPlaytime,
                                                Handler_(&GameManager::SavedGameOpened));
}

void GameManager::SavedGameOpened(SavedGameRequestStatus status, const SavedGameMetadata& game) {
    Log::Info("SavedGameOpened");
    if (status != SavedGameRequestStatus::Success) {
        Log::Warning("Error opening game: {0}", status);
        return;
    }
    // The mode is the one Saving has now, when the result arrives, not when the open was asked for.
    if (!_saving) {
        _client.ReadBinaryData(game, Handler_(&GameManager::SavedGameLoaded));
        return;
    }
    if (!_screenshot) CaptureScreenshot();
    std::vector<std::uint8_t> png;
    if (_screenshot) {
        std::string error;
        png = EncodePng(*_screenshot, &error);
        if (png.empty()) Log::Warning("The cover image could not be encoded as PNG: {0}", error);
    }
    Log::Info("Saving to {0}", game);
    // The bytes of the record as it is now, when the open's result arrives.
    std::vector<std::uint8_t> bytes = _gameProgress.ToBytes();
    SavedGameMetadataUpdate update;
    if (!png.empty()) {
        Log::Info("Save image of len {0}", png.size());
        update.WithUpdatedPngCoverImage(std::move(png));
    } else {
        Log::Info("No image avail");
    }
    // The played time lets the platform settle two devices' commits on one version by the
    // longest game; the description is what its saved-games list shows.
    const auto runMs = static_cast<std::int64_t>(_world.time().realtimeSinceStartup * 1000.0);
    update.WithUpdatedPlayedTime(
        SaturatingAdd(game.TotalTimePlayedMs, std::max<std::int64_t>(0, runMs - _playedMsSaved)));
    _playedMsSaved = std::max(_playedMsSaved, runMs);
    update.WithUpdatedDescription(
        log_detail::Format("Score {0}, {1} coins, {2} ships",
                           {log_detail::Text(_gameProgress.Score()), log_detail::Text(_gameProgress.Coins()),
                            log_detail::Text(_gameProgress.ShipCount())}));
    _client.CommitUpdate(game, update, std::move(bytes), Handler_(&GameManager::SavedGameWritten));
}

void GameManager::SavedGameWritten(SavedGameRequestStatus status, const SavedGameMetadata& game) {
    Log::Info("SavedGameWritten");
    if (status == SavedGameRequestStatus::Success)
        Log::Info("Game {0} written", game);
    else
        Log::Warning("Error saving game: {0}", status);
}

void GameManager::SavedGameLoaded(SavedGameRequestStatus status, std::span<const std::uint8_t> data) {
    Log::Info("SavedGameLoaded");
    if (status == SavedGameRequestStatus::Success) {
        Log::Info("SaveGameLoaded, success = {0}", status);
        ProcessCloudData_(data);
    } else {
        Log::Warning("Error reading game: {0}", status);
    }
}

void GameManager::ProcessCloudData_(std::span<const std::uint8_t> cloudData) {
    Log::Info("_ProcessCloudData");
    if (cloudData.empty()) {
        Log::Info("No data saved to the cloud yet...");
        return;
    }
    // The next cloud write replaces a text that is not taken with the live record, so it is kept on
    // the device first: whatever it holds stays recoverable.
    const auto refuse = [&](const std::string& why) {
        const std::string text(cloudData.begin(), cloudData.end());
        const std::optional<std::string> keptKey = KeepUnreadableRecord(_store, ZELTAORVO_SAVE_FILE_, text);
        Log::Warning("The cloud saved game is not a valid record ({0}); kept under {1}, the live record is unchanged",
                     why, keptKey ? *keptKey : std::string("no key (the store could not write)"));
    };
    // A record from the cloud meets the bounds of one imported from a file: it is merged into the
    // live record and written to both stores on every save.
    if (cloudData.size() > kMaxRecordTextBytes) {
        refuse(fmt::format("{} bytes, more than the {} a record may hold", cloudData.size(),
                           FormatByteCount(kMaxRecordTextBytes)));
        return;
    }
    Log::Info("Decoding cloud data from bytes.");
    std::string why;
    const std::optional<zo::GameProgress> cloud = zo::GameProgress::TryFromBytes(cloudData, &why);
    if (!cloud) {
        refuse(why);
        return;
    }
    if (std::optional<std::string> problem = cloud->OutsideProblem()) {
        refuse(*problem);
        return;
    }
    Log::Info("Merging with existing game progress.");
    _gameProgress.MergeWith(*cloud);
}

const std::optional<Image>& GameManager::CaptureScreenshot() {
    Log::Info("CaptureScreenshot");
    Image image = _captureScreen ? _captureScreen() : Image{};
    if (image.Empty()) {
        Log::Warning("CaptureScreenshot: there is no screen to capture");
        return _screenshot;
    }
    _screenshot = std::move(image);
    Log::Info("Captured screen: {0}", ImageText(*_screenshot));
    return _screenshot;
}

}  // namespace zo

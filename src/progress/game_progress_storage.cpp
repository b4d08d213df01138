// The progress record in the key-value store.
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/storage/key_value_store.h"
#include "progress/game_progress.h"
#include "progress/record_storage.h"

namespace zo {

GameProgress GameProgress::LoadFromDisk(KeyValueStore& store) {
    Log::Info("LoadFromDisk");
    const std::optional<std::string> stored = ReadStoredRecord(store, STORE_KEY);
    if (!stored) return GameProgress();
    const std::string& text = *stored;
    if (IsBlankText(text)) {
        Log::Info("No GameProgress found, creating new");
        return GameProgress();
    }
    std::string why;
    if (std::optional<GameProgress> record = TryFromJson(text, &why)) return std::move(*record);
    SetAsideUnreadableRecord(store, STORE_KEY, text, why);
    return GameProgress();
}

bool GameProgress::SaveToDisk(KeyValueStore& store) {
    // Cleared before the text is made, so every stored text says "Dirty":false.
    _dirty = false;
    const std::string text = ToJson();
    if (WriteStoredRecord(store, STORE_KEY, text)) return true;
    _dirty = true;  // still not in the store: the next save must try again
    return false;
}

}  // namespace zo

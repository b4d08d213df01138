#include "progress/record_storage.h"

#include <set>
#include <utility>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"

namespace zo {

namespace {
// Enough for any real history of damaged texts; past it the last key is reused.
constexpr int kMaxKeptTexts = 100;

// The stores and keys whose text could not be read when the record was loaded. The record in use
// is then a new one, and writing it must not silently replace the player's stored text.
std::set<std::pair<std::string, std::string>, std::less<>>& UnreadKeys() {
    static std::set<std::pair<std::string, std::string>, std::less<>> keys;
    return keys;
}

std::pair<std::string, std::string> StoreKey(const KeyValueStore& store, std::string_view key) {
    return {store.DatabasePath().string(), std::string(key)};
}
}  // namespace

std::string RecordTextForLog(std::string_view text) {
    if (text.size() <= kMaxLoggedRecordBytes) return std::string(text);
    std::size_t cut = kMaxLoggedRecordBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a sequence
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

std::optional<std::string> KeepUnreadableRecord(KeyValueStore& store, std::string_view key, std::string_view text) {
    std::string keptKey = std::string(key) + ".corrupt";
    for (int n = 2; n <= kMaxKeptTexts; ++n) {
        const std::optional<std::string> existing = store.Find(keptKey);
        if (!existing || *existing == text) break;
        keptKey = std::string(key) + ".corrupt." + std::to_string(n);
    }
    if (store.Find(keptKey) == text) return keptKey;
    if (!store.SetString(keptKey, text)) return std::nullopt;
    return keptKey;
}

std::optional<std::string> ReadStoredRecord(const KeyValueStore& store, std::string_view key) {
    std::string error;
    std::optional<std::string> text = store.Find(key, &error);
    if (!text && !error.empty()) {
        Log::Warning("LoadFromDisk: cannot read {0} ({1}); a new record is used", key, error);
        UnreadKeys().insert(StoreKey(store, key));
        return std::nullopt;
    }
    if (!text) text.emplace();
    Log::Info(std::string("KeyValues: ").append(key).append(" = ").append(RecordTextForLog(*text)));
    return text;
}

bool WriteStoredRecord(KeyValueStore& store, std::string_view key, std::string_view text) {
    Log::Info(std::string("SaveToDisk: ").append(key).append(" = ").append(RecordTextForLog(text)));
    const auto unread = UnreadKeys().find(StoreKey(store, key));
    if (unread != UnreadKeys().end()) {
        // The text under the key was never read: keep it before it is replaced, or write nothing
        // while it still cannot be read.
        std::string error;
        const std::optional<std::string> stored = store.Find(key, &error);
        if (!stored && !error.empty()) {
            Log::Warning("SaveToDisk: {0} still cannot be read ({1}); nothing is written over it", key, error);
            return false;
        }
        if (stored && *stored != text) {
            const std::optional<std::string> keptKey = KeepUnreadableRecord(store, key, *stored);
            if (!keptKey) return false;
            Log::Warning("SaveToDisk: the text of {0} that could not be read at start is kept under {1}", key,
                         *keptKey);
        }
        UnreadKeys().erase(unread);
    }
    return store.SetString(key, text);
}

void SetAsideUnreadableRecord(KeyValueStore& store, std::string_view key, std::string_view text, std::string_view why) {
    if (const std::optional<std::string> keptKey = KeepUnreadableRecord(store, key, text)) {
        Log::Warning(
            "LoadFromDisk: {0} is not a valid record ({1}); the text is kept under {2} and a new record is used", key,
            why, *keptKey);
    } else {
        Log::Error("LoadFromDisk: {0} is not a valid record ({1}) and could not be kept ({2}); a new record is used",
                   key, why, store.LastError());
    }
}

}  // namespace zo

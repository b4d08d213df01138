#pragma once
/// What the two stored records share when they meet the key-value store.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

class KeyValueStore;

/// The most of a record's text that one log line shows: a real record is far shorter, and a
/// huge text from outside (a file, the cloud) must not fill the log.
inline constexpr std::size_t kMaxLoggedRecordBytes = 4096;

/// `text` for a log line: all of it up to kMaxLoggedRecordBytes, else its first bytes (cut between
/// two UTF-8 sequences) followed by "... (N bytes in all)".
std::string RecordTextForLog(std::string_view text);

/// Keeps a stored text that could not be read as its record, so that nothing a player earned is
/// lost when the game goes on with a new record. The text goes, unchanged, under `key + ".corrupt"`;
/// when that key already holds a different text, under the first of `key + ".corrupt.2"`,
/// `".corrupt.3"`, ... that is free or holds this same text, so that earlier kept texts stay too.
/// Returns the key used, or nothing when the store could not write (logged by the store).
std::optional<std::string> KeepUnreadableRecord(KeyValueStore& store, std::string_view key, std::string_view text);

/// Reads the text stored under `key` for LoadFromDisk: logs "KeyValues: <key> = <text>" and returns
/// the text, the empty string when nothing is stored. When the store cannot be read at all, logs a
/// warning naming the key and returns nothing; the key is then remembered as unread (see
/// WriteStoredRecord).
std::optional<std::string> ReadStoredRecord(const KeyValueStore& store, std::string_view key);

/// Writes a record's text for SaveToDisk: logs "SaveToDisk: <key> = <text>" and stores it. Returns
/// whether the store wrote it. For a key whose text could not be read at load, the text stored
/// there is first kept with KeepUnreadableRecord (logged as a warning); while it still cannot be
/// read, nothing is written and false is returned, so that a player's record is never replaced
/// unseen.
bool WriteStoredRecord(KeyValueStore& store, std::string_view key, std::string_view text);

/// For LoadFromDisk when the stored text under `key` is not a valid record: keeps it with
/// KeepUnreadableRecord and logs a warning that names the key, the reason and where the text is kept.
void SetAsideUnreadableRecord(KeyValueStore& store, std::string_view key, std::string_view text, std::string_view why);

}  // namespace zo

#include "services/records_command.h"

#include <fmt/format.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/data_directory_lock.h"
#include "platform/storage/key_value_store.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"

namespace zo {

namespace {

constexpr std::string_view kUsage =
    "usage: zeltaorvo [--data-dir DIR] progress|settings export | progress|settings import FILE";

/// Keeps the game's log lines off the console while a command runs (its output is the record's
/// text alone) and shows the warnings and errors on `err`.
class CommandLog final : public LogCapture {
public:
    explicit CommandLog(std::ostream& err) : LogCapture(/*alsoConsole=*/false), _err(err) {}
    void Write(LogLevel level, std::string_view message) override {
        if (level == LogLevel::Warning)
            _err << "zeltaorvo: warning: " << message << '\n';
        else if (level == LogLevel::Error)
            _err << "zeltaorvo: error: " << message << '\n';
    }

private:
    std::ostream& _err;
};

std::optional<std::filesystem::path> DataDirectory(const std::filesystem::path& dataDir, std::ostream& err) {
    if (!dataDir.empty()) return dataDir;
    std::string error;
    std::optional<std::filesystem::path> found = DefaultDataDirectory(&error);
    if (!found) err << "zeltaorvo: " << error << '\n';
    return found;
}

std::optional<KeyValueStore> OpenStore(const std::filesystem::path& dir, std::ostream& err,
                                       KeyValueStoreOptions options = {}) {
    std::string error;
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir, &error, options);
    if (!store) err << "zeltaorvo: " << error << '\n';
    return store;
}

/// The file's text, without a leading UTF-8 byte-order mark (which editors may add).
std::optional<std::string> ReadTextFile(const std::string& path, std::ostream& err) {
    std::string text, error;
    if (!ReadFileText(path, kMaxRecordTextBytes, text, error)) {
        err << "zeltaorvo: " << error << '\n';
        return std::nullopt;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

/// Export and import for one record type (GameProgress or GameSettings).
///
/// Export only reads: it opens the store read-only (so it also works on a read-only folder and
/// beside a running game) and writes nothing, not even the copy of a damaged text that the game
/// keeps. A stored text that cannot be read is a failure, never a blank record.
template <class Record>
int Export(std::string_view what, const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    const std::optional<std::filesystem::path> dir = DataDirectory(dataDir, err);
    if (!dir) return 1;
    std::error_code ec;
    const std::filesystem::path file = KeyValueStore::DatabasePathIn(*dir);
    if (!std::filesystem::exists(file, ec)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {  // a path that cannot be followed
            err << "zeltaorvo: cannot read the key-value store " << file.string() << ": " << ec.message() << '\n';
            return 1;
        }
        out << Record().ToJson() << '\n';  // nothing stored yet
        return 0;
    }
    std::optional<KeyValueStore> store = OpenStore(*dir, err, {.readOnly = true});
    if (!store) return 1;
    std::string error;
    const std::optional<std::string> text = store->Find(Record::STORE_KEY, &error);
    if (!text && !error.empty()) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    if (!text || IsBlankText(*text)) {
        out << Record().ToJson() << '\n';
        return 0;
    }
    std::string why;
    const std::optional<Record> record = Record::TryFromJson(*text, &why);
    if (!record) {
        err << "zeltaorvo: the stored " << what << " record cannot be read (" << why << "); nothing is exported\n";
        return 1;
    }
    out << record->ToJson() << '\n';
    return 0;
}

/// Import stores a valid record in place of the stored one, keeping the replaced text under
/// `<key>.backup` so that a mistaken import can be undone by hand. It refuses while a game runs
/// on the folder: the game would write its own record over the import.
template <class Record>
int Import(std::string_view what, const std::string& file, const std::filesystem::path& dataDir, std::ostream& out,
           std::ostream& err) {
    const std::optional<std::string> text = ReadTextFile(file, err);
    if (!text) return 1;
    std::string why;
    std::optional<Record> record = Record::TryFromJson(*text, &why);
    if (record) {
        if (std::optional<std::string> problem = record->OutsideProblem()) {
            why = std::move(*problem);
            record.reset();
        }
    }
    if (!record) {
        err << "zeltaorvo: " << file << " is not a valid " << what << " record: " << why << '\n';
        return 1;
    }
    const std::optional<std::filesystem::path> dir = DataDirectory(dataDir, err);
    if (!dir) return 1;
    std::string error;
    const std::optional<DataDirectoryLock> lock = DataDirectoryLock::Acquire(*dir, &error);
    if (!lock) {
        err << "zeltaorvo: " << error << "; nothing is imported\n";
        return 1;
    }
    std::optional<KeyValueStore> store = OpenStore(*dir, err, {.replaceDamaged = true});
    if (!store) return 1;
    const std::optional<std::string> replaced = store->Find(Record::STORE_KEY, &error);
    if (!replaced && !error.empty()) {
        err << "zeltaorvo: " << error << "; nothing is imported\n";
        return 1;
    }
    const std::string newText = record->ToJson();
    const std::string backupKey = std::string(Record::STORE_KEY) + ".backup";
    const bool keepBackup = replaced && !IsBlankText(*replaced) && *replaced != newText;
    if (keepBackup && !store->SetString(backupKey, *replaced)) {
        err << "zeltaorvo: the stored " << what << " record could not be backed up (" << store->LastError()
            << "); nothing is imported\n";
        return 1;
    }
    if (!record->SaveToDisk(*store)) {
        err << "zeltaorvo: the " << what << " record could not be stored: " << store->LastError() << '\n';
        return 1;
    }
    if (keepBackup) err << "zeltaorvo: the record it replaces is kept in the store under " << backupKey << '\n';
    out << record->ToJson() << '\n';
    return 0;
}

template <class Record>
int RunFor(std::string_view what, const std::vector<std::string>& words, const std::filesystem::path& dataDir,
           std::ostream& out, std::ostream& err) {
    if (words.size() == 2 && words[1] == "export") return Export<Record>(what, dataDir, out, err);
    if (words.size() == 3 && words[1] == "import") return Import<Record>(what, words[2], dataDir, out, err);
    err << "zeltaorvo: " << kUsage << '\n';
    return 2;
}

}  // namespace

bool IsRecordsCommand(const std::vector<std::string>& words) {
    return !words.empty() && (words.front() == "progress" || words.front() == "settings");
}

int RunRecordsCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir, std::ostream& out,
                      std::ostream& err) {
    const CommandLog log(err);
    if (!IsRecordsCommand(words)) {
        err << "zeltaorvo: " << kUsage << '\n';
        return 2;
    }
    if (words.front() == "progress") return RunFor<GameProgress>("progress", words, dataDir, out, err);
    return RunFor<GameSettings>("settings", words, dataDir, out, err);
}

}  // namespace zo

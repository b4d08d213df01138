#include "services/records_command.h"

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "platform/core/log.h"
#include "platform/storage/data_directory.h"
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

std::optional<KeyValueStore> OpenStore(const std::filesystem::path& dataDir, std::ostream& err) {
    std::string error;
    std::filesystem::path dir = dataDir;
    if (dir.empty()) {
        const std::optional<std::filesystem::path> found = DefaultDataDirectory(&error);
        if (!found) {
            err << "zeltaorvo: " << error << '\n';
            return std::nullopt;
        }
        dir = *found;
    }
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir, &error);
    if (!store) err << "zeltaorvo: " << error << '\n';
    return store;
}

/// The file's text, without a leading UTF-8 byte-order mark (which editors may add).
std::optional<std::string> ReadTextFile(const std::string& path, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err << "zeltaorvo: cannot read " << path << ": it is a directory\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "zeltaorvo: cannot read " << path << '\n';
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        err << "zeltaorvo: cannot read " << path << '\n';
        return std::nullopt;
    }
    std::string s = std::move(text).str();
    if (s.starts_with("\xEF\xBB\xBF")) s.erase(0, 3);
    return s;
}

/// Export and import for one record type (GameProgress or GameSettings).
template <class Record>
int Export(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    std::optional<KeyValueStore> store = OpenStore(dataDir, err);
    if (!store) return 1;
    const Record record = Record::LoadFromDisk(*store);
    out << record.ToJson() << '\n';
    return 0;
}

template <class Record>
int Import(std::string_view what, const std::string& file, const std::filesystem::path& dataDir, std::ostream& out,
           std::ostream& err) {
    const std::optional<std::string> text = ReadTextFile(file, err);
    if (!text) return 1;
    std::string why;
    std::optional<Record> record = Record::TryFromJson(*text, &why);
    if (!record) {
        err << "zeltaorvo: " << file << " is not a valid " << what << " record: " << why << '\n';
        return 1;
    }
    std::optional<KeyValueStore> store = OpenStore(dataDir, err);
    if (!store) return 1;
    if (!record->SaveToDisk(*store)) {
        err << "zeltaorvo: the " << what << " record could not be stored: " << store->LastError() << '\n';
        return 1;
    }
    out << record->ToJson() << '\n';
    return 0;
}

template <class Record>
int RunFor(std::string_view what, const std::vector<std::string>& words, const std::filesystem::path& dataDir,
           std::ostream& out, std::ostream& err) {
    if (words.size() == 2 && words[1] == "export") return Export<Record>(dataDir, out, err);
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

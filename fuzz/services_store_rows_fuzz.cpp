// The rows the local platform reads back from its store: services.sqlite3 is a file that anything
// may have written. Whatever its rows hold (integers, text, blobs, reals, of any size and bytes),
// every reader of the store returns, every display name it gives meets the rename rule, and the
// report of `services show` is JSON.
//
// The input is a list of rows: a byte picks the table, then each column's value is a type byte
// (integer: 8 bytes follow; text or blob: a length byte and the bytes; real: 8 bytes) and the
// value. The rows go in through a second connection, as another program's would.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/services/display_name.h"
#include "platform/services/local/services_report.h"
#include "platform/services/local/sqlite_services_store.h"

namespace {

using namespace zo;

struct Table {
    const char* name;
    int columns;
};
constexpr Table kTables[] = {{"profiles", 3}, {"devices", 3}, {"achievements", 5}, {"scores", 4}, {"saved_games", 10}};
constexpr int kMaxRows = 24;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    bool Empty() const { return _at >= _size; }
    std::uint8_t Byte() { return _at < _size ? _data[_at++] : 0; }
    std::int64_t Eight() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
        return static_cast<std::int64_t>(v);
    }
    std::string_view Bytes() {
        const std::size_t n = std::min<std::size_t>(Byte(), _size - std::min(_at, _size));
        const std::string_view out(reinterpret_cast<const char*>(_data + _at), n);
        _at += n;
        return out;
    }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

/// The store and a second connection to its file, made once for the run in a scratch folder that
/// goes with the process.
struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<SqliteServicesStore> store;
    sqlite3* writer = nullptr;
    ServicesCatalogue catalogue;

    Fixture() {
        char name[] = "/tmp/zo_store_rows_XXXXXX";
        if (!mkdtemp(name)) fuzz::Fail("no scratch folder");
        folder = name;
        std::string error;
        store = SqliteServicesStore::Open(folder, &error);
        if (!store) fuzz::Fail("the store does not open");
        if (sqlite3_open((folder / SqliteServicesStore::kFileName).c_str(), &writer) != SQLITE_OK)
            fuzz::Fail("the second connection does not open");
        sqlite3_exec(writer, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        catalogue.Achievements.push_back({"A", "achievement_a", "A", "", "achievements/kills_1", 0});
        catalogue.Achievements.push_back({"B", "achievement_b", "B", "", "achievements/kills_2", 5});
        catalogue.Leaderboards.push_back({"L", "leaderboard_l", "L"});
    }
    ~Fixture() {
        store.reset();
        sqlite3_close(writer);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void Fill(sqlite3* db, Input& in) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Table& t : kTables)
        sqlite3_exec(db, (std::string("DELETE FROM ") + t.name).c_str(), nullptr, nullptr, nullptr);
    for (int row = 0; row < kMaxRows && !in.Empty(); ++row) {
        const Table& t = kTables[in.Byte() % std::size(kTables)];
        std::string sql = std::string("INSERT OR REPLACE INTO ") + t.name + " VALUES (";
        for (int c = 0; c < t.columns; ++c) sql += c == 0 ? "?" : ",?";
        sql += ")";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fuzz::Fail("a row cannot be made");
        for (int c = 1; c <= t.columns; ++c) {
            switch (in.Byte() % 4) {
                case 0:
                    sqlite3_bind_int64(stmt, c, in.Eight());
                    break;
                case 1: {
                    const std::string_view text = in.Bytes();
                    sqlite3_bind_text(stmt, c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                }
                case 2: {
                    const std::string_view blob = in.Bytes();
                    sqlite3_bind_blob(stmt, c, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const std::int64_t bits = in.Eight();
                    double real = 0;
                    std::memcpy(&real, &bits, sizeof real);
                    sqlite3_bind_double(stmt, c, real);
                    break;
                }
            }
        }
        sqlite3_step(stmt);  // a row that breaks a constraint is simply not there
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    static Fixture fixture;
    Input in(data, size);
    Fill(fixture.writer, in);
    SqliteServicesStore& store = *fixture.store;

    const std::optional<PlayerProfile> profile = store.ExistingProfile();
    if (profile && !IsDisplayName(profile->DisplayName)) fuzz::Fail("the account's name breaks the rename rule");
    const std::string player = profile ? profile->PlayerId : std::string("p");
    for (const LeaderboardEntry& e : store.TopScores("L", 0, 100)) {
        if (!IsDisplayName(e.DisplayName)) fuzz::Fail("a leaderboard row's name breaks the rename rule");
        if (e.Rank < 1) fuzz::Fail("a leaderboard row has no rank");
    }
    (void)store.Device("d");
    (void)store.Achievements(player);
    (void)store.SavedGames(player);
    bool failed = false;
    (void)store.CurrentSavedGame(player, "ZELTAORVO_SAVE_FILE", &failed);
    (void)store.PreviousSavedGame(player, "ZELTAORVO_SAVE_FILE");
    const std::string report = ServicesStateJson(store, fixture.catalogue);
    if (!nlohmann::json::accept(report)) fuzz::Fail("the report of services show is not JSON");
    return 0;
}

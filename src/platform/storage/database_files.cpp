/*
 * Helps a store deal with its database's files: one function renames an unreadable database out of
 * the way with its companions, the other spells a path as a URI. KeyValueStore::Open uses both.
 */
#include "platform/storage/database_files.h"

#include <system_error>

namespace zo {

namespace {
// The database file's companions, which go wherever it goes.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};
}  // namespace

std::optional<std::filesystem::path> KeepAsideDamagedDatabase(const std::filesystem::path& file, std::string& error) {
    std::filesystem::path aside = file.string() + ".damaged";
    std::error_code ec;
    // With only "x.damaged" taken, n = 2 gives "x.damaged.2". If exists() itself fails the name
    // counts as free, and the rename reports the fault.
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n)
        aside = file.string() + ".damaged." + std::to_string(n);
    std::filesystem::rename(file, aside, ec);
    if (ec == std::errc::no_such_file_or_directory) return aside;  // gone already: another process moved it
    if (ec) {
        error = "cannot move the damaged store " + file.string() + " aside: " + ec.message();
        return std::nullopt;
    }
    // A log or journal left under the old name would lie where SQLite looks for the fresh
    // database's own.
    for (const char* suffix : kCompanionSuffixes) {
        std::filesystem::rename(file.string() + suffix, aside.string() + suffix, ec);  // absent: fine
    }
    return aside;
}

std::string ImmutableDatabaseUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        // These three have a meaning of their own in a URI, so "a#1" becomes "a%231" ('#' is
        // 0x23).
        if (c == '%' || c == '?' || c == '#') {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace zo

#pragma once
/// Where the data folder is not the device's own disk, stored files need a step to outlive the
/// program. In a web page the data folder is in memory and is copied to the browser's IndexedDB
/// after every committed write (in the background, after the calling frame; files are copied
/// whole, so a copy holds each file as it was after a completed commit). Elsewhere there is
/// nothing to do.
struct sqlite3;

namespace zo {

/// The statement that sets the journal of a database in the data folder. On a disk:
/// "PRAGMA journal_mode=WAL" (a commit with one sync). In a web page: "PRAGMA journal_mode=MEMORY":
/// the database is then its one file, which is whole between frames, where the copy takes it; a
/// journal or log file beside it could be listed by a copy and changed or gone when it is read.
const char* JournalModeStatement();

/// Has every transaction that `database` commits copied to where it outlives the program: every
/// SQLite database in the data folder calls this when it is opened.
void PersistEveryCommit(sqlite3* database);

/// Has the data folder copied where it outlives the program after a file of it that is not a
/// database was written or removed (a services session's token, say).
void PersistWrittenFiles();

}  // namespace zo

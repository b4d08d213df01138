#include "platform/storage/persistence.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
// The page's library (web/page_library.js) copies the data folder to IndexedDB.
extern "C" void zo_persist_stored_files();
#endif

namespace zo {

const char* JournalModeStatement() {
#ifdef __EMSCRIPTEN__
    return "PRAGMA journal_mode=MEMORY";
#else
    return "PRAGMA journal_mode=WAL";
#endif
}

void PersistWrittenFiles() {
#ifdef __EMSCRIPTEN__
    zo_persist_stored_files();
#endif
}

void PersistEveryCommit([[maybe_unused]] sqlite3* database) {
#ifdef __EMSCRIPTEN__
    // Called as the commit is made; the copy starts after the frame, when the commit is complete.
    sqlite3_commit_hook(
        database,
        [](void*) {
            zo_persist_stored_files();
            return 0;  // the commit goes ahead
        },
        nullptr);
#endif
}

}  // namespace zo

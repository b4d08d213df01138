#include "platform/storage/persistence.h"

#ifdef __EMSCRIPTEN__
// The page's storage library (web/page_library.js) copies the data folder to IndexedDB.
extern "C" void zo_persist_stored_files();
#endif

namespace zo {

void PersistStoredFiles() {
#ifdef __EMSCRIPTEN__
    zo_persist_stored_files();
#endif
}

}  // namespace zo

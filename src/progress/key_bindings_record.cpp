/*
 * Loads and saves the key bindings as JSON text through the shared record functions, with the
 * defaults standing in whenever no usable text is found.
 */
#include "progress/key_bindings_record.h"

#include "progress/record_storage.h"

namespace zo {

KeyBindings LoadKeyBindings(KeyValueStore& store) {
    const std::optional<std::string> text = ReadStoredRecord(store, KEY_BINDINGS_STORE_KEY);
    // An absent key arrives as an empty string, so it takes this path and nothing is set aside.
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) return KeyBindings::Defaults();
    std::string why;
    if (auto bindings = KeyBindings::FromJson(*text, &why)) return *bindings;
    SetAsideUnreadableRecord(store, KEY_BINDINGS_STORE_KEY, *text, why);
    return KeyBindings::Defaults();
}

bool SaveKeyBindings(KeyValueStore& store, const KeyBindings& bindings) {
    return WriteStoredRecord(store, KEY_BINDINGS_STORE_KEY, bindings.ToJson());
}

}  // namespace zo

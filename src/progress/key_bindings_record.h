#pragma once
/// The player's key bindings in the key-value store: their own key beside the settings record,
/// whose text stays as it is.
#include <string_view>

#include "platform/input/key_bindings.h"

namespace zo {

class KeyValueStore;

/// The key-value store key of the bindings.
inline constexpr std::string_view KEY_BINDINGS_STORE_KEY = "ZELTA_ORVO_KEY_BINDINGS";

/// The stored bindings, or the defaults when none are stored. A stored text that cannot be read as
/// bindings is kept aside (logged as a warning) and the defaults are used.
KeyBindings LoadKeyBindings(KeyValueStore& store);
/// Stores the bindings' JSON text. False (logged) when the store cannot write.
bool SaveKeyBindings(KeyValueStore& store, const KeyBindings& bindings);

}  // namespace zo

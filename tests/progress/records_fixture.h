#pragma once
// A key-value store in a fresh temporary directory, and a capture of the log, for record tests.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"
#include "support/temp_dir.h"

namespace zo::test {

class RecordsTest : public ::testing::Test {
protected:
    RecordsTest() : dir("records") {
        std::string error;
        opened = KeyValueStore::Open(dir.path(), &error, {.busyTimeout = {}});
        if (!opened) ADD_FAILURE() << error;
    }
    KeyValueStore& store() { return *opened; }

    TempDir dir;
    std::optional<KeyValueStore> opened;
    LogCapture log;
};

}  // namespace zo::test

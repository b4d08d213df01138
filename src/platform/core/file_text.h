#pragma once
/// Reading a whole file into memory, never more than a bound: a file from outside the program
/// (a scenario, a record to import, a modded asset) may be huge or never end (/dev/zero).
#include <cstddef>
#include <filesystem>
#include <string>

namespace zo {

/// The most an asset file (scene, sprite, layers, picture, ids) may hold.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{16} << 20;

/// Reads the file at `path` into `text`. Returns false, with one line naming the path and the
/// cause in `error`, when the path is a folder or cannot be opened or read, or when the file holds
/// more than `maxBytes` bytes; then at most `maxBytes` + 1 bytes are read and `text` is cleared.
bool ReadFileText(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

/// A byte count for people: "512 bytes", "64 KiB", "16 MiB" (whole units, rounded down).
std::string FormatByteCount(std::size_t bytes);

}  // namespace zo

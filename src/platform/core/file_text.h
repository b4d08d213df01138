#pragma once
/// Reading a whole file into memory, never more than a bound: a file from outside the program
/// (a scenario, a record to import, a modded asset) may be huge or never end (/dev/zero).
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zo {

/// The most an asset file (scene, sprite, layers, picture, ids) may hold.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{16} << 20;

/// Reads the file at `path` into `text`. Returns false, with one line naming the path and the
/// cause in `error`, when the path is a folder, a named pipe or anything else that is neither a
/// regular file nor a character device, cannot be opened or read, or when the file holds more
/// than `maxBytes` bytes; then at most `maxBytes` + 1 bytes are read and `text` is cleared.
bool ReadFileText(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

/// Opens the file at `path` for writing (`mode` "w" or "wb": made when missing, emptied when it
/// exists). Only a regular file or a character device (/dev/null, a terminal) is opened: a named
/// pipe would block the program until another one read it, and a folder or a socket cannot be
/// written. Returns nothing, with the cause in `error` ("is a named pipe (FIFO), not a file",
/// or the system's words), when the path cannot be used; the caller names the file in its message.
std::FILE* OpenFileForWriting(const std::filesystem::path& path, const char* mode, std::string& error);

/// Whether a file may be written at `path` later in the run: it is missing (and may be made) or is
/// a regular file or a character device. Otherwise false, with the cause in `error` as above.
bool CheckFileForWriting(const std::filesystem::path& path, std::string& error);

/// `text` with its control characters (and DEL) written as \xNN: for messages that quote what a
/// file from outside holds, so that a terminal does not act on them and a NUL does not cut them.
std::string VisibleText(std::string_view text);

/// A byte count for people: "512 bytes", "64 KiB", "16 MiB" (whole units, rounded down).
std::string FormatByteCount(std::size_t bytes);

}  // namespace zo

#pragma once
/// The star field's backdrop kept between runs: a folder of finished pictures, each named by a key
/// of everything that made it (the sky's settings, its size and the program's build), so that a
/// start with the same sky reads a file instead of working the noise out again.
///
/// A file holds a small header (its format, size, key and a checksum of the pixels) and the pixels.
/// A file that is short, damaged or of another key is not used; writes go to a scratch file that
/// is renamed into place, so a crash or a second program never leaves half a picture under a key.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zo {

class BackdropCache {
public:
    /// At most this many pictures stay in the folder; the oldest go when another is kept.
    static constexpr std::size_t kMaxFiles = 4;

    /// Keeps nothing.
    BackdropCache() = default;
    /// An empty folder keeps nothing.
    explicit BackdropCache(std::filesystem::path folder) : _folder(std::move(folder)) {}

    bool Enabled() const { return !_folder.empty(); }
    const std::filesystem::path& Folder() const { return _folder; }

    /// The picture of `key` (width x height ARGB pixels), or nothing if it is not kept intact.
    std::optional<std::vector<std::uint32_t>> Read(std::uint64_t key, std::int32_t width, std::int32_t height) const;
    /// Keeps the picture of `key` (the folder is made when missing). False (and nothing kept) when
    /// the folder cannot be written: the next start makes the picture again.
    bool Write(std::uint64_t key, std::int32_t width, std::int32_t height, std::span<const std::uint32_t> pixels) const;

    /// The file a key's picture is kept in.
    std::filesystem::path FileOf(std::uint64_t key) const;

private:
    void Prune(const std::filesystem::path& keep) const;

    std::filesystem::path _folder;
};

/// FNV-1a of `bytes` continued from `hash` (the start: kFnvStart), for building a cache key.
inline constexpr std::uint64_t kFnvStart = 0xCBF29CE484222325ull;
std::uint64_t FnvAdd(std::uint64_t hash, std::span<const std::byte> bytes);
inline std::uint64_t FnvAdd(std::uint64_t hash, std::string_view text) {
    return FnvAdd(hash, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace zo

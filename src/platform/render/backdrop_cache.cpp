/*
 * Keeps finished pictures on disk, one file per key, and hands one back only if every check on it
 * passes. Write fills a Header, sends it and the pixels to a scratch file, renames that into place
 * and then has Prune trim the folder. Read takes the same steps backwards, comparing the header
 * with what the caller asked for before it trusts the pixels to the checksum. Both find the file
 * through FileOf, so the key alone decides the name.
 */
#include "platform/render/backdrop_cache.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace zo {

namespace {

// Read turns away a file with any other magic, so a change to Header's layout or to Checksum needs
// a new value here.
constexpr std::array<char, 8> kMagic{'Z', 'O', 'S', 'K', 'Y', 'B', 'K', '1'};
constexpr std::string_view kPrefix = "backdrop-";
constexpr std::string_view kSuffix = ".pixels";

// Goes to disk as raw memory, in the machine's own byte order. The fields add up to 8 + 8 + 4 + 4
// + 8 = 32 bytes, so the assertion below also proves that no padding is written.
struct Header {
    std::array<char, 8> magic;
    std::uint64_t key;
    std::int32_t width, height;
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

/// A Fletcher-style sum of the pixels two at a time: cheap (a start reads 2 MB) and it notices a
/// changed, lost or moved word.
std::uint64_t Checksum(std::span<const std::uint32_t> pixels) {
    // Adding a into b at every step weights each word by its place: {2, 3} ends with a = 6, b = 9
    // and gives 20, while {3, 2} ends with a = 6, b = 10 and gives 18. Starting a at 1 makes the
    // number of zero words count too.
    std::uint64_t a = 1, b = 0;
    for (const std::uint32_t p : pixels) {
        a += p;
        b += a;
    }
    // The two shifts rotate b left by one, so its top bit is kept.
    return a ^ (b << 1) ^ (b >> 63);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A scratch name ends in its process id rather than the suffix, so it is not taken for a picture.
bool IsBackdropFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

/// A scratch file left by a program that stopped while writing (one game runs per data folder, so
/// none is being written now).
bool IsLeftScratch(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.starts_with(kPrefix) && name.find(".part-") != std::string::npos;
}

}  // namespace

// Feeding bytes in pieces gives the same hash as feeding them at once: "ab" then "c" equals "abc",
// so the borders between pieces leave no mark.
std::uint64_t FnvAdd(std::uint64_t hash, std::span<const std::byte> bytes) {
    for (const std::byte b : bytes) {
        hash ^= static_cast<std::uint64_t>(b);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::filesystem::path BackdropCache::FileOf(std::uint64_t key) const {
    // 9 + 16 + 7 characters and the terminator need 33 bytes. Key 255 becomes
    // backdrop-00000000000000ff.pixels.
    char name[48];
    std::snprintf(name, sizeof name, "%.*s%016llx%.*s", static_cast<int>(kPrefix.size()), kPrefix.data(),
                  static_cast<unsigned long long>(key), static_cast<int>(kSuffix.size()), kSuffix.data());
    return _folder / name;
}

std::optional<std::vector<std::uint32_t>> BackdropCache::Read(std::uint64_t key, std::int32_t width,
                                                              std::int32_t height) const {
    if (!Enabled() || width <= 0 || height <= 0) return std::nullopt;
    const File file(std::fopen(FileOf(key).c_str(), "rb"));
    if (!file) return std::nullopt;
    Header header{};
    if (std::fread(&header, sizeof header, 1, file.get()) != 1) return std::nullopt;
    // Compared before the allocation, so the buffer's size comes from the caller and not from the
    // file.
    if (header.magic != kMagic || header.key != key || header.width != width || header.height != height)
        return std::nullopt;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (std::fread(pixels.data(), sizeof(std::uint32_t), pixels.size(), file.get()) != pixels.size())
        return std::nullopt;
    if (std::fgetc(file.get()) != EOF) return std::nullopt;  // longer than its header says
    if (Checksum(pixels) != header.checksum) return std::nullopt;
    return pixels;
}

bool BackdropCache::Write(std::uint64_t key, std::int32_t width, std::int32_t height,
                          std::span<const std::uint32_t> pixels) const {
    if (!Enabled() || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::error_code ec;
    // The error is not looked at here: a folder that could not be made shows up as the failed open
    // below.
    std::filesystem::create_directories(_folder, ec);
    const std::filesystem::path target = FileOf(key);
    std::filesystem::path scratch = target;
    scratch += ".part-" + std::to_string(static_cast<long long>(::getpid()));
    Header header{};
    header.magic = kMagic;
    header.key = key;
    header.width = width;
    header.height = height;
    header.checksum = Checksum(pixels);
    {
        // The inner block closes the file before the rename. The flush brings a full disk to light
        // while the scratch file can still be dropped.
        const File file(std::fopen(scratch.c_str(), "wb"));
        if (!file) return false;
        const bool written =
            std::fwrite(&header, sizeof header, 1, file.get()) == 1 &&
            std::fwrite(pixels.data(), sizeof(std::uint32_t), pixels.size(), file.get()) == pixels.size() &&
            std::fflush(file.get()) == 0;
        if (!written) {
            std::filesystem::remove(scratch, ec);
            return false;
        }
    }
    // Scratch and target share a folder, so this replaces an older picture of the key in one step.
    std::filesystem::rename(scratch, target, ec);
    if (ec) {
        std::filesystem::remove(scratch, ec);
        return false;
    }
    // Must follow the rename: Prune deletes scratch files, this one included if it still had its
    // scratch name.
    Prune(target);
    return true;
}

// Age is the time of writing, as reading a picture does not renew it. The picture just written is
// left out of the list and has a place reserved.
void BackdropCache::Prune(const std::filesystem::path& keep) const {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    for (std::filesystem::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (IsLeftScratch(path)) {
            // A separate error code, because a failure stored in ec would end the loop.
            std::error_code removeError;
            std::filesystem::remove(path, removeError);
            continue;
        }
        if (!IsBackdropFile(path) || path == keep) continue;
        std::error_code timeError;
        const auto time = it->last_write_time(timeError);
        if (!timeError) files.emplace_back(time, path);
    }
    if (files.size() < kMaxFiles) return;
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest first, the first three stay beside the kept one. With five others, indices 3 and 4
    // are removed and four files remain.
    for (std::size_t i = kMaxFiles - 1; i < files.size(); ++i) std::filesystem::remove(files[i].second, ec);
}

}  // namespace zo

/*
 * Converts between RGBA pixels and PNG bytes in memory with libpng's simplified API; the two file
 * functions wrap the two memory ones. A failure returns an empty result or false, and its reason
 * goes out through the optional error string. Saving touches the target path only after encoding
 * and writing have succeeded.
 */
#include "platform/render/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/file_text.h"

namespace zo {
namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

png_image MakeRgbaHeader(const Image& image) {
    png_image header;
    // libpng needs the control structure zeroed, its opaque pointer null, and the version set
    // before the first call.
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    header.width = static_cast<png_uint_32>(image.width);
    header.height = static_cast<png_uint_32>(image.height);
    header.format = PNG_FORMAT_RGBA;
    return header;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image, std::string* error) {
    // libpng is given no buffer length, so the size must match beforehand: a 2 x 3 image needs 24
    // bytes. Widening before the multiplication keeps large dimensions from overflowing 32 bits.
    if (image.Empty() ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        SetError(error, "cannot encode an empty or inconsistent image as PNG");
        return {};
    }
    png_image header = MakeRgbaHeader(image);
    png_alloc_size_t size = 0;
    // First pass measures, second pass writes.
    if (!png_image_write_to_memory(&header, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        SetError(error, std::string("PNG encoding failed: ") + header.message);
        png_image_free(&header);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&header, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        SetError(error, std::string("PNG encoding failed: ") + header.message);
        png_image_free(&header);
        return {};
    }
    // The second pass sets size to the number of bytes it wrote.
    bytes.resize(size);
    return bytes;
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    // The length test comes first because the signature check reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        SetError(error, "not a PNG file");
        return std::nullopt;
    }
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, bytes.data(), bytes.size())) {
        SetError(error, std::string("damaged PNG: ") + header.message);
        png_image_free(&header);
        return std::nullopt;
    }
    // Set between begin and finish, this makes libpng convert palette, grey or 16-bit input to
    // four bytes per pixel, the layout the buffer must have room for.
    header.format = PNG_FORMAT_RGBA;
    Image image(static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height));
    if (!png_image_finish_read(&header, nullptr, image.pixels.data(), 0, nullptr)) {
        SetError(error, std::string("damaged PNG: ") + header.message);
        png_image_free(&header);
        return std::nullopt;
    }
    return image;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodePng(image, error);
    if (bytes.empty()) return false;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered data, so the one check below catches a failed open, a failed
        // write and a late error such as a full disk.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            SetError(error, "cannot write " + path);
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
    std::string text, why;
    if (!ReadFileText(path, kMaxAssetFileBytes, text, why)) {
        SetError(error, why);
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    std::optional<Image> image = DecodePng({data, text.size()}, &why);
    // DecodePng fills why on each failure path, so only the file's path has to be added.
    if (!image) SetError(error, path + ": " + why);
    return image;
}

}  // namespace zo

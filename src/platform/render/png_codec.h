#pragma once
/// PNG encoding and decoding of RGBA images (libpng).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/image.h"

namespace zo {

/// The image as PNG file bytes (8-bit RGBA). Empty when the image is empty or encoding fails;
/// `error` (optional) then says why.
std::vector<std::uint8_t> EncodePng(const Image& image, std::string* error = nullptr);

/// Reads PNG file bytes of any colour type into RGBA. Nothing on damaged or non-PNG input;
/// `error` (optional) then says why.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

/// Encodes and writes the image to `path`, replacing the file in one step (written beside it
/// under a temporary name, then renamed), so a reader never sees half a file.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);

/// Reads and decodes a PNG file.
std::optional<Image> ReadPng(const std::string& path, std::string* error = nullptr);

}  // namespace zo

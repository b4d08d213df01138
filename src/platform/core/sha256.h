#pragma once
/// SHA-256 (FIPS 180-4) of a text, computed here so that every build of the game (the desktop,
/// arm64, the browser) and the verifier get the same digest without a crypto library.
#include <array>
#include <cstdint>
#include <string_view>

namespace zo {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);

}  // namespace zo

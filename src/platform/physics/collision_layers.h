#pragma once
/// Collision layers: up to 32 named layers and the symmetric matrix of which layers meet.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

/// Number of collision layers; layers are numbered 0 .. kMaxCollisionLayers - 1.
inline constexpr std::int32_t kMaxCollisionLayers = 32;

/// Layer names and the layer matrix. No two layers meet until SetMeet says so, a layer with
/// itself included. Layer numbers outside 0 .. kMaxCollisionLayers - 1 are ignored by the
/// setters and read as unnamed layers that meet nothing.
class CollisionLayers {
public:
    /// True for 0 .. kMaxCollisionLayers - 1.
    static constexpr bool IsLayer(std::int32_t layer) { return layer >= 0 && layer < kMaxCollisionLayers; }

    /// Names `layer`. Fails (false) when the layer is out of range or another layer has the name.
    /// An empty name clears the layer's name.
    bool SetName(std::int32_t layer, std::string_view name);
    /// The layer's name; empty when unnamed.
    std::string_view Name(std::int32_t layer) const;
    /// The layer of that name, or -1.
    std::int32_t Find(std::string_view name) const;

    /// Says whether layers `a` and `b` meet; the matrix stays symmetric.
    void SetMeet(std::int32_t a, std::int32_t b, bool meet);
    bool Meet(std::int32_t a, std::int32_t b) const;
    /// Bit `b` set when `layer` meets layer b.
    std::uint32_t MeetMask(std::int32_t layer) const { return IsLayer(layer) ? _meets[Index(layer)] : 0u; }

private:
    static std::size_t Index(std::int32_t layer) { return static_cast<std::size_t>(layer); }

    std::array<std::uint32_t, kMaxCollisionLayers> _meets{};
    std::array<std::string, kMaxCollisionLayers> _names;
};

}  // namespace zo

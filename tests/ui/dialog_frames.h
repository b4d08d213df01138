#pragma once
/// How long the interface tests let a dialog open or close: its scale and fade take 0.3 s of real
/// time, 18 frames.
namespace zo {
inline constexpr int kDialogFrames = 18;
}  // namespace zo

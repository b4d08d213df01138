#pragma once
namespace zo {
/// Registers the on-screen joystick's component types (OnScreenStick, OnScreenButton) for scene data.
void RegisterInputComponents();
}  // namespace zo

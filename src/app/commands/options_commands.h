// The Options menu's commands: the three checks, the wire-frame angle, the background and the
// preferences with what the window applies after the preferences close.
#pragma once

namespace vx {

struct TCommandContext;

// Options > Use Animation: the check toggles, the transition time becomes 1.5 s or 0.
void ToggleUseAnimation();
// Options > Hardware Acceleration: the warning when it is switched on (unless "Don't show me
// again." was ticked), the check and the stored setting inverted, the view rebuilt.
void ToggleHardwareAcceleration(TCommandContext& c);
void ChangeWireFrameAngleCommand(TCommandContext& c);
void BackgroundCommand(TCommandContext& c);
void PreferencesCommand(TCommandContext& c);

}  // namespace vx

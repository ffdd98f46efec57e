// The questions of the first start of a new installation, asked by the settings reader while
// the stored "FirstStart" is below 80. They go through the message-box hook (hooks.h).
#pragma once

namespace vx {

// Reads g.Settings (HardwareAcceleration, Units, Smooth_Angle) and g.Startup.LocaleUnits. Both
// answers start false: take_system_units when the user accepts the system's units, no_smoothing
// when the user turns the creation of smoothing information off.
void StartupQuestions(bool& take_system_units, bool& no_smoothing);

}  // namespace vx

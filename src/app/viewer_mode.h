// The program as the viewer of a published file: the fixed settings it starts with instead of
// the user's, the window it opens in, the start dialog of a published file with its layout,
// and the start-up decisions that follow the reading of the carried data.
//
// The run is the viewer when the entry sets g.Startup.ViewerMode (and g.Startup.ExeCarriesData when
// its own program file carries the scene) before the main window is created. Reading the carried
// data belongs to the publish side (ReadCarriedSettings), bound with SetCarriedSettingsReader;
// unbound, nothing can be read.
#pragma once

#include "model/settings.h"
#include "model/settings_values.h"
#include "publish/viewer/carried_settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

// The settings of a viewer that carries its own scene (the user's settings are not read).
// ShowTips is not a stored value: the caller sets it from the tip version, which is still read.
void ApplyViewerSettings(TSettingValues& s, uint8_t locale_units, bool wheel_mouse,
                         bool draw_strips_active);

// The viewer's window: (0, 0, 800, 640) fitted into the work area.
struct TWindowBox {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};
TWindowBox ViewerWindowBox(const TScreenRect& work_area);

// ---- Start dialog ----

struct TControlPlace {
  bool Visible = true;
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// Client size and places of TStartExeBox's controls: with or without a start message, and as
// the viewer of its own data or not (then only Start remains, in the middle).
struct TStartExeLayout {
  int ClientWidth = 397, ClientHeight = 301;
  TControlPlace Logo, Link, Maker, HWGroup, Memo, NoMessage, LicenseLabel, LicenseButton, Start,
      Abort;
};
TStartExeLayout StartExeBoxLayout(bool has_message, bool viewer);
// The start message as shown: at most 2001 bytes, never cut inside a character.
std::string StartMessageShown(const std::string& message);

// Reads what a published (or native) file carries before its scene (carried_settings.h).
using TCarriedSettingsReader =
    std::function<TCarriedSettings(const std::string& file, int64_t offset)>;
void SetCarriedSettingsReader(TCarriedSettingsReader reader);

// Shows the start dialog (message, as viewer); returns true for Start and leaves the state of
// the hardware-acceleration box in hardware_acceleration (given its starting state).
using TStartDialogRunner =
    std::function<bool(const std::string& message, bool viewer, bool& hardware_acceleration)>;
// Replaces the Qt dialog (tests); an empty function restores it.
void SetStartDialogRunner(TStartDialogRunner runner);

// Reads the carried settings of `file` from `offset`, applies them and shows the start dialog:
// when the data carry a start message, and always when the program is the viewer of its own data
// (g.Startup.ExeCarriesData). As that viewer, data that cannot be found (or are damaged, which
// is said first) lead to the open dialog "Open File with Vexlora Viewer", whose file then takes
// the place of `file`; a cancelled dialog sets g.Mesh.OperationFailed. Abort in the start dialog
// sets g.Startup.ViewerStartCancelled and g.Mesh.OperationFailed; Start takes the box into
// g.Settings.HardwareAcceleration; g.Load.ViewOnlyData follows the data.
void ViewerOpenFile(std::string& file, int64_t offset);
// The same for a file whose name stays (the loader's).
inline void ViewerOpenFile(const std::string& file, int64_t offset) {
  std::string name = file;
  ViewerOpenFile(name, offset);
}
// Applies what the settings section of a published file says (its flags: smooth shading, render
// mode, back faces; the message; unless the flags say otherwise the background, the start view
// and the angles). As the viewer of its own data also the display settings it starts with.
void ApplyCarriedSettings(const TCarriedSettings& c, bool own);

inline constexpr char kOpenWithViewerTitle[] = "Open File with Vexlora Viewer";

// The form's start-up after the carried data were read (or not).
struct TViewerStartOutcome {
  bool HideElementList = false;
  bool ShowNoDataMessage = false;  // "No Data loaded. Application terminated."
  bool AbortStart = false;
  bool StartDelayedLoader = false;  // TimerFreeViewerLoader with tag 1
};
TViewerStartOutcome ViewerStartOutcome(bool exe_carries_data, bool operation_failed,
                                       bool cancelled);

inline constexpr char kNoDataMessage[] = "No Data loaded. Application terminated.";

}  // namespace vx

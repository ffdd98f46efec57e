// The Options menu's commands.

#include "app/commands/options_commands.h"

#include "app/commands/command_rows.h"
#include "app/commands/display_commands.h"
#include "app/dialogs/background_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/preferences_box.h"
#include "app/preferences_model.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "model/dialog_answers.h"
#include "model/hooks.h"
#include "model/settings.h"

namespace vx {

namespace {

// Every command that opens a dialog first stops what runs on the view.
void Prepare() {
  StopAutoRotation();
  CancelZoomInMode();
}

}  // namespace

void ToggleUseAnimation() {
  TOptionChecks& o = g.UiState.Options;
  o.UseAnimation = !o.UseAnimation;
  g.Settings.AniTime = o.UseAnimation ? 1.5f : 0.0f;
}

void ToggleHardwareAcceleration(TCommandContext& c) {
  TOptionChecks& options = c.UiState.Options;
  if (!options.HardwareAcceleration)
    MessageDlgDontShowAgain(kHardwareAccelerationWarning, TMsgDlgType::Warning, mbOK, 0,
                            "Dlg_HWAcceleration");
  options.HardwareAcceleration = !options.HardwareAcceleration;
  g.Settings.HardwareAcceleration = !g.Settings.HardwareAcceleration;
  // The renderer follows the stored choice when the program starts next.
  StoreHardwareAcceleration(g.Settings.HardwareAcceleration);
  c.Window.RecreateView();
}

void ChangeWireFrameAngleCommand(TCommandContext& c) {
  Prepare();
  ChangeWireFrameAngle(c.Window.DialogParent());
}

void BackgroundCommand(TCommandContext& c) {
  Prepare();
  TBackgroundHost host;
  host.SetCurrentRenderState = [&c] { c.Window.RefreshRenderState(); };
  host.PaintMainView = [&c] { c.Window.PaintNow(); };
  {
    TBackGroundBox box(host, c.Window.DialogParent());
    ExecDialog(box);
  }
  c.Redraw();
}

void PreferencesCommand(TCommandContext& c) {
  Prepare();
  const TPreferencesBefore before = PreferencesBefore(g);
  {
    TPreferencesBox box(c.Window.DialogParent());
    ExecDialog(box);
  }
  const TPreferencesFollowUp f =
      PlanPreferencesFollowUp(before, g, c.Is3DMode(), c.UiState.LightNormal);
  const TSettingValues& s = g.Settings;
  if (f.HardwareWarning)
    CenteredMessageDlg(kHardwareAccelerationWarning, TMsgDlgType::Warning, mbOK);
  if (f.HardwareCheck) {
    c.UiState.Options.HardwareAcceleration = s.HardwareAcceleration;
    c.Window.RecreateView();
  }
  if (f.PreHighlightCheck) c.UiState.Options.PreHighlight = s.PreHighlighte;
  switch (f.BackFaces) {
    case TBackFaceChoice::SameColor:
      RunCommand(TCommandId::BackfacesSameColor, c);
      break;
    case TBackFaceChoice::BackColor:
      RunCommand(TCommandId::BackfacesBackColor, c);
      break;
    case TBackFaceChoice::None:
      RunCommand(TCommandId::BackfacesNone, c);
      break;
    case TBackFaceChoice::Unchecked:
      break;
  }
  if (f.ResetLight)
    for (int i = 0; i < 4; ++i) g.Display.LightPositionCurrent[i] = s.LightPosition[i];
  if (f.RightPanelWidth) {
    c.UiState.RightPanelWidth = s.InfoWindowSize;
    c.Sync();  // the right panel takes the width
    c.Window.RelayOut();
  }
  if (f.TogglePerspective) RunCommand(TCommandId::Perspective, c);
  if (f.SmallLines) c.UiState.Panel2D.SmallLines = s.UseSmallLines;  // the check box follows
  if (f.CalcStatusBar) c.Window.CalcStatusBar();
  if (f.Redraw) c.Redraw();
  c.Sync();
}

std::vector<TCommandDef> OptionsCommandRows() {
  using namespace rows;
  return {
      {Id::PreHighlight,
       "Pre-Highlight",
       {{"MM_Options_PreHighlight", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.PreHighlight),
       [](TCommandContext&) { g.UiState.Options.PreHighlight = !g.UiState.Options.PreHighlight; }},
      {Id::UseAnimation,
       "Use Animation",
       {{"MM_Options_UseAnimation", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.UseAnimation),
       [](TCommandContext&) { ToggleUseAnimation(); }},
      {Id::HardwareAcceleration,
       "Hardware Acceleration",
       {{"MM_Options_HWAcceleration", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Options.HardwareAcceleration),
       ToggleHardwareAcceleration},
      {Id::ChangeWireFrameAngle,
       "Change Wire Frame Angle...",
       {{"MM_Options_ChangeWireFrameAngle", P::MenuItem, -1, Is3D}},
       K::Plain,
       nullptr,
       ChangeWireFrameAngleCommand},
      {Id::Background,
       "Background...",
       {{"MM_Options_Background", P::MenuItem, -1, Is3D}},
       K::Plain,
       nullptr,
       BackgroundCommand},
      {Id::Preferences,
       "Preferences...",
       {{"MM_Options_Preferences", P::MenuItem}},
       K::Plain,
       nullptr,
       PreferencesCommand},
  };
}

TMenuDef OptionsMenu() {
  using namespace rows;
  return {"MM_Options",
          "&Options",
          {Item(Id::PreHighlight), Item(Id::UseAnimation), Item(Id::HardwareAcceleration),
           Separator("MM_Options_N1", Is3D), Item(Id::ChangeWireFrameAngle), Item(Id::Background),
           Item(Id::Preferences)}};
}

}  // namespace vx

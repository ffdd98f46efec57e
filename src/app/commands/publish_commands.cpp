// The File menu's output commands and their tool buttons: publishing as a program or a native
// file, 3D-PDF, printing, pictures.

#include "app/commands/publish_commands.h"

#include "app/commands/command_rows.h"
#include "app/dialogs/export_preview_box.h"
#include "app/print_target.h"
#include "app/publish_pdf.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "model/hooks.h"
#include "publish/save_commands.h"

namespace vx {

namespace {

// The scene published as a viewer program (format 1) or a native file (format 2): the view's
// work stopped, then the target asked for and the publish dialog.
void PublishAs(TCommandContext& c, int format) {
  StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  PublishFileDialog(true, format);
  c.Sync();
}

void PublishExeCommand(TCommandContext& c) { PublishAs(c, 1); }
void PublishVxlCommand(TCommandContext& c) { PublishAs(c, 2); }

// File > Publish 3D-PDF and its tool button, then the status text cleared.
void Publish3DPDFCommand(TCommandContext& c) {
  Publish3DPDF(c);
  Ui().StatusBarText("");
}

// The 3D-PDF is made of the 3D data, in 3D mode only.
bool Publish3DPDFPossible(const TProgramState& p) { return rows::Is3D(p) && p.Scene.Data3DLoaded; }

// The export preview dialog in its mode; the view is drawn again from the window's state.
void RunExportPreview(TCommandContext& c, TExportMode mode) {
  {
    TExportPreviewBox box(mode, c.Window.DialogParent());
    ExecDialog(box);
  }
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  c.Redraw();
}

}  // namespace

// File > Print: the export preview dialog for the printer, once a printer is installed.
void PrintCommand(TCommandContext& c) {
  StopAutoRotation();
  CancelZoomInMode();
  if (InstalledPrinters().empty()) {
    CenteredMessageDlg("Please install a Printer.", TMsgDlgType::Error, mbOK);
    return;
  }
  RunExportPreview(c, TExportMode::Print);
}

// File > Create Picture: the export preview dialog for a picture file.
void CreatePictureCommand(TCommandContext& c) {
  StopAutoRotation();
  CancelZoomInMode();
  RunExportPreview(c, TExportMode::Picture);
}

std::vector<TCommandDef> PublishCommandRows() {
  using namespace rows;
  return {
      {Id::PublishExeVxl,
       "&Publish EXE / VXL...",
       {{"MM_File_PublishEXEVXL", P::MenuItem, -1, NotViewer}},
       K::Plain,
       nullptr,
       PublishExeCommand},
      {Id::PublishButton,
       "Publish",
       {{"TBTop_SaveAll", P::TopButton, 3, NotViewer}},
       K::Plain,
       nullptr,
       PublishExeCommand},
      {Id::PublishExe,
       "Publish as *.exe",
       {{"PM_SaveAll_WRL", P::PopupItem}},
       K::Plain,
       nullptr,
       PublishExeCommand},
      {Id::PublishVxl,
       "Publish as *.vxl",
       {{"PM_SaveAll_VXL", P::PopupItem}},
       K::Plain,
       nullptr,
       PublishVxlCommand},
      {Id::Publish3DPDF,
       "Publish 3D-P&DF...",
       {{"MM_File_Publish3DPDF", P::MenuItem, -1, NotViewer},
        {"TBTop_Publish3DPDF", P::TopButton, 4, Editor3D, "Publish 3D-PDF"}},
       K::Plain,
       nullptr,
       Publish3DPDFCommand,
       "",
       0,
       Publish3DPDFPossible},
      {Id::Print,
       "P&rint...",
       {{"MM_File_Print", P::MenuItem}, {"TBTop_Print", P::TopButton, 5, nullptr, "Print"}},
       K::Plain,
       nullptr,
       PrintCommand},
      {Id::CreatePicture,
       "Create P&icture...",
       {{"MM_File_CreatePicture", P::MenuItem},
        {"TBTop_CreatePicture", P::TopButton, 37, nullptr, "Create Picture"}},
       K::Plain,
       nullptr,
       CreatePictureCommand},
  };
}

}  // namespace vx

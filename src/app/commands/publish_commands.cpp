// The File menu's output commands and their tool buttons: publishing as a program or a native
// file, 3D-PDF, printing, pictures.

#include "app/commands/command_rows.h"
#include "app/publish_pdf.h"
#include "model/hooks.h"

namespace vx {

namespace {

// File > Publish 3D-PDF and its tool button, then the status text cleared.
void Publish3DPDFCommand(TCommandContext& c) {
  Publish3DPDF(c);
  Ui().StatusBarText("");
}

// The 3D-PDF is made of the 3D data, in 3D mode only.
bool Publish3DPDFPossible(const TProgramState& p) { return rows::Is3D(p) && p.Scene.Data3DLoaded; }

}  // namespace

std::vector<TCommandDef> PublishCommandRows() {
  using namespace rows;
  return {
      {Id::PublishExeVxl,
       "&Publish EXE / VXL...",
       {{"MM_File_PublishEXEVXL", P::MenuItem, -1, NotViewer}}},
      {Id::PublishButton, "Publish", {{"TBTop_SaveAll", P::TopButton, 3, NotViewer}}},
      {Id::PublishExe, "Publish as *.exe", {{"PM_SaveAll_WRL", P::PopupItem}}},
      {Id::PublishVxl, "Publish as *.vxl", {{"PM_SaveAll_VXL", P::PopupItem}}},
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
       {{"MM_File_Print", P::MenuItem}, {"TBTop_Print", P::TopButton, 5, nullptr, "Print"}}},
      {Id::CreatePicture,
       "Create P&icture...",
       {{"MM_File_CreatePicture", P::MenuItem},
        {"TBTop_CreatePicture", P::TopButton, 37, nullptr, "Create Picture"}}},
  };
}

}  // namespace vx

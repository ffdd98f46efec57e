// The File menu's output commands and their tool buttons: publishing as a program or a native
// file, 3D-PDF, printing, pictures.

#include "app/commands/command_rows.h"

namespace vx {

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
       {{"MM_File_Publish3DPDF", P::MenuItem, -1, NotViewer}}},
      {Id::Publish3DPDFButton,
       "Publish 3D-PDF",
       {{"TBTop_Publish3DPDF", P::TopButton, 4, Editor3D}}},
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

// The File menu's scene commands: New Scene, Load, the recent files, Save, Save as, Exit. The
// publishing, printing and picture items of the menu are commands/publish_commands.cpp.

#include "app/commands/command_rows.h"

#include "app/commands/command_handlers.h"

namespace vx {

std::vector<TCommandDef> FileCommandRows() {
  using namespace rows;
  return {
      {Id::NewScene,
       "&New Scene",
       {{"MM_File_NewScene", P::MenuItem}, {"TBTop_NewScene", P::TopButton, 0}},
       K::Plain,
       nullptr,
       RunNewScene,
       "Ctrl+N"},
      {Id::Load,
       "&Load...",
       {{"MM_File_Load", P::MenuItem}, {"TBTop_Load", P::TopButton, 1, nullptr, "Load"}},
       K::Plain,
       nullptr,
       RunLoad,
       "Ctrl+O"},
      {Id::Save,
       "&Save",
       {{"MM_File_Save", P::MenuItem, -1, NotViewer},
        {"TBTop_Save", P::TopButton, 2, NotViewer, "Save"}},
       K::Plain,
       nullptr,
       RunSave,
       "Ctrl+S"},
      {Id::SaveAs,
       "Save ... as",
       {{"MM_File_SaveAs", P::MenuItem, -1, NotViewer},
        {"PM_Save_SaveAs", P::PopupItem, -1, nullptr, "Save ... as"}},
       K::Plain,
       nullptr,
       RunSaveAs},
      {Id::Exit,
       "E&xit",
       {{"MM_File_Exit", P::MenuItem}, {"TBTop_Exit", P::TopButton, 38, nullptr, "Exit"}},
       K::Plain,
       nullptr,
       RunExit,
       "Ctrl+Q"},
  };
}

TMenuDef FileMenu() {
  using namespace rows;
  return {"MM_File",
          "&File",
          {Item(Id::NewScene), Item(Id::Load), Submenu("MM_File_MRU", "&Recent Files"),
           Separator("MM_File_N1", NotViewer), Item(Id::Save), Item(Id::SaveAs),
           Item(Id::PublishExeVxl), Item(Id::Publish3DPDF), Separator("MM_File_N2"),
           Item(Id::Print), Item(Id::CreatePicture), Separator("MM_File_N3"), Item(Id::Exit)}};
}

}  // namespace vx

#include "app/commands/command_handlers.h"

#include "app/main_window.h"

namespace vx {

void RunMode3D(TCommandContext& c) { c.Form->Switch2D3D(true, false); }
void RunMode2D(TCommandContext& c) { c.Form->Switch2D3D(false, false); }
void RunSwitch2D3D(TCommandContext& c) { c.Form->Switch2D3D(!c.Is3DMode(), false); }
void RunNewScene(TCommandContext& c) { c.Form->NewSceneCommand(); }
void RunLoad(TCommandContext& c) { c.Form->LoadCommand(); }
void RunSave(TCommandContext& c) { c.Form->SaveCommand(); }
void RunSaveAs(TCommandContext& c) { c.Form->SaveAsCommand(); }
void RunExit(TCommandContext& c) { c.Form->close(); }
void RunHelp(TCommandContext& c) { c.Form->FormHelp(); }
void RunLicenseTerms(TCommandContext& c) { c.Form->ShowLicenseTerms(); }

}  // namespace vx

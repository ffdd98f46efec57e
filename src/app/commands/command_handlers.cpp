#include "app/commands/command_handlers.h"

#include "app/main_window.h"

namespace vx {

void RunMode3D(TglRender& w) { w.Switch2D3D(true, false); }
void RunMode2D(TglRender& w) { w.Switch2D3D(false, false); }
void RunSwitch2D3D(TglRender& w) { w.Switch2D3D(!w.Is3DMode(), false); }
void RunNewScene(TglRender& w) { w.NewSceneCommand(); }
void RunLoad(TglRender& w) { w.LoadCommand(); }
void RunSave(TglRender& w) { w.SaveCommand(); }
void RunSaveAs(TglRender& w) { w.SaveAsCommand(); }
void RunExit(TglRender& w) { w.close(); }
void RunHelp(TglRender& w) { w.FormHelp(); }
void RunLicenseTerms(TglRender& w) { w.ShowLicenseTerms(); }

}  // namespace vx

// What the window's built commands do: each calls one procedure of the window or below it.
#pragma once

namespace vx {

class TglRender;

void RunMode3D(TglRender& w);
void RunMode2D(TglRender& w);
void RunSwitch2D3D(TglRender& w);
void RunNewScene(TglRender& w);
void RunLoad(TglRender& w);
void RunSave(TglRender& w);
void RunSaveAs(TglRender& w);
void RunExit(TglRender& w);
void RunHelp(TglRender& w);
void RunLicenseTerms(TglRender& w);

}  // namespace vx

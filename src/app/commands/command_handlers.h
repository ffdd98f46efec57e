// What the window's built commands do: each calls one procedure of the window or below it.
#pragma once

namespace vx {

struct TCommandContext;

void RunMode3D(TCommandContext& c);
void RunMode2D(TCommandContext& c);
void RunSwitch2D3D(TCommandContext& c);
void RunNewScene(TCommandContext& c);
void RunLoad(TCommandContext& c);
void RunSave(TCommandContext& c);
void RunSaveAs(TCommandContext& c);
void RunExit(TCommandContext& c);
void RunHelp(TCommandContext& c);
void RunLicenseTerms(TCommandContext& c);

}  // namespace vx

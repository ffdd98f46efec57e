#include "model/globals.h"

namespace vx {

TProgramState g;
TScenePools gPools;

void ResetProgramState() {
  g = TProgramState();
  gPools.Release();
}

void InitViewShellState(TcView& view, int file, int shell, bool visible) {
  if (static_cast<int>(view.FileStates.size()) <= file) view.FileStates.resize(file + 1);
  auto& states = view.FileStates[file];
  if (static_cast<int>(states.size()) <= shell) states.resize(shell + 1);
  states[shell] = TShellViewState();
  states[shell].Visible = visible ? 1 : 0;
}

}  // namespace vx

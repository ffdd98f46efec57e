#include "model/globals.h"

namespace vx {

TProgramState g;
TScenePools gPools;

void ResetProgramState(bool keep_pool_memory) {
  g = TProgramState();
  if (keep_pool_memory)
    gPools.Recycle();
  else
    gPools.Release();
}

void InitViewShellState(TcView& view, int file, int shell, bool visible) {
  if (static_cast<int>(view.FileStates.size()) <= file) view.FileStates.resize(file + 1);
  auto& states = view.FileStates[file];
  if (static_cast<int>(states.size()) <= shell) states.resize(shell + 1);
  states[shell] = TShellViewState();
  states[shell].Visible = visible ? 1 : 0;
}

int AddCustomViewRecord(bool is_3d) {
  auto& views = g.Scene.CustomViews;
  int p = static_cast<int>(views.size());
  if (is_3d) {
    for (int i = 0; i < static_cast<int>(views.size()); ++i) {
      if (views[i].Kind == kViewKind2D) {
        p = i;
        break;
      }
    }
  }
  views.insert(views.begin() + p, TcView());
  for (TAnimation& a : g.Scene.Animations)
    for (int32_t& v : a.ViewIndices)
      if (v >= p) ++v;
  return p;
}

}  // namespace vx

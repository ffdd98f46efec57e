#include "display/tool_overlays.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "model/globals.h"
#include "model/scene_files.h"

namespace vx {

namespace {

// A shell row that is selected itself or lies below a selected row.
bool UnderSelectedRow(const TVTNode* n) {
  for (; n; n = n->Parent)
    if (n->Selected) return true;
  return false;
}

}  // namespace

void MarkDraggedShells() {
  ForEachFileShell([](int, int, TShell& s) { s.DrawMark = 0; });
  if (!g.Display.DrawFlags.Dragging) return;
  const TRenderState& r = g.Display.CurrentRenderState;
  if (r.ToolMode == kToolLayout || r.ToolMode == kToolPlacement) {
    const int f = g.Scene.CurrentFileIndex;
    if (f >= 1 && f <= g.Scene.FileCount)
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
        g.Scene.Files[f].Shells[s].DrawMark = 1;
    return;
  }
  if (r.ToolMode != kToolExplode || g.Display.DrawFlags.Offscreen) return;
  if (g.UiState.Explode.SelectionMode == TExplodeSelection::Mouse) {
    const TShellRef p = g.Tools.ExplodePicked;
    if (p.File >= 1 && p.File <= g.Scene.FileCount && p.Shell >= 1 &&
        p.Shell <= g.Scene.Files[p.File].ShellCount)
      g.Scene.Files[p.File].Shells[p.Shell].DrawMark = 1;
    return;
  }
  for (const TVTNode* n = g.Scene.ElementTree.NextNode(); n; n = n->NextNode()) {
    if (n->ShellIndex <= 0 || n->FileIndex < 1 || n->FileIndex > g.Scene.FileCount) continue;
    if (n->ShellIndex > g.Scene.Files[n->FileIndex].ShellCount || !UnderSelectedRow(n)) continue;
    g.Scene.Files[n->FileIndex].Shells[n->ShellIndex].DrawMark = 1;
  }
}

void DrawMirrorPlane() {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (r.MirrorPlane < 1 || r.MirrorPlane > 3) return;
  const TVector3 lo = r.Camera.BoxMin, hi = r.Camera.BoxMax, m = g.Tools.MirrorCentre;
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_LIGHTING);
  DisableSectionClipPlane();
  gl.glColor4f(1, 1, 0, 1);
  // The rectangle's corners in the plane's two running coordinates (a, b).
  const float a[6] = {0, 0, 1, 1, 0, 1}, b[6] = {0, 1, 1, 0, 0, 1};
  gl.glBegin(GL_LINE_STRIP);
  for (int i = 0; i < 6; ++i) {
    if (r.MirrorPlane == 1) {
      gl.glVertex3f(a[i] ? hi.X : lo.X, b[i] ? hi.Y : lo.Y, m.Z);
    } else if (r.MirrorPlane == 2) {
      gl.glVertex3f(a[i] ? hi.X : lo.X, m.Y, b[i] ? hi.Z : lo.Z);
    } else {
      gl.glVertex3f(m.X, a[i] ? hi.Y : lo.Y, b[i] ? hi.Z : lo.Z);
    }
  }
  gl.glEnd();
}

}  // namespace vx

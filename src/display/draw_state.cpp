#include "display/draw_state.h"

#include "display/gl_library.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>

namespace vx {

void EnableTwoSidedLighting() {
  if (g.Display.DrawFlags.TwoSidedLight) return;
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  g.Display.DrawFlags.TwoSidedLight = true;
}

void DisableTwoSidedLighting() {
  if (!g.Display.DrawFlags.TwoSidedLight) return;
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  g.Display.DrawFlags.TwoSidedLight = false;
}

void EnableBackFaceCulling() {
  if (g.Display.DrawFlags.CullFace) return;
  gl.glEnable(GL_CULL_FACE);
  g.Display.DrawFlags.CullFace = true;
}

void DisableBackFaceCulling() {
  if (!g.Display.DrawFlags.CullFace) return;
  gl.glDisable(GL_CULL_FACE);
  g.Display.DrawFlags.CullFace = false;
}

void EnableSectionClipPlane() {
  if (!g.Display.DrawFlags.ClipPlane0) {
    gl.glEnable(GL_CLIP_PLANE0);
    g.Display.DrawFlags.ClipPlane0 = true;
  }
  DisableBackFaceCulling();
}

void DisableSectionClipPlane() {
  if (g.Display.DrawFlags.ClipPlane0) {
    gl.glDisable(GL_CLIP_PLANE0);
    g.Display.DrawFlags.ClipPlane0 = false;
  }
  if (g.Display.CurrentRenderState.BackfaceMode == TBackFaceChoice::None) EnableBackFaceCulling();
}

void SetSectionClipping(bool clip) {
  if (clip && OneSideKept(g.Display.CurrentRenderState.SideMode)) {
    EnableSectionClipPlane();
  } else {
    DisableSectionClipPlane();
  }
}

void ForceKnownGLSwitches() {
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  g.Display.DrawFlags.TwoSidedLight = false;
  gl.glDisable(GL_CLIP_PLANE0);
  g.Display.DrawFlags.ClipPlane0 = false;
  gl.glEnable(GL_CULL_FACE);
  g.Display.DrawFlags.CullFace = true;
}

namespace {

bool ExplodeMovesParts(TExplodeMode m) {
  return m == TExplodeMode::Move || m == TExplodeMode::Rotate;
}

// The drag-and-translate panel is shown with its move or rotate button down.
bool DragTranslatePicks() {
  const TDragTranslatePanelState& d = g.UiState.DragTranslate;
  return d.Visible && d.Mode != TDragTranslateMode::DontMove;
}

}  // namespace

bool SelectionOverlayActive() {
  const TUiState& u = g.UiState;
  const bool explode_picks =
      ExplodeMovesParts(u.Explode.Mode) || u.Explode.Mode == TExplodeMode::CopyPosition;
  return (u.Explode.Visible && explode_picks) || u.Transform.AnyVisible() || DragTranslatePicks() ||
         u.Tools.Placement;
}

bool TransformToolActive() {
  const TUiState& u = g.UiState;
  return (u.Explode.Visible && u.Explode.SelectionMode == TExplodeSelection::ElementList &&
          ExplodeMovesParts(u.Explode.Mode)) ||
         u.Transform.AnyVisible() || DragTranslatePicks() || u.Tools.Placement;
}

namespace {

// Marks shell `shell` of file `file`; 0 is every shell of the file, file 0 every file.
void MarkShells(int file, int shell) {
  const int first = file == 0 ? 1 : file;
  const int last = file == 0 ? g.Scene.FileCount : file;
  for (int f = first; f <= last; ++f) {
    if (!ValidFileIndex(f)) continue;
    TFileSet& fs = FileAt(f);
    const int count = std::min(fs.ShellCount, static_cast<int>(fs.Shells.size()) - 1);
    if (shell == 0) {
      for (int s = 1; s <= count; ++s) fs.Shells[s].Highlighted = 1;
    } else if (shell >= 1 && shell <= count) {
      fs.Shells[shell].Highlighted = 1;
    }
  }
}

}  // namespace

void MarkHighlightedShells(bool main_view) {
  for (int f = 1; f < static_cast<int>(g.Scene.Files.size()); ++f) {
    for (TShell& s : g.Scene.Files[f].Shells) s.Highlighted = 0;
  }
  if (g.Display.CurrentRenderState.HighlightBlink) {
    for (const TVTNode* node : g.Scene.HintShells) {
      // A hint node always names a file; a node of the root would mark nothing sensible.
      if (node && node->FileIndex > 0) MarkShells(node->FileIndex, node->ShellIndex);
    }
  }
  if (main_view && SelectionOverlayActive()) {
    for (const TVTNode* node : g.Scene.ExplodeShells) {
      if (node) MarkShells(node->FileIndex, node->FileIndex == 0 ? 0 : node->ShellIndex);
    }
  }
  if (g.Pick.HoverElementKind == kPickKindElementBox && g.Pick.HoverElementFile > 0) {
    MarkShells(g.Pick.HoverElementFile, g.Pick.HoverElementShell);
  }
}

TVector3 RotatedVertex(const TVector3& p) {
  const TMatrix4& r = g.Display.DragRotation;
  const TVector3& c = g.Display.DragRotationCentre;
  const float x = p.X - c.X, y = p.Y - c.Y, z = p.Z - c.Z;
  // Row vector times matrix: the same turn glMultMatrixf gives the dragged shells.
  return {x * r[0] + y * r[4] + z * r[8] + c.X, x * r[1] + y * r[5] + z * r[9] + c.Y,
          x * r[2] + y * r[6] + z * r[10] + c.Z};
}

TVector3 RotatedNormal(const TVector3& n) {
  const TMatrix4& r = g.Display.DragRotation;
  return {n.X * r[0] + n.Y * r[4] + n.Z * r[8], n.X * r[1] + n.Y * r[5] + n.Z * r[9],
          n.X * r[2] + n.Y * r[6] + n.Z * r[10]};
}

void EmitRotatedVertex(const TVector3& p) {
  const TVector3 q = RotatedVertex(p);
  const float v[3] = {q.X, q.Y, q.Z};
  gl.glVertex3fv(v);
}

void EmitRotatedNormal(const TVector3& n) {
  const TVector3 m = RotatedNormal(n);
  const float v[3] = {m.X, m.Y, m.Z};
  gl.glNormal3fv(v);
}

}  // namespace vx

#include "display/draw_state.h"

#include "display/gl_library.h"
#include "model/globals.h"

#include <algorithm>

namespace vx {

void EnableTwoSidedLighting() {
  if (g.DrawFlags.TwoSidedLight) return;
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  g.DrawFlags.TwoSidedLight = true;
}

void DisableTwoSidedLighting() {
  if (!g.DrawFlags.TwoSidedLight) return;
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  g.DrawFlags.TwoSidedLight = false;
}

void EnableBackFaceCulling() {
  if (g.DrawFlags.CullFace) return;
  gl.glEnable(GL_CULL_FACE);
  g.DrawFlags.CullFace = true;
}

void DisableBackFaceCulling() {
  if (!g.DrawFlags.CullFace) return;
  gl.glDisable(GL_CULL_FACE);
  g.DrawFlags.CullFace = false;
}

void EnableSectionClipPlane() {
  if (!g.DrawFlags.ClipPlane0) {
    gl.glEnable(GL_CLIP_PLANE0);
    g.DrawFlags.ClipPlane0 = true;
  }
  DisableBackFaceCulling();
}

void DisableSectionClipPlane() {
  if (g.DrawFlags.ClipPlane0) {
    gl.glDisable(GL_CLIP_PLANE0);
    g.DrawFlags.ClipPlane0 = false;
  }
  if (g.CurrentRenderState.BackfaceMode == 3) EnableBackFaceCulling();
}

void SetSectionClipping(bool clip) {
  if (clip && g.CurrentRenderState.SideMode < 3) {
    EnableSectionClipPlane();
  } else {
    DisableSectionClipPlane();
  }
}

void ForceKnownGLSwitches() {
  gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  g.DrawFlags.TwoSidedLight = false;
  gl.glDisable(GL_CLIP_PLANE0);
  g.DrawFlags.ClipPlane0 = false;
  gl.glEnable(GL_CULL_FACE);
  g.DrawFlags.CullFace = true;
}

bool SelectionOverlayActive() {
  const TToolPanelState& p = g.ToolPanels;
  return (p.ExplodePanelVisible &&
          (p.ExplodePickDown[0] || p.ExplodePickDown[1] || p.ExplodePickDown[2])) ||
         p.TransformPanelVisible ||
         (p.DragTranslatePanelVisible &&
          (p.DragTranslatePickDown[0] || p.DragTranslatePickDown[1])) ||
         p.PlacementToolChecked;
}

bool TransformToolActive() {
  const TToolPanelState& p = g.ToolPanels;
  return (p.ExplodePanelVisible && p.ExplodeSelectionMode == 2 &&
          (p.ExplodePickDown[0] || p.ExplodePickDown[1])) ||
         p.TransformPanelVisible ||
         (p.DragTranslatePanelVisible &&
          (p.DragTranslatePickDown[0] || p.DragTranslatePickDown[1])) ||
         p.PlacementToolChecked;
}

namespace {

// Marks shell `shell` of file `file`; 0 is every shell of the file, file 0 every file.
void MarkShells(int file, int shell) {
  const int first = file == 0 ? 1 : file;
  const int last = file == 0 ? g.FileCount : file;
  for (int f = first; f <= last; ++f) {
    if (f < 1 || f >= static_cast<int>(g.Files.size())) continue;
    TFileSet& fs = g.Files[f];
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
  for (int f = 1; f < static_cast<int>(g.Files.size()); ++f) {
    for (TShell& s : g.Files[f].Shells) s.Highlighted = 0;
  }
  if (g.CurrentRenderState.HighlightBlink) {
    for (const TVTNode* node : g.HintShells) {
      // A hint node always names a file; a node of the root would mark nothing sensible.
      if (node && node->FileIndex > 0) MarkShells(node->FileIndex, node->ShellIndex);
    }
  }
  if (main_view && SelectionOverlayActive()) {
    for (const TVTNode* node : g.ExplodeShells) {
      if (node) MarkShells(node->FileIndex, node->FileIndex == 0 ? 0 : node->ShellIndex);
    }
  }
  if (g.HoverElementKind == 32 && g.HoverElementFile > 0) {
    MarkShells(g.HoverElementFile, g.HoverElementShell);
  }
}

TVector3 RotatedVertex(const TVector3& p) {
  const TMatrix4& r = g.DragRotation;
  const TVector3& c = g.DragRotationCentre;
  const float x = p.X - c.X, y = p.Y - c.Y, z = p.Z - c.Z;
  // Row vector times matrix: the same turn glMultMatrixf gives the dragged shells.
  return {x * r[0] + y * r[4] + z * r[8] + c.X, x * r[1] + y * r[5] + z * r[9] + c.Y,
          x * r[2] + y * r[6] + z * r[10] + c.Z};
}

TVector3 RotatedNormal(const TVector3& n) {
  const TMatrix4& r = g.DragRotation;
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

/*
 * Decides which shells follow a drag and draws the extra geometry of the mirror, repair and
 * build-platform tools. MarkDraggedShells leaves its result in the shells' DrawMark, so it has to
 * run before the drawings that read it. The other functions draw at once from the global tool and
 * render state. They restore only part of the GL state they switch, so a caller must set what it
 * relies on afterwards.
 */
#include "display/tool_overlays.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/pick_marks.h"
#include "display/shell_drawing.h"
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
  // Cleared ahead of every return, so that marks from an earlier drag or tool vanish on the first
  // call after it ends.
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
    // Rows without a shell are skipped here, yet their selection still counts through
    // UnderSelectedRow: selecting a parent row marks each valid shell row beneath it.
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
  // Plane 1 runs (lo.X, lo.Y), (lo.X, hi.Y), (hi.X, hi.Y), (hi.X, lo.Y) and back to the start,
  // which closes the outline; the sixth point, (hi.X, hi.Y), adds the diagonal within the same
  // strip.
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

void DrawRepairOverlay() {
  if (g.Tools.RepairShowVertices) DrawSnapPoints();
  if (g.Display.DrawFlags.MarksDirty) DrawPickedFacets(true);
  DisableSectionClipPlane();
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_LIGHTING);
  const TRepairVertexPick* picks = g.Tools.RepairPicks;
  gl.glPointSize(5.0f);
  gl.glColor4f(1, 0, 0, 1);
  gl.glBegin(GL_POINTS);
  for (int i = 0; i < 3; ++i)
    if (picks[i].Picked()) gl.glVertex3fv(&picks[i].Position.X);
  gl.glEnd();
  // The smaller centres over the red points tell the vertices apart where their order matters.
  const bool move_page = g.UiState.Repair.Page == TRepairPage::Move;
  // The point size cannot change between glBegin and glEnd, so the centres need a batch of their
  // own. Drawn second with the depth test off, they cover the middle of the 5-pixel points and
  // leave a red rim.
  gl.glPointSize(3.0f);
  gl.glBegin(GL_POINTS);
  for (int i = 0; i < 3; ++i) {
    if (!picks[i].Picked()) continue;
    if (move_page && i > 0) {
      gl.glColor4f(1, 1, 0, 1);
    } else {
      gl.glColor4f(0, 1, 0, 1);
    }
    gl.glVertex3fv(&picks[i].Position.X);
  }
  gl.glEnd();
  gl.glEnable(GL_LIGHTING);
}

void DrawBuildPlatform() {
  if (g.Store.PlatformList.empty()) return;
  const TRPPlatform& p = g.Store.PlatformList[0];
  const float sx = p.SizeX, sy = p.SizeY;
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Remembered so that culling is switched off again at the end only if it was off before.
  const bool culled_before = g.Display.DrawFlags.CullFace;
  EnableBackFaceCulling();
  gl.glDisable(GL_LIGHTING);
  gl.glLineWidth(1.0f);
  gl.glColor4f(0.9f, 0.0f, 0.1f, 1.0f);
  gl.glBegin(GL_LINE_LOOP);
  gl.glVertex3f(0, 0, 0);
  gl.glVertex3f(sx, 0, 0);
  gl.glVertex3f(sx, sy, 0);
  gl.glVertex3f(0, sy, 0);
  gl.glEnd();
  gl.glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
  gl.glBegin(GL_LINES);
  // Only inner lines are drawn, since the line loop has the border: SizeX 200 with 4 fields gives
  // x = 50, 100 and 150. With 0 fields the body does not run, so nothing is divided by zero.
  for (int32_t i = 1; i < p.FieldsX; ++i) {
    const float x = sx / static_cast<float>(p.FieldsX) * static_cast<float>(i);
    gl.glVertex3f(x, 0, 0);
    gl.glVertex3f(x, sy, 0);
  }
  for (int32_t j = 1; j < p.FieldsY; ++j) {
    const float y = sy / static_cast<float>(p.FieldsY) * static_cast<float>(j);
    gl.glVertex3f(0, y, 0);
    gl.glVertex3f(sx, y, 0);
  }
  gl.glEnd();
  // Pushed back so that the outline and the grid stay in front of the surface.
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  gl.glPolygonOffset(1.0f, 1.0f);
  gl.glColor4f(0.3f, 0.5f, 0.65f, 1.0f);
  // With positive sizes both triangles run counter-clockwise seen from above, the front side under
  // GL's default winding; reversing the order would hide the surface from above instead of from
  // below.
  gl.glBegin(GL_TRIANGLES);
  gl.glVertex3f(0, 0, 0);
  gl.glVertex3f(sx, sy, 0);
  gl.glVertex3f(0, sy, 0);
  gl.glVertex3f(sx, 0, 0);
  gl.glVertex3f(sx, sy, 0);
  gl.glVertex3f(0, 0, 0);
  gl.glEnd();
  gl.glDisable(GL_POLYGON_OFFSET_FILL);
  gl.glEnable(GL_LIGHTING);
  if (!culled_before) DisableBackFaceCulling();
}

void DrawRPLayoutOverlay() {
  DrawBuildPlatform();
  DrawBoundingBoxes(g.Scene.CurrentFileIndex, 0);
  DrawPickedFacets(false);
}

}  // namespace vx

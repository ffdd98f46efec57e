/*
 * Draws the result of a section for the shown shells, either as loose cut segments or as filled
 * caps with contour lines. DrawSectionPlane first switches the section's clip plane off, then
 * walks the shown shells and, for those that TakesPart accepts, pushes the shell's matrix, sends
 * the geometry and pops the matrix again. Depth test, polygon offset and polygon mode are set here
 * and not put back, so later drawing has to set what it needs.
 */
#include "display/section_drawing.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/shell_drawing.h"
#include "display/visibility.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>

namespace vx {

namespace {

bool TakesPart(const TShell& s) {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (s.SectionFlags & 1) return false;
  return !(r.DragMode != TDragMode::None && s.DrawMark);
}

// Pushes even when no matrix is applied, so the caller's glPopMatrix always balances. Drag offset
// and rotation are not applied, because TakesPart has already left out the shells that a drag
// moves.
void PushShellMatrix(const TShell& s) {
  gl.glPushMatrix();
  if ((g.Display.CurrentRenderState.ExplodeShown || g.Display.DrawFlags.ShellTransformsThisFrame) &&
      s.HasTransform) {
    gl.glMultMatrixf(s.Transform.M);
  }
}

void SendMaterial(int m) {
  float c[3];
  MaterialColour(m, c);
  gl.glColor4d(c[0], c[1], c[2], 1.0);
}

// The chain is a row of records: a node with the point count, a node with the closed flag, then
// the points. Values 4 and 1 followed by four points give one closed loop, and the node after them
// is read as a new count. A count of 0 or less, or a flag above 1, ends the walk.
void DrawContours(const TShell& s) {
  const TSectionContourNode* n = s.SectionContours;
  while (n && n->Value > 0) {
    const int32_t count = n->Value;
    const TSectionContourNode* flag = n->Next;
    if (!flag || flag->Value > 1) break;
    gl.glBegin(flag->Value == 1 ? GL_LINE_LOOP : GL_LINE_STRIP);
    n = flag->Next;
    for (int32_t i = 0; i < count && n; ++i, n = n->Next) gl.glVertex3f(n->X, n->Y, n->Z);
    gl.glEnd();
  }
}

}  // namespace

void DrawSectionPlane() {
  const TRenderState& r = g.Display.CurrentRenderState;
  const bool hidden_line = r.RenderMode == kModeHiddenLine || r.RenderMode == kModeHiddenLineBW;
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_LIGHTING);
  DisableSectionClipPlane();
  auto for_shown = [](auto&& fn) {
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      TFileSet& fs = FileAt(f);
      for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
        if (IsShellShown(f, s)) fn(fs.Shells[s]);
      }
    }
  };

  if (!r.SectionClose) {
    if (r.SideMode == TSectionSideMode::BothSides)
      gl.glDisable(GL_DEPTH_TEST);
    else
      gl.glEnable(GL_DEPTH_TEST);
    if (!r.SectionLine && !hidden_line) return;
    if (r.RenderMode == kModeHiddenLineBW)
      gl.glColor4d(0, 0, 0, 1);
    else
      gl.glColor4d(1, 0, 0, 1);
    for_shown([&](const TShell& s) {
      if (r.RenderMode != kModeHiddenLineBW && !r.SectionLine)
        SendMaterial(s.Facets ? s.Facets->Material : 1);
      if (!TakesPart(s)) return;
      PushShellMatrix(s);
      gl.glBegin(GL_LINES);
      for (const TSectionSegment* seg = s.SectionSegments; seg; seg = seg->Next) {
        gl.glVertex3fv(&seg->Start.X);
        gl.glVertex3fv(&seg->End.X);
      }
      gl.glEnd();
      gl.glPopMatrix();
    });
    return;
  }

  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the cap slightly back in depth, so that contour lines drawn in the same plane are not
  // broken up by it.
  gl.glPolygonOffset(1.0f, 1.0f);
  DisableBackFaceCulling();
  for_shown([&](const TShell& s) {
    // The contour step of the shell before may have left the depth test off.
    gl.glEnable(GL_DEPTH_TEST);
    if (!TakesPart(s)) return;
    PushShellMatrix(s);
    int m = 1;
    const size_t corners =
        std::min(s.SectionCap.size(), static_cast<size_t>(std::max(s.SectionCapCount, 0)));
    if (corners >= 3) {
      if (s.Facets) m = s.Facets->Material;
      if (r.RenderMode == kModeHiddenLine) {
        gl.glColor4d(r.BackgroundRed, r.BackgroundGreen, r.BackgroundBlue, 1.0);
      } else if (r.RenderMode == kModeHiddenLineBW) {
        gl.glColor4d(1, 1, 1, 1);
      } else {
        SendMaterial(m);
      }
      // The cap comes as triangles, three corners each: it is only replayed here.
      gl.glBegin(GL_TRIANGLES);
      // Drops an incomplete last triangle: 8 corners send 6.
      for (size_t i = 0; i < corners - corners % 3; ++i) {
        gl.glVertex3fv(&s.SectionCap[i].X);
      }
      gl.glEnd();
    }
    if (r.SectionLine || hidden_line) {
      if (r.SideMode == TSectionSideMode::BothSides)
        gl.glDisable(GL_DEPTH_TEST);
      else
        gl.glEnable(GL_DEPTH_TEST);
      if (r.RenderMode == kModeHiddenLineBW) {
        gl.glColor4d(0, 0, 0, 1);
      } else if (r.SectionLine) {
        gl.glColor4d(1, 0, 0, 1);
      } else {
        SendMaterial(m);
      }
      DrawContours(s);
    }
    gl.glPopMatrix();
  });
}

}  // namespace vx

#include "display/pick_marks.h"

#include "display/annotation_drawing.h"
#include "display/draw_state.h"
#include "display/frame_paint.h"
#include "display/gl_library.h"
#include "display/projection.h"
#include "display/shell_drawing.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {

constexpr float kSlotColour[3][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}};

void Colour(const float c[4]) { gl.glColor4d(c[0], c[1], c[2], c[3]); }

void Point(const TVector3& p) {
  gl.glBegin(GL_POINTS);
  gl.glVertex3f(p.X, p.Y, p.Z);
  gl.glEnd();
}

void PointMark(const TVector3& q, const float inner[4]) {
  gl.glPointSize(5.0f);
  gl.glColor4d(1, 0, 0, 1);
  Point(q);
  gl.glPointSize(3.0f);
  Colour(inner);
  Point(q);
}

// The facet state of the marks and what it replaced.
struct TFacetState {
  bool Cull = false;
  GLboolean TwoSided = GL_FALSE;
};

void SetUpFacetState(TFacetState& s, bool remember_cull) {
  if (remember_cull) s.Cull = gl.glIsEnabled(GL_CULL_FACE);
  gl.glGetBooleanv(GL_LIGHT_MODEL_TWO_SIDE, &s.TwoSided);
  EnableTwoSidedLighting();
  gl.glEnable(GL_DEPTH_TEST);
  DisableBackFaceCulling();
  gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glPolygonOffset(-0.75f, -0.75f);
}

void RestoreFacetState(const TFacetState& s) {
  gl.glDisable(GL_POLYGON_OFFSET_FILL);
  if (s.TwoSided) {
    EnableTwoSidedLighting();
  } else {
    DisableTwoSidedLighting();
  }
  if (s.Cull) EnableBackFaceCulling();
  if (g.Display.CurrentRenderState.BackfaceMode == TBackFaceChoice::BackColor) {
    gl.glColorMaterial(GL_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.glColor4d(BackFaceColour[0], BackFaceColour[1], BackFaceColour[2], BackFaceColour[3]);
    gl.glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  } else {
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  }
}

// The facets as triangles, each normal sent only when it differs from the last one sent.
void FacetBatch(const std::vector<TFacet*>& facets, TVector3& last) {
  const bool smooth = g.Display.CurrentRenderState.Smooth;
  gl.glBegin(GL_TRIANGLES);
  for (const TFacet* f : facets) {
    if (!f || !f->Vertex[0] || !f->Vertex[1] || !f->Vertex[2]) continue;
    if (!smooth && !PointsEqual(f->Normal, last)) {
      gl.glNormal3f(f->Normal.X, f->Normal.Y, f->Normal.Z);
      last = f->Normal;
    }
    for (int k = 0; k < 3; ++k) {
      const TVector3& n = CornerNormalOf(*f, k);
      if (smooth && !PointsEqual(n, last)) {
        gl.glNormal3f(n.X, n.Y, n.Z);
        last = n;
      }
      gl.glVertex3f(f->Vertex[k]->X, f->Vertex[k]->Y, f->Vertex[k]->Z);
    }
  }
  gl.glEnd();
}

// The facets moved by the drag being previewed.
void DraggedBatch(const std::vector<TFacet*>& facets, TDragMode mode) {
  const bool smooth = g.Display.CurrentRenderState.Smooth;
  const TVector3& d = g.Display.ExplodeOffset;
  gl.glBegin(GL_TRIANGLES);
  for (const TFacet* f : facets) {
    if (!f || !f->Vertex[0] || !f->Vertex[1] || !f->Vertex[2]) continue;
    if (!smooth) {
      if (mode == TDragMode::Move) {
        gl.glNormal3f(f->Normal.X, f->Normal.Y, f->Normal.Z);
      } else {
        EmitRotatedNormal(f->Normal);
      }
    }
    for (int k = 0; k < 3; ++k) {
      const TVector3 p = VertexPosition(*f->Vertex[k]);
      if (smooth) {
        const TVector3& n = CornerNormalOf(*f, k);
        if (mode == TDragMode::Move) {
          gl.glNormal3f(n.X, n.Y, n.Z);
        } else {
          EmitRotatedNormal(n);
        }
      }
      if (mode == TDragMode::Move) {
        gl.glVertex3f(p.X + d.X, p.Y + d.Y, p.Z + d.Z);
      } else {
        EmitRotatedVertex(p);
      }
    }
  }
  gl.glEnd();
}

void UnboundedProjection(bool unbounded) {
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(unbounded);
  gl.glMatrixMode(GL_MODELVIEW);
}

void CircleLoop(const TVector3& c, const TVector3& u, const TVector3& v, float r) {
  gl.glBegin(GL_LINE_LOOP);
  for (int i = 1; i <= 100; ++i) {
    const double a = i * 2 * 3.14159265358979323846 / 100;
    const TVector3 p = c + VectorScale(u, static_cast<float>(r * std::cos(a))) +
                       VectorScale(v, static_cast<float>(r * std::sin(a)));
    gl.glVertex3f(p.X, p.Y, p.Z);
  }
  gl.glEnd();
}

// The scene box's rectangle in the plane where coordinate `fixed` is 0, and one diagonal;
// a and b are the plane's other two coordinates.
void PlaneMark(int a, int b) {
  const TCamera& c = g.Display.CurrentRenderState.Camera;
  const float lo[3] = {c.BoxMin.X, c.BoxMin.Y, c.BoxMin.Z};
  const float hi[3] = {c.BoxMax.X, c.BoxMax.Y, c.BoxMax.Z};
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_LIGHTING);
  gl.glColor4d(1, 1, 0, 1);
  const bool corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {1, 1}};
  gl.glBegin(GL_LINE_STRIP);
  for (const auto& k : corners) {
    float p[3] = {0, 0, 0};
    p[a] = k[0] ? hi[a] : lo[a];
    p[b] = k[1] ? hi[b] : lo[b];
    gl.glVertex3f(p[0], p[1], p[2]);
  }
  gl.glEnd();
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_DEPTH_TEST);
}

void RemoveNode(std::vector<TVTNode*>& list, const TVTNode* node) {
  list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

}  // namespace

void DrawPlaneMarkXY() { PlaneMark(0, 1); }
void DrawPlaneMarkXZ() { PlaneMark(0, 2); }
void DrawPlaneMarkYZ() { PlaneMark(1, 2); }

void DrawPickedFacets(bool lit) {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glLineWidth(1.0f);
  const bool dragging = r.DragMode != TDragMode::None && g.Display.DrawFlags.Dragging;
  if (r.ToolMode == kToolPlacement && dragging) return;
  const TPickSlot* slots = g.Pick.PickRecord;
  if (!slots[1].Facets.empty() || !slots[2].Facets.empty()) {
    SetSectionClipping(r.SectionOn != 0);
    TFacetState state;
    SetUpFacetState(state, true);
    if (!lit) gl.glDisable(GL_LIGHTING);
    TVector3 last;
    for (int n = 1; n <= 2; ++n) {
      Colour(kSlotColour[n]);
      if (dragging) {
        DraggedBatch(slots[n].Facets, r.DragMode);
      } else {
        FacetBatch(slots[n].Facets, last);
      }
    }
    RestoreFacetState(state);
  }
  DisableSectionClipPlane();
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  for (int n = 1; n <= 2; ++n) {
    if (slots[n].Vertices.empty()) continue;
    for (int pass = 0; pass < 2; ++pass) {
      gl.glPointSize(pass == 0 ? 5.0f : 3.0f);
      if (pass == 0) {
        gl.glColor4d(1, 0, 0, 1);
      } else {
        Colour(kSlotColour[n]);
      }
      gl.glBegin(GL_POINTS);
      for (const TVertex* v : slots[n].Vertices)
        if (v) gl.glVertex3f(v->X, v->Y, v->Z);
      gl.glEnd();
    }
  }
  for (int n = 1; n <= 2; ++n)
    if (slots[n].RefPointSet) PointMark(slots[n].RefPoint, kSlotColour[n]);
  for (int n = 1; n <= 2; ++n) {
    for (int k = 0; k < 3; ++k) {
      if (!slots[n].CirclePointSet[k]) continue;
      gl.glPointSize(5.0f);
      gl.glColor4d(1, 0, 0, 1);
      Point(slots[n].CirclePoints[k]);
    }
  }
  if (slots[1].CircleValid || slots[2].CircleValid) {
    UnboundedProjection(true);
    for (int n = 1; n <= 2; ++n) {
      const TPickSlot& p = slots[n];
      if (!p.CircleValid) continue;
      gl.glColor4d(1, 0, 0, 1);
      CircleLoop(p.CircleCentre, p.CircleAxisU, p.CircleAxisV, p.CircleRadius);
      PointMark(p.CircleCentre, kSlotColour[n]);
    }
    UnboundedProjection(false);
  }
  for (int n = 1; n <= 2; ++n) {
    if (slots[n].RefPlaneXY) DrawPlaneMarkXY();
    if (slots[n].RefPlaneXZ) DrawPlaneMarkXZ();
    if (slots[n].RefPlaneYZ) DrawPlaneMarkYZ();
  }
  if (r.ToolMode == kToolWallThickness && slots[1].RefPointSet && slots[2].RefPointSet) {
    gl.glColor4d(1, 0, 0, 1);
    gl.glBegin(GL_LINES);
    gl.glVertex3f(slots[1].RefPoint.X, slots[1].RefPoint.Y, slots[1].RefPoint.Z);
    gl.glVertex3f(slots[2].RefPoint.X, slots[2].RefPoint.Y, slots[2].RefPoint.Z);
    gl.glEnd();
  }
  gl.glDisable(GL_LIGHTING);
  DisableSectionClipPlane();
  gl.glDisable(GL_DEPTH_TEST);
  const TPickSlot& s1 = slots[1];
  if (s1.PickKind == kPickKindPlane || s1.PickKind == kPickKindPoint || s1.PickKind == 4) {
    PointMark(s1.PickPoint, kSlotColour[1]);
  } else if (s1.PickKind == kPickKindEdge) {
    gl.glLineWidth(3.0f);
    gl.glColor4d(1, 0, 0, 1);
    gl.glBegin(GL_LINES);
    gl.glVertex3f(s1.PickPoint.X, s1.PickPoint.Y, s1.PickPoint.Z);
    const TVector3 e = s1.PickPoint + s1.PickDirection;
    gl.glVertex3f(e.X, e.Y, e.Z);
    gl.glEnd();
  }
  gl.glEnable(GL_LIGHTING);
}

void DrawHoverMark() {
  const THoverPick& h = g.Pick.Hover;
  if (h.PickKind == kHoverNone) return;
  gl.glColor4d(kHoverColour[0], kHoverColour[1], kHoverColour[2], kHoverColour[3]);
  const TVector3 end = h.PickPoint + h.PickDirection;
  auto line = [&] {
    gl.glLineWidth(3.0f);
    gl.glBegin(GL_LINES);
    gl.glVertex3f(h.PickPoint.X, h.PickPoint.Y, h.PickPoint.Z);
    gl.glVertex3f(end.X, end.Y, end.Z);
    gl.glEnd();
  };
  switch (h.PickKind) {
    case kHoverPlane: {
      if (h.Facets.empty()) break;
      TFacetState state;
      state.Cull = gl.glIsEnabled(GL_CULL_FACE);
      DisableSectionClipPlane();
      SetUpFacetState(state, false);
      gl.glDisable(GL_LIGHTING);
      TVector3 last;
      FacetBatch(h.Facets, last);
      RestoreFacetState(state);
      break;
    }
    case kHoverPoint:
      DisableSectionClipPlane();
      gl.glDisable(GL_LIGHTING);
      gl.glDisable(GL_DEPTH_TEST);
      gl.glPointSize(5.0f);
      Point(h.PickPoint);
      break;
    case kHoverThickness:
      DisableSectionClipPlane();
      gl.glDisable(GL_LIGHTING);
      line();
      break;
    case kHoverEdge:
      DisableSectionClipPlane();
      gl.glDisable(GL_LIGHTING);
      gl.glDisable(GL_DEPTH_TEST);
      line();
      break;
    case kHoverCircle:
      DisableSectionClipPlane();
      gl.glDisable(GL_LIGHTING);
      gl.glDisable(GL_DEPTH_TEST);
      gl.glLineWidth(3.0f);
      UnboundedProjection(true);
      CircleLoop(h.CircleCentre, h.CircleAxisU, h.CircleAxisV, h.CircleRadius);
      gl.glPointSize(5.0f);
      Point(h.CircleCentre);
      UnboundedProjection(false);
      break;
    case kHoverElementBox: {
      if (!ValidFileIndex(h.File)) break;
      DisableSectionClipPlane();
      const TFileSet& f = FileAt(h.File);
      for (int s = 1; s <= f.ShellCount; ++s) {
        if (h.Shell != 0 && s != h.Shell) continue;
        DrawShellFacets(h.File, s, false, false, g.Display.CurrentRenderState.Smooth != 0, false,
                        kModeShaded);
        const TVTNode* node = g.Scene.ElementTree.FindByIndex(h.File, s);
        if (node) {
          RemoveNode(g.Scene.ExplodeShells, node);
          RemoveNode(g.Scene.HintShells, node);
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace vx

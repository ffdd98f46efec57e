#include "display/rect_select.h"

#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/projection.h"
#include "display/visibility.h"
#include "model/curves2d.h"
#include "model/drawing2d.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace vx {

namespace {

int ShellCountOf(int f) {
  return std::min(g.Scene.Files[f].ShellCount,
                  static_cast<int>(g.Scene.Files[f].Shells.size()) - 1);
}

// Signed distance-like value of P to the section plane, scaled by the kept side: below 0 on the
// removed side.
double SectionSideValue(const TVector3& p) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const double side = r.SectionSide;
  const double dot =
      (static_cast<double>(p.X) * r.SectionPlane[0] + static_cast<double>(p.Y) * r.SectionPlane[1] +
       static_cast<double>(p.Z) * r.SectionPlane[2]) *
      side;
  return dot + r.SectionPlane[3] * side;
}

TVector3 PlanePointOnEdge(const TVector3& a, const TVector3& b) {
  const double da = SectionSideValue(a), db = SectionSideValue(b);
  const double denom = db - da;
  const double t = denom != 0 ? -da / denom : 0.0;
  return {static_cast<float>(a.X + t * (b.X - a.X)), static_cast<float>(a.Y + t * (b.Y - a.Y)),
          static_cast<float>(a.Z + t * (b.Z - a.Z))};
}

struct TViewBox {
  TVector3 Centre, HalfSize;
  TMatrix4 Rotation;  // the model-view without its translation
};

bool Overlaps(const TViewBox& box, const TVector3& a, const TVector3& b, const TVector3& c) {
  return TransformedTriangleBoxOverlap(box.Centre, box.HalfSize, box.Rotation, a, b, c);
}

// The part of triangle abc the section keeps overlaps the box.
bool KeptPartOverlaps(const TViewBox& box, const TVector3 v[3]) {
  bool cut[3];
  int cut_count = 0;
  for (int i = 0; i < 3; ++i) {
    cut[i] = PointCutBySection(v[i]);
    cut_count += cut[i];
  }
  if (cut_count == 0) return Overlaps(box, v[0], v[1], v[2]);
  if (cut_count == 3) return false;
  if (cut_count == 1) {
    const int r = cut[0] ? 0 : (cut[1] ? 1 : 2);
    const TVector3& p = v[(r + 1) % 3];
    const TVector3& q = v[(r + 2) % 3];
    const TVector3 pr = PlanePointOnEdge(v[r], p), qr = PlanePointOnEdge(v[r], q);
    return Overlaps(box, pr, p, q) || Overlaps(box, pr, q, qr);
  }
  const int k = !cut[0] ? 0 : (!cut[1] ? 1 : 2);
  const TVector3& kept = v[k];
  return Overlaps(box, kept, PlanePointOnEdge(kept, v[(k + 1) % 3]),
                  PlanePointOnEdge(kept, v[(k + 2) % 3]));
}

bool TriangleTouchesRect(const TVector3& centre, const TVector3& half, const TVector3& a,
                         const TVector3& b, const TVector3& c) {
  return TriangleBoxOverlap(centre, half, {a.X, a.Y, 0}, {b.X, b.Y, 0}, {c.X, c.Y, 0});
}

bool PolylineTouches(const TVector3* pts, int count, bool closed, const TVector3& lo,
                     const TVector3& hi) {
  if (!pts || count <= 0) return false;
  for (int i = 0; i + 1 < count; ++i) {
    if (SegmentTouchesRect2D(pts[i], pts[i + 1], lo, hi)) return true;
  }
  return closed && count > 2 && SegmentTouchesRect2D(pts[count - 1], pts[0], lo, hi);
}

}  // namespace

int SelectFacetsInRect(int slot, int x1, int y1, int x2, int y2, bool front_only) {
  if (slot != 1 && slot != 2) return 0;
  const TRenderState& r = g.Display.CurrentRenderState;
  if (r.SectionOn && r.SideMode == TSectionSideMode::SectionOnly) return 0;

  TPickMatrices m;
  GetPickMatrices(m);
  TPickMatrices view = m;
  view.ModelView = TMatrix4D();
  TVector3 n1, f1, n2, f2;
  if (!UnprojectPickRay(std::min(x1, x2), std::min(y1, y2), view, n1, f1) ||
      !UnprojectPickRay(std::max(x1, x2), std::max(y1, y2), view, n2, f2)) {
    return 0;
  }
  TViewBox box;
  for (int i = 0; i < 16; ++i) box.Rotation[i] = static_cast<float>(m.ModelView[i]);
  box.Rotation[12] = box.Rotation[13] = box.Rotation[14] = 0;
  // The model-view's translation moves the box instead of every vertex.
  box.Centre = {static_cast<float>((n1.X + n2.X) / 2.0 - m.ModelView[12]),
                static_cast<float>((n1.Y + n2.Y) / 2.0 - m.ModelView[13]),
                static_cast<float>(-m.ModelView[14])};
  box.HalfSize = {std::fabs(n2.X - n1.X) / 2, std::fabs(n2.Y - n1.Y) / 2, 1e9f};

  TVector3 axis_z;
  CameraAxisZ(r.Camera.Rotation, axis_z);
  const bool section_clip = r.SectionOn && OneSideKept(r.SideMode);

  Ui().StatusBusy();
  TPickSlot& record = g.Pick.PickRecord[slot];
  int added = 0;
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    for (int s = 1; s <= ShellCountOf(f); ++s) {
      if (!IsShellShown(f, s)) continue;
      TShell& sh = g.Scene.Files[f].Shells[s];
      const bool cull = front_only && !sh.Selected && r.BackfaceMode == TBackFaceChoice::None &&
                        (!r.SectionOn || !OneSideKept(r.SideMode));
      const bool transformed = ShellUsesTransform(sh);
      for (TFacet* t = sh.Facets; t; t = t->Next) {
        if (t->PickMark || !t->Vertex[0] || !t->Vertex[1] || !t->Vertex[2]) continue;
        TVector3 v[3];
        for (int i = 0; i < 3; ++i) {
          v[i] = VertexPosition(*t->Vertex[i]);
          if (transformed) {
            TVector3 w;
            VectorTransform(v[i], sh.Transform, w);
            v[i] = w;
          }
        }
        if (!Overlaps(box, v[0], v[1], v[2])) continue;
        if (cull) {
          TVector3 normal = t->Normal;
          if (transformed) {
            TMatrix4 turn = sh.Transform;
            turn[12] = turn[13] = turn[14] = 0;
            VectorTransform(t->Normal, turn, normal);
          }
          if (VectorDot(normal, axis_z) < 0) continue;
        }
        if (section_clip && !KeptPartOverlaps(box, v)) continue;
        t->PickMark = 1;
        g.Pick.FacetMarksPresent = true;
        record.Facets.push_back(t);
        ++added;
      }
    }
  }
  Ui().StatusReady();
  if (added > 0) Ui().RedrawView();
  return added;
}

bool TextBox2D(const TGeometry2D& drawing, int index, TVector3 corners[4]) {
  if (index < 0 || index >= drawing.GetTextCount2D() ||
      index >= static_cast<int>(drawing.TextStrings.size())) {
    return false;
  }
  const TText2D& t = drawing.Texts[index];
  const std::string& text = drawing.TextStrings[index];
  const double h = 1.6 * t.Height;
  double advance = 0;
  if (text.empty()) {
    advance = g.Display.GlyphMetrics[static_cast<unsigned char>(' ')].CellIncX;
  } else {
    for (unsigned char c : text) advance += g.Display.GlyphMetrics[c].CellIncX;
  }
  const double factor = t.WidthFactor > 0 ? t.WidthFactor : 1.0;
  const double w = advance * h * factor;
  const double a = t.Rotation * std::numbers::pi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  const double x0 = t.InsertionPoint.X, y0 = t.InsertionPoint.Y;
  // Along the text: (ca, sa); downwards across it: (sa, -ca).
  const double px[4] = {x0, x0 + w * ca, x0 + w * ca + h * sa, x0 + h * sa};
  const double py[4] = {y0, y0 + w * sa, y0 + w * sa - h * ca, y0 - h * ca};
  for (int i = 0; i < 4; ++i) {
    corners[i] = {static_cast<float>(px[i]), static_cast<float>(py[i]), t.InsertionPoint.Z};
  }
  return true;
}

int Select2DEntitiesInRect(int x1, int y1, int x2, int y2) {
  if (!g.Scene.Data2DLoaded || !g.Scene.Drawing2D) return 0;
  TGeometry2D& d = *g.Scene.Drawing2D;
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right - left < 5) {
    const int c = (left + right) / 2;
    left = c - 2;
    right = c + 3;
  }
  if (bottom - top < 5) {
    const int c = (top + bottom) / 2;
    top = c - 2;
    bottom = c + 3;
  }
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 a, b;
  if (!ScreenToModel2D(left, top, m, a) || !ScreenToModel2D(right, bottom, m, b)) return 0;
  const TVector3 lo{std::min(a.X, b.X), std::min(a.Y, b.Y), 0};
  const TVector3 hi{std::max(a.X, b.X), std::max(a.Y, b.Y), 0};
  const TVector3 centre{(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, 0};
  const TVector3 half{(hi.X - lo.X) / 2, (hi.Y - lo.Y) / 2, 1};

  Ui().StatusBusy();
  int selected = 0;
  std::set<int> groups;
  for (int i = 0; i < d.GetPolylineCount2D(); ++i) {
    if (!d.IsLayerVisible2D(d.Polylines[i].Layer)) continue;
    const std::vector<TVector3>& pts = d.PolylinePoints[i];
    const bool closed = (d.Polylines[i].Flags & kPolylineClosed) != 0;
    if (!PolylineTouches(pts.data(), static_cast<int>(pts.size()), closed, lo, hi)) continue;
    groups.insert(d.SelectPolyline2D(i));
    ++selected;
  }
  for (int i = 0; i < d.GetSplineCount2D(); ++i) {
    if (!d.IsLayerVisible2D(d.Splines[i].Layer)) continue;
    const std::vector<TVector3>& pts = d.SplinePoints[i];
    if (!PolylineTouches(pts.data(), static_cast<int>(pts.size()), false, lo, hi)) continue;
    d.SelectSpline2D(i);
    ++selected;
  }
  std::vector<TVector3> arc_points;
  for (int i = 0; i < d.GetArcCount2D(); ++i) {
    const TArc2D& arc = d.Arcs[i];
    if (!d.IsLayerVisible2D(arc.Layer)) continue;
    arc_points.clear();
    ArcToPoints(arc.P1, arc.P2, arc.P3, arc.P4, g.Settings.Setting2D_Resolution, arc_points);
    if (!PolylineTouches(arc_points.data(), static_cast<int>(arc_points.size()), false, lo, hi)) {
      continue;
    }
    d.SelectArc2D(i);
    ++selected;
  }
  for (int i = 0; i < d.GetAreaCount2D(); ++i) {
    int item_count = 0, color = 0, layer = 0;
    const TVector3* items = nullptr;
    uint8_t has_loops = 0, sel = 0;
    float width = 0;
    bool layer_visible = false;
    if (!d.GetAreaGeometry2D(i, item_count, items, has_loops, width, color, layer_visible, sel,
                             layer) ||
        !layer_visible || !items) {
      continue;
    }
    bool touches = false;
    int stream_count = 0;
    const int32_t* stream = d.GetAreaLoopSizes2D(i, stream_count);
    if (stream && stream_count > 0) {
      TStripCursor cursor{stream, stream_count, false, 0};
      int32_t ia = 0, ib = 0, ic = 0;
      while (!touches && NextStripTriangle(cursor, ia, ib, ic)) {
        if (ia < 0 || ib < 0 || ic < 0 || ia >= item_count || ib >= item_count ||
            ic >= item_count) {
          continue;
        }
        touches = TriangleTouchesRect(centre, half, items[ia], items[ib], items[ic]);
      }
    } else {
      // Boundary segments in pairs of points; loop headers are no points.
      int k = 0;
      while (!touches && k < item_count) {
        int run = item_count - k;
        if (has_loops) {
          run = std::clamp(LoopHeaderCount(items[k]), 0, item_count - k - 1);
          ++k;
        }
        touches = PolylineTouches(items + k, run, true, lo, hi);
        k += std::max(run, 1);
      }
    }
    if (!touches) continue;
    d.SelectArea2D(i);
    ++selected;
  }
  for (int i = 0; i < d.GetSolidCount2D(); ++i) {
    const TSolid2D& s = d.Solids[i];
    if (!d.IsLayerVisible2D(s.Layer)) continue;
    const TVector3* c = s.Corners;
    if (!TriangleTouchesRect(centre, half, c[0], c[1], c[2]) &&
        !TriangleTouchesRect(centre, half, c[1], c[2], c[3])) {
      continue;
    }
    d.SelectSolid2D(i);
    ++selected;
  }
  for (int i = 0; i < d.GetPointCount2D(); ++i) {
    if (!d.IsLayerVisible2D(d.Points[i].Layer)) continue;
    if (!PointInRect2D(d.Points[i].Position, lo, hi)) continue;
    d.SelectPoint2D(i);
    ++selected;
  }
  for (int i = 0; i < d.GetTextCount2D(); ++i) {
    if (!d.IsLayerVisible2D(d.Texts[i].Layer)) continue;
    TVector3 c[4];
    if (!TextBox2D(d, i, c)) continue;
    if (!TriangleTouchesRect(centre, half, c[0], c[1], c[2]) &&
        !TriangleTouchesRect(centre, half, c[0], c[2], c[3])) {
      continue;
    }
    groups.insert(d.SelectText2D(i));
    ++selected;
  }
  // Group 0 is no group: entities outside any group keep to themselves.
  for (int group : groups) {
    if (group != 0) d.SelectGroup2D(group);
  }
  Ui().StatusReady();
  ResetInteractionModes();
  if (selected > 0) Ui().RedrawView();
  Ui().CalcStatusBar();
  return selected;
}

int Pick2DText(int x, int y) {
  if (!g.Scene.Data2DLoaded || !g.Scene.Drawing2D) return -1;
  const TGeometry2D& d = *g.Scene.Drawing2D;
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 near_point, far_point;
  if (!UnprojectPickRay(x, y, m, near_point, far_point)) return -1;
  const TVector3 dir = far_point - near_point;
  for (int i = 0; i < d.GetTextCount2D(); ++i) {
    const TText2D& t = d.Texts[i];
    if (!d.IsLayerVisible2D(t.Layer)) continue;
    TVector3 c[4];
    if (!TextBox2D(d, i, c)) continue;
    if (t.Rotation != 0) {
      TVector3 hit;
      float dist = 0;
      bool in_front = false;
      if (RayTriangleIntersection(false, c[0], c[1], c[2], near_point, dir, hit, dist, in_front) ||
          RayTriangleIntersection(false, c[0], c[2], c[3], near_point, dir, hit, dist, in_front)) {
        return i;
      }
    } else {
      const TVector3 lo{std::min(c[0].X, c[2].X), std::min(c[0].Y, c[2].Y), -10};
      const TVector3 hi{std::max(c[0].X, c[2].X), std::max(c[0].Y, c[2].Y), 10};
      if (RayHitsBox(lo, hi, near_point, dir)) return i;
    }
  }
  return -1;
}

}  // namespace vx

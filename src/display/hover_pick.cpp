/*
 * Turns a mouse position over the 3D view into the measurable entity beneath it and, on a click,
 * into one of two stored picks. A move builds a filter mask from the panel mode, tries annotation
 * labels and leader ends, then picks a facet and lets Decide choose between vertex, surface point,
 * edge, circle, section contour and plane. The result lives in g.Pick.Hover, which the readout,
 * the live measurement and the click read. A click therefore relies on an earlier move having
 * filled the hover, and empties it when done.
 */
#include "display/hover_pick.h"

#include "display/annotation_hits.h"
#include "display/pick.h"
#include "display/pick_measure.h"
#include "display/pick_slots.h"
#include "display/thickness_rays.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace vx {

namespace {

constexpr float kFeatureEdgeAngle = 2.0f;
constexpr float kStraightContourAngle = 179.97f;
constexpr float kRadiusAgreement = 0.01f;
constexpr float kLengthAgreement = 0.1f;
constexpr float kCornerAngle = 135.0f;
constexpr int kLongestWalk = 100000;

std::string Num(double v) { return FormatFixed(v, 3, 7); }

// Converts the pixel tolerance into model units: 2 * ZoomFactor * HalfSize over the pixel width
// gives units per pixel. With ZoomFactor 1, HalfSize 50 and 1000 pixels, a pixel is 0.1 units, so
// the tolerance is 1.0, or 0.7 when the filter has the plane bit. The lower bound of 1 on the
// width prevents a division by zero.
float ModelTolerance(int filter) {
  const TCamera& c = g.Display.CurrentRenderState.Camera;
  const TViewport& vp = g.Display.Viewport;
  const int width = std::max(1, vp.Width - vp.X);
  return 2.0f * c.ZoomFactor * c.HalfSize / width * HoverPixelTolerance(filter);
}

TVector3 Unit(const TVector3& v) {
  TVector3 r;
  VectorNormalize(v, r);
  return r;
}

// Parallel vectors may still point opposite ways; the positive dot product rules that out, so the
// edge walk cannot turn back on itself.
bool SameDirection(const TVector3& a, const TVector3& b) {
  return DirectionsParallel(a, b) && VectorDot(a, b) > 0;
}

// Edge k runs from Vertex[k] to Vertex[NextCorner(k)], with Neighbour[k] across it. An edge
// without a neighbour is an open border and counts whatever the angle; otherwise the normals must
// differ enough, which hides the inner edges of a flat region.
bool FeatureEdge(const TFacet& f, int k) {
  const TFacet* n = f.Neighbour[k];
  return !n || AngleBetweenNormals(f.Normal, n->Normal) > kFeatureEdgeAngle;
}

// The facets around vertex v, reached from f over neighbours that use v too.
std::vector<TFacet*> FacetsAround(TFacet* f, const TVertex* v) {
  std::vector<TFacet*> found;
  std::deque<TFacet*> queue{f};
  while (!queue.empty() && static_cast<int>(found.size()) < 1024) {
    TFacet* t = queue.front();
    queue.pop_front();
    // Neighbours are queued unchecked, so a facet can arrive several times; this test is what lets
    // the queue run dry once the fan around v is complete.
    if (!t || std::find(found.begin(), found.end(), t) != found.end()) continue;
    if (t->Vertex[0] != v && t->Vertex[1] != v && t->Vertex[2] != v) continue;
    found.push_back(t);
    for (TFacet* n : t->Neighbour)
      if (n) queue.push_back(n);
  }
  return found;
}

// The feature edge that goes on straight from `at` in direction d; false at the end of the line.
bool NextStraightEdge(TFacet*& facet, const TVertex*& at, const TVector3& d) {
  // facet and at change only on success, so after false the caller still holds the end of the
  // line. Ends are matched by address, which means that adjoining facets must share their TVertex
  // objects for the walk to go on.
  for (TFacet* f : FacetsAround(facet, at)) {
    for (int k = 0; k < 3; ++k) {
      const TVertex* a = f->Vertex[k];
      const TVertex* b = f->Vertex[NextCorner(k)];
      if (!a || !b || !FeatureEdge(*f, k)) continue;
      const TVertex* other = a == at ? b : b == at ? a : nullptr;
      if (!other || !SameDirection(d, VertexPosition(*other) - VertexPosition(*at))) continue;
      facet = f;
      at = other;
      return true;
    }
  }
  return false;
}

struct TCircle {
  TVector3 Centre, U, V;
  float Radius = 0;
};

float Corner(const TVector3& at, const TVector3& p, const TVector3& q) {
  return AngleBetweenVectors(Unit(p - at), Unit(q - at));
}

bool LengthsAgree(float reference, std::initializer_list<float> lengths) {
  for (float l : lengths)
    if (!(std::fabs(l - reference) <= kLengthAgreement * reference)) return false;
  return true;
}

// The circle through p0, p1, p2 (three consecutive points of a polygon) confirmed by p3, the
// point after p2 (or before p0): on the circle within 1 % of the radius, the four segment lengths
// within 10 % of each other and both corners at least 135 degrees.
bool ConfirmedCircle(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& p3,
                     bool p3_after, TCircle& c) {
  // Three points that are not in line give a circle anyway, so the real proof lies in p3, the
  // lengths and the corners. Four points of a regular 12-sided polygon pass with corners of 150
  // degrees; those of a hexagon lie on a circle too but are refused at 120.
  if (!CircleFrom3Points(p0, p1, p2, c.Centre, c.Radius, c.U, c.V)) return false;
  if (!(std::fabs(PointDistance(p3, c.Centre) - c.Radius) <= kRadiusAgreement * c.Radius))
    return false;
  const float l0 = PointDistance(p0, p1);
  const float l2 = p3_after ? PointDistance(p2, p3) : PointDistance(p3, p0);
  if (!LengthsAgree(l0, {PointDistance(p1, p2), l2})) return false;
  if (Corner(p1, p0, p2) < kCornerAngle) return false;
  return p3_after ? Corner(p2, p1, p3) >= kCornerAngle : Corner(p0, p3, p1) >= kCornerAngle;
}

// The other ends of the crease edges of `shell` at v.
std::vector<const TVertex*> CreaseNeighbours(const TShell& shell, const TVertex* v) {
  std::vector<const TVertex*> ends;
  for (const TMeshEdge* e = shell.CreaseEdges; e; e = e->Next) {
    if (e->VertexA == v && e->VertexB) ends.push_back(e->VertexB);
    if (e->VertexB == v && e->VertexA) ends.push_back(e->VertexA);
  }
  return ends;
}

// A circle through the facet edge a-b from the shell's crease edges at its ends.
bool CircleFromCreases(const TShell& shell, const TVertex* a, const TVertex* b, TCircle& c) {
  const TVector3 pa = VertexPosition(*a), pb = VertexPosition(*b);
  for (const TVertex* third : CreaseNeighbours(shell, b)) {
    if (third == a) continue;
    const TVector3 p2 = VertexPosition(*third);
    for (const TVertex* fourth : CreaseNeighbours(shell, third)) {
      if (fourth == b || fourth == a) continue;
      if (ConfirmedCircle(pa, pb, p2, VertexPosition(*fourth), true, c)) return true;
    }
  }
  for (const TVertex* third : CreaseNeighbours(shell, a)) {
    if (third == b) continue;
    const TVector3 p0 = VertexPosition(*third);
    for (const TVertex* fourth : CreaseNeighbours(shell, third)) {
      if (fourth == a || fourth == b) continue;
      if (ConfirmedCircle(p0, pa, pb, VertexPosition(*fourth), false, c)) return true;
    }
  }
  return false;
}

// The shell's closed section contours as point runs.
std::vector<std::vector<TVector3>> SectionContours(const TShell& s) {
  std::vector<std::vector<TVector3>> runs;
  const TSectionContourNode* n = s.SectionContours;
  // A contour is stored as a count node, a mark node and then that many point nodes: a Value of 4
  // is followed by the mark and four points, and the next node starts another contour. A count of
  // zero or less ends the reading; a list that stops early gives a shorter run.
  while (n && n->Value > 0) {
    const int32_t count = n->Value;
    n = n->Next;
    if (!n) break;
    n = n->Next;  // the open / closed mark
    std::vector<TVector3> run;
    for (int32_t i = 0; i < count && n; ++i, n = n->Next) run.push_back({n->X, n->Y, n->Z});
    runs.push_back(std::move(run));
  }
  return runs;
}

TPickSlot HoverAsSlot(const THoverPick& h) {
  TPickSlot s;
  s.PickKind = h.PickKind;
  s.PickPoint = h.PickPoint;
  s.PickDirection = h.PickDirection;
  s.File = h.File;
  s.Shell = h.Shell;
  return s;
}

// PickPoint becomes the centre, so distances to a circle are measured from there, and the
// direction becomes the unit vector along U x V. File and Shell are left to the caller.
void SetCircle(THoverPick& h, const TVector3& centre, const TVector3& u, const TVector3& v,
               float radius) {
  h.PickKind = kHoverCircle;
  h.CircleValid = true;
  h.CircleCentre = centre;
  h.CircleAxisU = u;
  h.CircleAxisV = v;
  h.CircleRadius = radius;
  h.PickPoint = centre;
  TVector3 axis;
  VectorCross(u, v, axis);
  h.PickDirection = Unit(axis);
}

// What the section contour of the hit shell offers (steps of the hover that look at the cut);
// true when it decided the hover.
enum class TContourResult { None, Point, Decided };
// Without SectionClose only segment ends can be picked: the nearest within tol goes into `point`
// and Decide completes the hover. With it, the first contour segment within tol is judged as
// vertex, circle, then edge, and this function fills the hover's kind and position itself before
// it returns Decided.
TContourResult ExamineContour(int filter, const TShell& shell, const TVector3& hit, float tol,
                              TVector3& point) {
  THoverPick& h = g.Pick.Hover;
  const TRenderState& r = g.Display.CurrentRenderState;
  if (!r.SectionClose) {
    if (!(filter & kHoverFilterVertex)) return TContourResult::None;
    float best = tol;
    bool found = false;
    for (const TSectionSegment* s = shell.SectionSegments; s; s = s->Next) {
      for (const TVector3& e : {s->Start, s->End}) {
        const float d = PointDistance(e, hit);
        if (d < best) {
          best = d;
          point = e;
          found = true;
        }
      }
    }
    return found ? TContourResult::Point : TContourResult::None;
  }
  for (const std::vector<TVector3>& run : SectionContours(shell)) {
    const int n = static_cast<int>(run.size());
    for (int i = 0; i + 1 < n; ++i) {
      if (!(PointSegmentDistance(run[i], run[i + 1], hit) < tol)) continue;
      if (filter & kHoverFilterVertex) {
        const int near = PointDistance(run[i], hit) <= PointDistance(run[i + 1], hit) ? i : i + 1;
        if (PointDistance(run[near], hit) < tol) {
          h.PickKind = kHoverPoint;
          h.PickPoint = run[near];
          return TContourResult::Decided;
        }
      }
      if ((filter & kHoverFilterRadiusCentre) && i + 3 < n) {
        TCircle c;
        if (ConfirmedCircle(run[i], run[i + 1], run[i + 2], run[i + 3], true, c)) {
          SetCircle(h, c.Centre, c.U, c.V, c.Radius);
          return TContourResult::Decided;
        }
      }
      if (filter & kHoverFilterEdge) {
        int first = i, last = i + 1;
        // Grows the edge backwards, then forwards, while the bend stays below 0.03 degrees. Each
        // new point is judged against the far end of the edge grown so far, not just against the
        // adjoining segment.
        while (first > 0 && Corner(run[first], run[first - 1], run[last]) > kStraightContourAngle)
          --first;
        while (last + 1 < n && Corner(run[last], run[first], run[last + 1]) > kStraightContourAngle)
          ++last;
        h.PickKind = kHoverEdge;
        h.PickPoint = run[first];
        h.PickDirection = run[last] - run[first];
        return TContourResult::Decided;
      }
      return TContourResult::None;
    }
  }
  return TContourResult::None;
}

enum class TClass { Plane, Point, Vertex, Edge };

// Chooses by precedence: a facet corner within tol beats a surface point, an edge is tried only
// when neither applies, and a plane is what remains. The section contour can replace an edge or
// plane but not the first two. HotPickAt has already set the kind to none, so an early return
// without a decision leaves it there, although PickItem may name the facet.
void Decide(int filter, TFacet* facet, const TVector3& hit, const TVector3& normal, int file,
            int shell_index, float tol) {
  THoverPick& h = g.Pick.Hover;
  const TRenderState& r = g.Display.CurrentRenderState;
  const TShell* shell = ValidShellIndex(file, shell_index) ? &ShellAt(file, shell_index) : nullptr;
  h.PickItem = facet;
  h.ItemKind = facet ? kPickItemFacet : kPickItemNone;
  TClass cls = TClass::Plane;
  bool contour = !facet;
  if (r.SectionOn) {
    const float n[3] = {r.SectionPlane[0], r.SectionPlane[1], r.SectionPlane[2]};
    // The plane equation at the hit, which is a signed distance when the normal has unit length.
    // With tol 0.5, a hit up to 1.5 from the cut still has the contour examined.
    const float off = n[0] * hit.X + n[1] * hit.Y + n[2] * hit.Z + r.SectionPlane[3];
    contour = contour || std::fabs(off) <= 3 * tol;
  }
  TVector3 point = hit;
  TVertex* vertex = nullptr;
  int edge = -1;
  if (filter & kHoverFilterSurfacePoint) cls = TClass::Point;
  if ((filter & kHoverFilterVertex) && facet) {
    for (TVertex* v : facet->Vertex) {
      if (v && PointDistance(VertexPosition(*v), hit) < tol) {
        cls = TClass::Vertex;
        vertex = v;
        break;
      }
    }
  }
  if (cls == TClass::Plane && (filter & (kHoverFilterEdge | kHoverFilterRadiusCentre)) && facet) {
    for (int k = 0; k < 3; ++k) {
      const TVertex* a = facet->Vertex[k];
      const TVertex* b = facet->Vertex[NextCorner(k)];
      if (a && b && FeatureEdge(*facet, k) &&
          PointSegmentDistance(VertexPosition(*a), VertexPosition(*b), hit) < tol) {
        cls = TClass::Edge;
        edge = k;
        break;
      }
    }
  }
  if (contour && shell && cls != TClass::Vertex && cls != TClass::Point) {
    switch (ExamineContour(filter, *shell, hit, tol, point)) {
      case TContourResult::Decided:
        h.File = file;
        h.Shell = shell_index;
        return;
      case TContourResult::Point:
        cls = TClass::Point;
        break;
      case TContourResult::None:
        break;
    }
  }
  switch (cls) {
    case TClass::Plane:
      if (!(filter & kHoverFilterPlane)) return;
      h.PickKind = kHoverPlane;
      h.PickPoint = hit;
      h.PickDirection = facet ? facet->Normal : normal;
      // The region grown from the hit facet goes into h.Facets; the readout and the click take the
      // normal from its first facet in preference to PickDirection.
      if (facet)
        GrowFacetRegionInto(facet, facet->Normal, true, h.Facets, false, g.Settings.PlaneTolerance);
      break;
    case TClass::Vertex:
      h.PickKind = kHoverPoint;
      h.PickPoint = VertexPosition(*vertex);
      h.PickDirection = normal;
      h.PickItem = vertex;
      // The kind must change together with PickItem, because HotPickMouseMove relies on it before
      // ShowWallRay casts the item to a facet.
      h.ItemKind = kPickItemVertex;
      break;
    case TClass::Point:
      h.PickKind = kHoverPoint;
      h.PickPoint = point;
      h.PickDirection = normal;
      break;
    case TClass::Edge: {
      TVertex* a = facet->Vertex[edge];
      TVertex* b = facet->Vertex[NextCorner(edge)];
      const TVector3 d = VertexPosition(*b) - VertexPosition(*a);
      // The edge goes on over straight neighbouring edges, forwards from b and back from a.
      const TVertex* end = b;
      const TVertex* start = a;
      TFacet* f = facet;
      // One counter serves both directions: up to 100000 steps forwards, then up to 200000 in
      // total, which ends the walk even if the links form a loop. Zero afterwards means that
      // neither end continues straight.
      int steps = 0;
      while (steps < kLongestWalk && NextStraightEdge(f, end, d)) ++steps;
      // The forward walk may have moved f far away from a, so the backward walk has to start from
      // the hit facet again.
      f = facet;
      const TVector3 back = VectorScale(d, -1);
      while (steps < 2 * kLongestWalk && NextStraightEdge(f, start, back)) ++steps;
      TCircle c;
      // The sides of a polygon that stands for a circle bend at each corner, so an edge with a
      // straight continuation is not tried as part of one.
      if (steps == 0 && (filter & kHoverFilterRadiusCentre) && shell &&
          CircleFromCreases(*shell, a, b, c)) {
        SetCircle(h, c.Centre, c.U, c.V, c.Radius);
        break;
      }
      if (!(filter & kHoverFilterEdge)) return;
      h.PickKind = kHoverEdge;
      h.PickPoint = VertexPosition(*start);
      h.PickDirection = VertexPosition(*end) - VertexPosition(*start);
      break;
    }
  }
  h.File = file;
  h.Shell = shell_index;
}

int MeasureClassOfSlot(int kind) {
  switch (kind) {
    case kPickKindPlane:
      return kMeasurePlane;
    case kPickKindPoint:
    case kPickKindCircle:
      return kMeasurePoint;
    case kPickKindEdge:
      return kMeasureEdge;
    default:
      return 0;
  }
}

// A thickness hover counts as a point, in line with the click, which stores it as kPickKindPoint.
// Zero means that the kind cannot be measured.
int MeasureClassOfHover(int kind) {
  switch (kind) {
    case kHoverPlane:
      return kMeasurePlane;
    case kHoverPoint:
    case kHoverThickness:
    case kHoverCircle:
      return kMeasurePoint;
    case kHoverEdge:
      return kMeasureEdge;
    default:
      return 0;
  }
}

// Measures from the first stored pick to the hover. For a distance vector (3, -4, 0) the first
// text shows 3, 4 and 0 without signs and the third shows the length 5. If either side has no
// measure class, Result stays as it was.
void ShowMeasurement() {
  const TPickSlot& s = g.Pick.PickRecord[1];
  const THoverPick& h = g.Pick.Hover;
  TMeasurePanelState& m = g.UiState.Measure;
  const int ca = MeasureClassOfSlot(s.PickKind), cb = MeasureClassOfHover(h.PickKind);
  if (!ca || !cb) return;
  const TPickMeasurement r =
      CalcPickMeasurement(ca, s.PickPoint, s.PickDirection, cb, h.PickPoint, h.PickDirection);
  if (r.Code == kMeasureDistance) {
    m.Result[0] = "{" + Num(std::fabs(r.Vector.X)) + " " + Num(std::fabs(r.Vector.Y)) + " " +
                  Num(std::fabs(r.Vector.Z)) + "}";
    m.Result[1] = "Distance:";
    m.Result[2] = Num(VectorLength(r.Vector));
  } else if (r.Code == kMeasureAngle || r.Code == kMeasureSkewEdges) {
    const bool edge = ca == kMeasureEdge || cb == kMeasureEdge;
    m.Result[0] = r.Code == kMeasureSkewEdges ? "Edges are not in a Plane"
                  : edge                      ? ""
                                              : "Angle between normals";
    m.Result[1] = "Angle:";
    m.Result[2] = Num(r.Angle);
  }
}

void ShowHoverValues(bool changed) {
  const THoverPick& h = g.Pick.Hover;
  TMeasurePanelState& m = g.UiState.Measure;
  m.ReadoutLabel[3].clear();
  if (h.PickKind != kHoverLabel && h.PickKind != kHoverEndPoint) {
    const bool plane = h.PickKind == kHoverPlane;
    m.ReadoutText[0] = plane ? "i:" : "x:";
    m.ReadoutText[1] = plane ? "j:" : "y:";
    m.ReadoutText[2] = plane ? "k:" : "z:";
  }
  auto values = [&](const TVector3& v) {
    m.ReadoutLabel[0] = Num(v.X);
    m.ReadoutLabel[1] = Num(v.Y);
    m.ReadoutLabel[2] = Num(v.Z);
  };
  switch (h.PickKind) {
    case kHoverPlane:
      values(h.Facets.empty() ? h.PickDirection : h.Facets.front()->Normal);
      break;
    case kHoverPoint:
      values(h.PickPoint);
      break;
    case kHoverEdge:
      m.ReadoutText[3] = "l:";
      values(h.PickDirection);
      m.ReadoutLabel[3] = Num(VectorLength(h.PickDirection));
      break;
    case kHoverCircle:
      m.ReadoutText[3] = "R:";
      values(h.CircleCentre);
      m.ReadoutLabel[3] = Num(h.CircleRadius);
      break;
    default:
      if (changed)
        for (std::string& l : m.ReadoutLabel) l.clear();
      break;
  }
  // Old results go on each call, so a measurement has to be written after this function, not
  // before.
  for (std::string& r : m.Result) r.clear();
}

// Option1 selects the thickness ray or the clearance ray, both given the hovered point and the
// facet normal. A thickness hit turns the hover into kHoverThickness with the vector to the hit as
// its direction; a clearance hit leaves it a plain point. The caller must have checked ItemKind,
// as PickItem is cast to a facet and its normal is read.
void ShowWallRay() {
  THoverPick& h = g.Pick.Hover;
  TMeasurePanelState& m = g.UiState.Measure;
  const TFacet* facet = static_cast<const TFacet*>(h.PickItem);
  TVector3 hit;
  float dist = 0;
  int shell = 0;
  const bool thickness = m.Option1;
  const bool found =
      thickness ? ThicknessRayHit(h.PickPoint, facet->Normal, facet, h.File, hit, dist, shell)
                : ClearanceRayHit(h.PickPoint, facet->Normal, facet, h.File, hit, dist, shell);
  if (!found) return;
  m.ReadoutText[0] = "x:";
  m.ReadoutText[1] = "y:";
  m.ReadoutText[2] = "z:";
  m.ReadoutText[3] = "t:";
  m.ReadoutLabel[0] = Num(h.PickPoint.X);
  m.ReadoutLabel[1] = Num(h.PickPoint.Y);
  m.ReadoutLabel[2] = Num(h.PickPoint.Z);
  m.ReadoutLabel[3] = Num(dist);
  if (thickness) {
    h.PickKind = kHoverThickness;
    h.PickDirection = hit - h.PickPoint;
  }
}

}  // namespace

int PickFilterMask() {
  const TMeasurePanelState& m = g.UiState.Measure;
  switch (m.MeasureMode) {
    case TMeasureMode::Auto: {
      int mask = 0;
      // Button i sets bit i, so the button order has to match the kHoverFilter values: buttons 0
      // and 2 give 1 | 4 = 5, plane and vertex.
      for (int i = 0; i < kFilterCount; ++i)
        if (m.Filters[i]) mask |= 1 << i;
      return mask;
    }
    case TMeasureMode::Radius:
      return m.Option1 ? kHoverFilterRadiusCentre : kHoverFilterThreePointRadius;
    case TMeasureMode::Thickness:
    case TMeasureMode::Point:
    case TMeasureMode::Note:
      return kHoverFilterSurfacePoint;
    case TMeasureMode::Vertex:
      return kHoverFilterVertex;
    case TMeasureMode::Edge:
      return kHoverFilterEdge;
    case TMeasureMode::Box:
      return m.Option1 ? kHoverFilterFileBox : kHoverFilterElementBox;
    default:
      return 0;
  }
}

int HoverPixelTolerance(int filter) { return (filter & kHoverFilterPlane) ? 7 : 10; }

bool HotPickAt(int x, int y, int filter) {
  THoverPick& h = g.Pick.Hover;
  bool changed = false;
  // Dropping the old hover counts as a change even when nothing new is found, so the view is
  // redrawn without the old mark.
  if (h.PickKind != kHoverNone) {
    ClearHotPickReadout();
    changed = true;
  }
  if (g.UiState.Measure.MeasureMode != TMeasureMode::Background) {
    const int label = HitTestAnnotationLabel(x, y);
    if (label >= 0) {
      // For annotations File holds the annotation's index instead of a file, and Shell holds 0 for
      // a label or the end number for a leader.
      h.PickKind = kHoverLabel;
      h.File = label;
      h.Shell = 0;
      return true;
    }
    int which = 1;
    bool movable = false;
    const int leader = HitTestAnnotationLeader(x, y, which, movable);
    if (leader >= 0 && movable) {
      h.PickKind = kHoverEndPoint;
      h.File = leader;
      h.Shell = which;
      return true;
    }
  }
  // The three points are picked as vertices, so Decide needs the vertex bit. Only this local copy
  // changes; the callers go on testing their own mask.
  if (filter & kHoverFilterThreePointRadius) filter |= kHoverFilterVertex;
  if (filter == 0) return changed;
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, false, true, false)) return changed;
  if (filter & (kHoverFilterFileBox | kHoverFilterElementBox)) {
    h.PickKind = kHoverElementBox;
    h.PickPoint = hit;
    h.File = file;
    h.Shell = (filter & kHoverFilterFileBox) ? 0 : shell;
    return true;
  }
  Decide(filter, facet, hit, normal, file, shell, ModelTolerance(filter));
  return true;
}

bool HotPickMouseMove(int x, int y) {
  const int filter = PickFilterMask();
  const bool changed = HotPickAt(x, y, filter);
  THoverPick& h = g.Pick.Hover;
  TMeasurePanelState& m = g.UiState.Measure;
  const bool thickness_mode = m.MeasureMode == TMeasureMode::Thickness;
  if (!thickness_mode) {
    // Only slots 1 and 2 are filled by clicks, and the clamp keeps the index on them whatever the
    // count holds.
    const int n = std::clamp(g.Pick.MeasurePickCount, 1, 2);
    TPickSlot& slot = g.Pick.PickRecord[n];
    if ((filter & kHoverFilterThreePointRadius) && h.PickKind == kHoverPoint &&
        slot.CirclePointSet[0] && slot.CirclePointSet[1] && !slot.CirclePointSet[2]) {
      // The preview of the circle this point would complete.
      if (AddCirclePointFromHover(n, HoverAsSlot(h)))
        SetCircle(h, slot.CircleCentre, slot.CircleAxisU, slot.CircleAxisV, slot.CircleRadius);
      // The preview runs through the real slot, so both flags are taken back whether or not a
      // circle came out. Otherwise merely moving the mouse would count as picking the third point.
      slot.CirclePointSet[2] = false;
      slot.CircleValid = false;
    }
    ShowHoverValues(changed);
  }
  // Has to follow ShowHoverValues, which empties Result, and reads the hover before ShowWallRay
  // can change its kind.
  if (g.Pick.PickRecord[1].Used && changed) ShowMeasurement();
  if (thickness_mode && changed && h.PickKind == kHoverPoint && h.ItemKind == kPickItemFacet)
    ShowWallRay();
  Ui().UiStateChanged();
  return changed;
}

bool HotPickMouseUp() {
  THoverPick& h = g.Pick.Hover;
  const int n = std::clamp(g.Pick.MeasurePickCount, 1, 2);
  TPickSlot& s = g.Pick.PickRecord[n];
  // Replaces the whole slot, including circle points collected so far, which is why the two circle
  // paths below do not use it.
  auto fresh = [&] {
    s = TPickSlot();
    s.File = h.File;
    s.Shell = h.Shell;
    s.PickPoint = h.PickPoint;
    s.PickDirection = h.PickDirection;
    s.PickItem = h.PickItem;
    s.ItemKind = h.ItemKind;
    s.Used = true;
  };
  switch (h.PickKind) {
    case kHoverElementBox:
      fresh();
      s.PickKind = kPickKindElementBox;
      s.PickItem = nullptr;
      s.ItemKind = kPickItemNone;
      break;
    case kHoverCircle:
      // Updated in place to keep the collected circle points. If the hover was the three-point
      // preview, the first two flags are set, and the third, taken back after the preview, is now
      // set for good.
      s.Used = true;
      s.File = h.File;
      s.Shell = h.Shell;
      s.PickKind = kPickKindCircle;
      s.CircleValid = true;
      s.CircleCentre = h.CircleCentre;
      s.CircleAxisU = h.CircleAxisU;
      s.CircleAxisV = h.CircleAxisV;
      s.CircleRadius = h.CircleRadius;
      s.PickPoint = h.CircleCentre;
      s.PickDirection = h.PickDirection;
      if (s.CirclePointSet[0] && s.CirclePointSet[1]) s.CirclePointSet[2] = true;
      break;
    case kHoverPlane:
      fresh();
      s.PickKind = kPickKindPlane;
      s.Facets = h.Facets;
      if (!h.Facets.empty()) s.PickDirection = h.Facets.front()->Normal;
      break;
    case kHoverThickness:
      fresh();
      s.PickKind = kPickKindPoint;
      s.PickDirection = Unit(h.PickDirection);
      break;
    case kHoverPoint:
      if (PickFilterMask() & kHoverFilterThreePointRadius) {
        // Clicks add points to the same slot. Used is set here only when the call reports a
        // circle, so earlier points do not by themselves move the count on to slot 2.
        if (AddCirclePointFromHover(n, HoverAsSlot(h))) {
          s.Used = true;
          s.PickKind = kPickKindCircle;
          s.PickPoint = s.CircleCentre;
          TVector3 axis;
          VectorCross(s.CircleAxisU, s.CircleAxisV, axis);
          s.PickDirection = Unit(axis);
        }
      } else {
        fresh();
        s.PickKind = kPickKindPoint;
      }
      break;
    case kHoverEdge:
      fresh();
      s.PickKind = kPickKindEdge;
      break;
    default:
      ClearHotPickReadout();
      return false;
  }
  // Once slot 1 is used, further clicks go to slot 2 and overwrite it until the count is changed
  // elsewhere.
  if (g.Pick.PickRecord[1].Used) g.Pick.MeasurePickCount = 2;
  // Comes last because the cases above copy from the hover that this call empties.
  ClearHotPickReadout();
  return true;
}

// File, Shell and PickPoint keep their old values, so they mean something only while PickKind is
// not none. The Result texts are not touched here either.
void ClearHotPickReadout() {
  THoverPick& h = g.Pick.Hover;
  h.Facets.clear();
  for (std::string& l : g.UiState.Measure.ReadoutLabel) l.clear();
  for (std::string& t : g.UiState.Measure.ReadoutText) t.clear();
  h.PickKind = kHoverNone;
  h.PickItem = nullptr;
  h.ItemKind = kPickItemNone;
  h.PickDirection = TVector3();
  h.CircleValid = false;
  Ui().UiStateChanged();
}

void ResetHoverPickKind() { g.Pick.Hover.PickKind = kHoverNone; }

}  // namespace vx

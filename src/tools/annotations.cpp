#include "tools/annotations.h"

#include "display/pick.h"
#include "display/pick_measure.h"
#include "display/pick_slots.h"
#include "display/thickness_rays.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"
#include "model/text_utils.h"
#include "tools/annotation_editing.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <utility>

namespace vx {

namespace {

constexpr char kNotInPlaneMessage[] =
    "Edges are not in a Plane\r\n\r\nCannot create this Annotation.";
constexpr float kOutlineToleranceDeg = 0.2f;

TPickSlot& Slot(int n) { return g.Pick.PickRecord[n]; }

TVector3 CameraUp() {
  TVector3 v;
  CameraAxisY(g.Display.ViewState.Rotation, v);
  return v;
}

TVector3 CameraTowardsViewer() {
  TVector3 v;
  CameraAxisZ(g.Display.ViewState.Rotation, v);
  return v;
}

TVector3 Normalised(const TVector3& v) {
  TVector3 r;
  VectorNormalize(v, r);
  return r;
}

TVector3 Cross(const TVector3& a, const TVector3& b) {
  TVector3 r;
  VectorCross(a, b, r);
  return r;
}

std::unique_ptr<TAnnotation> NewRecord(uint8_t kind) {
  auto a = std::make_unique<TAnnotation>();
  a->Kind = kind;
  a->File1 = a->File2 = a->Shell1 = a->Shell2 = -1;
  a->TextSize = 14;
  return a;
}

// Anchor 1 on slot 1's file and shell and at its point.
void AnchorOnSlot(TAnnotation& a, const TPickSlot& s) {
  a.File1 = s.File;
  a.Shell1 = s.File == 0 ? 0 : s.Shell;
  a.P1 = s.PickPoint;
}

// The tail of every creation command: the label distance, the list, the text, the slots.
void Append(std::unique_ptr<TAnnotation> a) {
  a->LeaderLength = 0.4f * AnnotationViewScale();
  const bool note = a->Kind == kAnnotationNote;
  g.Scene.Annotations.push_back(std::move(a));
  const int index = static_cast<int>(g.Scene.Annotations.size()) - 1;
  g.Scene.ActiveAnnotationIndex = index;
  if (note) {
    ShowNoteMemo(index);
  } else {
    UpdateDimensionText(index, 0);
  }
  ClearPickSlots(0);
}

int MeasureClassOf(int pick_kind) {
  switch (pick_kind) {
    case kDimPickFace:
      return kMeasurePlane;
    case kDimPickPoint:
      return kMeasurePoint;
    case kDimPickAxis:
      return kMeasureEdge;
    default:
      return 0;
  }
}

TFacet* SlotFacet(const TPickSlot& s) {
  return s.ItemKind == kPickItemFacet ? static_cast<TFacet*>(s.PickItem) : nullptr;
}

// The point of the line p + t d farther from `from` (on a tie the one at t = 1).
TVector3 FartherEnd(const TVector3& p, const TVector3& d, const TVector3& from) {
  const TVector3 q = p + d;
  return PointDistance(p, from) > PointDistance(q, from) ? p : q;
}

// The outline of a coordinate plane through the origin over the camera's scene box: the
// rectangle and both diagonals. axis_a and axis_b are the plane's coordinates (0 x, 1 y, 2 z).
std::vector<TVector3> CoordinatePlaneOutline(int axis_a, int axis_b) {
  const TVector3& lo = g.Display.ViewState.BoxMin;
  const TVector3& hi = g.Display.ViewState.BoxMax;
  auto at = [&](bool a_max, bool b_max) {
    float c[3] = {0, 0, 0};
    c[axis_a] = (&(a_max ? hi : lo).X)[axis_a];
    c[axis_b] = (&(b_max ? hi : lo).X)[axis_b];
    return TVector3{c[0], c[1], c[2]};
  };
  return {at(false, false), at(true, false), at(true, true),  at(false, true),
          at(false, false), at(true, true),  at(false, true), at(true, false)};
}

void AddOutlines(TAnnotation& a) {
  if (!g.UiState.Measure.ShowBounds) return;
  const TPickSlot& s1 = Slot(1);
  const TPickSlot& s2 = Slot(2);
  if (s1.PickKind == kDimPickFace && !s1.Facets.empty()) {
    BuildFaceOutline(1, a.PointList1, kOutlineToleranceDeg);
    a.OwnsList1 = !a.PointList1.empty();
  }
  if (s1.RefPlaneXY || s1.RefPlaneXZ || s1.RefPlaneYZ) {
    const int axis_a = s1.RefPlaneYZ ? 1 : 0;
    const int axis_b = s1.RefPlaneXY ? 1 : 2;
    a.PointList1 = {CoordinatePlaneOutline(axis_a, axis_b)};
    a.OwnsList1 = true;
    a.Shell1 = 1;
  }
  if (s2.PickKind == kDimPickFace && !s2.Facets.empty()) {
    BuildFaceOutline(2, a.PointList2, kOutlineToleranceDeg);
    a.OwnsList2 = !a.PointList2.empty();
  }
}

void MakeDistance(TAnnotation& a) {
  TPickSlot& s1 = Slot(1);
  TPickSlot& s2 = Slot(2);
  const float s = AnnotationViewScale();
  TVector3 pa = s1.PickPoint, pb = s2.PickPoint;
  AdjustDimensionPoints(1, s1.PickKind, pa, s1.PickDirection, s2.PickKind, pb, s2.PickDirection);
  for (TPickSlot* p : {&s1, &s2})
    if (p->PickKind == kDimPickAxis) p->PickDirection = Normalised(p->PickDirection);
  a.Kind = kAnnotationDistance;
  a.Flags = kDimStraight;
  a.File1 = s1.File;
  a.Shell1 = s1.File == 0 ? 0 : s1.Shell;
  a.P1 = pa;
  const bool directed_a = s1.PickKind == kDimPickFace || s1.PickKind == kDimPickAxis;
  a.NormalA = directed_a ? s1.PickDirection : TVector3();
  if (s1.PickKind == kDimPickFace) a.Flags |= kDimFaceA;
  if (s1.PickKind == kDimPickPoint) a.Flags |= kDimPointA;
  a.File2 = s2.File;
  a.Shell2 = s2.File == 0 ? 0 : s2.Shell;
  a.P2 = pb;
  const bool directed_b = s2.PickKind == kDimPickFace || s2.PickKind == kDimPickAxis;
  a.NormalB = directed_b ? s2.PickDirection : TVector3();
  if (s2.PickKind == kDimPickFace) a.Flags |= kDimFaceB;
  if (s2.PickKind == kDimPickPoint) a.Flags |= kDimPointB;

  if (PointDistance(pa, pb) > 1e-16f) {
    a.DimDir = Normalised(pa - pb);
  } else if (s1.PickKind == kDimPickFace) {
    a.DimDir = s1.PickDirection;
  } else if (s2.PickKind == kDimPickFace) {
    a.DimDir = s2.PickDirection;
  } else {
    a.DimDir = TVector3();
  }

  TVector3 aux_a, aux_b;
  const bool axis_a = s1.PickKind == kDimPickAxis, axis_b = s2.PickKind == kDimPickAxis;
  if (axis_a || axis_b) {
    if (axis_a) a.Flags |= kDimAxisA;
    if (axis_b) a.Flags |= kDimAxisB;
    a.Flags &= static_cast<uint8_t>(~kDimStraight);
    a.DimDir = axis_a ? s1.PickDirection : s2.PickDirection;
    aux_a = pa + VectorScale(a.DimDir, 0.4f * s);
    aux_b = pb + VectorScale(a.DimDir, 0.4f * s);
  } else {
    aux_a = pa + VectorScale(a.NormalA, 0.4f * s);
    aux_b = pb + VectorScale(a.NormalB, 0.4f * s);
  }
  TVector3 mid;
  VectorMidpoint(aux_a, aux_b, mid);
  TVector3 label;
  PointToLineVector(pa, pb, mid, label);
  if (!(VectorLength(label) > 1e-3f)) {
    if (VectorLength(a.NormalA) > 1e-3f) {
      label = Cross(a.NormalA, CameraUp());
    } else if (VectorLength(a.NormalB) > 1e-3f) {
      label = Cross(a.NormalB, CameraUp());
    } else {
      label = Cross(CameraTowardsViewer(), pa - pb);
    }
  }
  // Two coincident points (or a normal along the camera's up axis) leave no direction: the
  // label goes up the screen.
  if (!(VectorLength(label) > 1e-12f)) label = CameraUp();
  a.Dir1 = Normalised(label);
}

void MakeAngle(TAnnotation& a) {
  if (Slot(1).PickKind == kDimPickAxis && Slot(2).PickKind == kDimPickFace)
    std::swap(g.Pick.PickRecord[1], g.Pick.PickRecord[2]);
  TPickSlot& s1 = Slot(1);
  TPickSlot& s2 = Slot(2);
  if (s1.PickKind == kDimPickFace && s2.PickKind == kDimPickAxis)
    MeasureGeometryHelper(s1.PickPoint, s1.PickDirection, s2.PickPoint, s2.PickDirection);
  a.Kind = kAnnotationAngle;
  a.Flags = kDimStraight;
  a.File1 = s1.File;
  a.Shell1 = s1.File == 0 ? 0 : s1.Shell;
  a.P1 = s1.PickPoint;
  a.NormalA = s1.PickDirection;
  a.File2 = s2.File;
  a.Shell2 = s2.File == 0 ? 0 : s2.Shell;
  a.P2 = s2.PickPoint;
  a.NormalB = s2.PickDirection;
  const bool axis_a = s1.PickKind == kDimPickAxis, axis_b = s2.PickKind == kDimPickAxis;
  if (s1.PickKind == kDimPickFace) a.Flags |= kDimFaceA;
  if (axis_a) a.Flags |= kDimAxisA;
  if (s2.PickKind == kDimPickFace) a.Flags |= kDimFaceB;
  if (axis_b) a.Flags |= kDimAxisB;

  if (axis_a && axis_b) {
    a.DimDir = Normalised(Cross(a.NormalA, a.NormalB));
    TVector3 x;
    if (LineLineIntersection(a.P1, a.P1 + a.NormalA, a.P2, a.P2 + a.NormalB, x)) a.P3 = x;
    a.Dir1 = Normalised(FartherEnd(a.P1, a.NormalA, a.P3) - a.P3);
    a.Dir2 = Normalised(FartherEnd(a.P2, a.NormalB, a.P3) - a.P3);
  } else if (!axis_a && !axis_b) {
    TVector3 line_point, line_dir;
    PlanePlaneIntersection(a.NormalA, a.NormalB, line_point, VectorDot(a.NormalA, a.P1),
                           VectorDot(a.NormalB, a.P2), line_dir);
    a.DimDir = line_dir;
    const TVector3 through = (a.Flags & kDimPlaneAtA) ? a.P1 : a.P2;
    TVector3 apex;
    LinePlaneIntersection(a.DimDir, line_point, line_point + VectorScale(a.DimDir, 10),
                          VectorDot(a.DimDir, through), apex);
    a.P3 = apex;
    if (!(a.Flags & kDimPlaneAtA)) {
      a.Dir1 = Cross(a.NormalA, a.DimDir);
      a.Dir2 = a.P2 - a.P3;
    } else {
      a.Dir1 = a.P1 - a.P3;
      if (!(VectorLength(a.Dir1) >= 1e-3f)) a.Dir1 = Cross(a.NormalA, a.DimDir);
      TVector3 projected;
      LinePlaneIntersection(a.DimDir, a.P2, a.P2 + a.DimDir, VectorDot(a.DimDir, a.P1), projected);
      a.Dir2 = projected - a.P3;
    }
    if (!(VectorLength(a.Dir2) >= 1e-3f)) a.Dir2 = Cross(a.NormalB, a.DimDir);
    a.Dir1 = Normalised(a.Dir1);
    a.Dir2 = Normalised(a.Dir2);
  } else {
    // A face and an axis (the face first).
    TVector3 apex;
    LinePlaneIntersection(a.NormalA, a.P2, a.P2 + a.NormalB, VectorDot(a.NormalA, a.P1), apex);
    a.P3 = apex;
    if (PointDistance(a.P2, apex) < PointDistance(a.P2 + a.NormalB, apex)) {
      a.P2 = a.P2 + a.NormalB;
      a.NormalB = VectorScale(a.NormalB, -1);
    }
    a.Dir2 = Normalised(a.P2 - apex);
    if (!(PointDistance(a.P2, apex) > 1e-3f)) {
      TVector3 p;
      if (LinePlaneIntersection(a.NormalA, a.P2, apex + CameraUp(), VectorDot(a.NormalA, a.P1), p))
        a.P1 = p;
    }
    a.Dir1 = Normalised(a.P1 - apex);
    const TVector3 n = Cross(a.NormalA, a.NormalB);
    a.DimDir = VectorLength(n) > 1e-3f ? Normalised(n) : Normalised(Cross(a.Dir2, a.Dir1));
  }
}

TVector3 BoxCentre(int file, int shell) {
  if (shell > 0 && ValidShellIndex(file, shell)) {
    const TShell& s = ShellAt(file, shell);
    TVector3 c;
    VectorMidpoint(s.BoxMin, s.BoxMax, c);
    return c;
  }
  const TFileSet& f = FileAt(file);
  TVector3 c;
  VectorMidpoint(f.BoxMin, f.BoxMax, c);
  return c;
}

}  // namespace

float AnnotationViewScale() {
  const TCamera& c = g.Display.ViewState;
  return c.ZoomFactor * c.HalfSize;
}

void CreateDimensionFromPicks() {
  TPickSlot& s1 = Slot(1);
  TPickSlot& s2 = Slot(2);
  if (!s1.Used || !s2.Used) return;
  for (TPickSlot* s : {&s1, &s2})
    if (s->PickKind == kDimPickCircle) s->PickKind = kDimPickPoint;
  const TPickMeasurement m =
      CalcPickMeasurement(MeasureClassOf(s1.PickKind), s1.PickPoint, s1.PickDirection,
                          MeasureClassOf(s2.PickKind), s2.PickPoint, s2.PickDirection);
  if (m.Code == kMeasureSkewEdges) {
    CenteredMessageDlg(kNotInPlaneMessage, TMsgDlgType::Error, mbOK);
    ClearPickSlots(0);
    return;
  }
  if (m.Code != kMeasureDistance && m.Code != kMeasureAngle) return;
  auto a = NewRecord(kAnnotationDistance);
  if (m.Code == kMeasureDistance) {
    MakeDistance(*a);
  } else {
    MakeAngle(*a);
  }
  AddOutlines(*a);
  Append(std::move(a));
}

void CreateRadiusDimension() {
  const TPickSlot& s = Slot(1);
  if (!s.CircleValid) return;
  auto a = NewRecord(kAnnotationRadius);
  AnchorOnSlot(*a, s);
  a->P1 = s.CircleCentre;
  a->P2 = s.CircleCentre - VectorScale(s.CircleAxisU, s.CircleRadius);
  a->Dir1 = Normalised(VectorScale(s.CircleAxisU, -1));
  a->DimDir = Normalised(Cross(s.CircleAxisU, s.CircleAxisV));
  a->Flags = kDimStraight;
  a->File2 = a->File1;
  a->Shell2 = a->Shell1;
  Append(std::move(a));
}

namespace {

void CreateWallDimension(bool clearance) {
  const TPickSlot& s = Slot(1);
  const TFacet* facet = SlotFacet(s);
  if (!facet) return;
  TVector3 hit;
  float dist = 0;
  int shell = 0;
  const bool found =
      clearance ? ClearanceRayHit(s.PickPoint, facet->Normal, facet, s.File, hit, dist, shell)
                : ThicknessRayHit(s.PickPoint, facet->Normal, facet, s.File, hit, dist, shell);
  if (!found) {
    ClearPickSlots(0);
    return;
  }
  auto a = NewRecord(kAnnotationThickness);
  a->Flags = clearance ? kClearanceFlag : 0;
  AnchorOnSlot(*a, s);
  a->P2 = hit;
  a->File2 = s.File;
  a->Shell2 = shell;
  a->Dir1 = Normalised(a->P1 - a->P2);
  Append(std::move(a));
}

}  // namespace

void CreateThicknessDimension() { CreateWallDimension(false); }
void CreateClearanceDimension() { CreateWallDimension(true); }

void CreateVertexAnnotation() {
  const TPickSlot& s = Slot(1);
  auto a = NewRecord(kAnnotationPoint);
  a->Flags = kVertexFlags;
  AnchorOnSlot(*a, s);
  TVector3 sum;
  if (s.ItemKind == kPickItemVertex && ValidShellIndex(s.File, s.Shell)) {
    const TVertex* v = static_cast<const TVertex*>(s.PickItem);
    for (const TFacet* f = ShellAt(s.File, s.Shell).Facets; f; f = f->Next) {
      if (f->Vertex[0] == v || f->Vertex[1] == v || f->Vertex[2] == v) sum = sum + f->Normal;
    }
  }
  a->Dir1 = VectorLength(sum) < 1e-3f ? CameraUp() : Normalised(sum);
  Append(std::move(a));
}

void CreatePointAnnotation() {
  const TPickSlot& s = Slot(1);
  auto a = NewRecord(kAnnotationPoint);
  AnchorOnSlot(*a, s);
  a->Dir1 = Normalised(s.PickDirection);
  Append(std::move(a));
}

void CreateEdgeDimension() {
  const TPickSlot& s = Slot(1);
  auto a = NewRecord(kAnnotationEdgeLength);
  AnchorOnSlot(*a, s);
  a->P2 = s.PickPoint + s.PickDirection;
  a->File2 = a->File1;
  a->Shell2 = a->Shell1;
  const TFacet* f = SlotFacet(s);
  a->Dir1 = f ? f->Normal : CameraUp();
  Append(std::move(a));
}

void CreateBoxDimension() {
  const TPickSlot& s = Slot(1);
  if (!ValidFileIndex(s.File)) return;
  auto a = NewRecord(kAnnotationBox);
  AnchorOnSlot(*a, s);
  a->P1 = BoxCentre(s.File, a->Shell1);
  a->Dir1 = CameraUp();
  Append(std::move(a));
}

void CreateNoteAnnotation() {
  const TPickSlot& s = Slot(1);
  auto a = NewRecord(kAnnotationNote);
  AnchorOnSlot(*a, s);
  a->Dir1 = Normalised(s.PickDirection);
  // The text the user typed into the memo before placing the note, else the default.
  TMeasurePanelState& m = g.UiState.Measure;
  const std::string typed = m.NoteMemoTyped ? JoinLabelLines(m.NoteMemo) : std::string();
  a->Text = typed.empty() ? "New Note" : typed;
  m.NoteMemoTyped = false;
  Append(std::move(a));
}

void QuickNoteAt(int x, int y) {
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  // The view's menu opens without a tool, so every shown file takes part in the pick.
  if (!PickFacet(x, y, hit, normal, facet, file, shell, true, true, false)) return;
  ClearPickSlots(1);
  TPickSlot& s = Slot(1);
  s.Used = true;
  s.File = file;
  s.Shell = shell;
  s.PickKind = kDimPickPoint;
  s.PickPoint = hit;
  s.PickDirection = normal;
  s.PickItem = facet;
  s.ItemKind = facet ? kPickItemFacet : kPickItemNone;
  CreateNoteAnnotation();
}

namespace {

// A number of a label, with the program's decimal separator.
std::string LabelNumber(double v, int precision) {
  std::string t = FormatFixed(v, precision);
  if (const size_t point = t.find('.'); point != std::string::npos)
    t[point] = g.Startup.DecimalSeparator;
  return t;
}

}  // namespace

std::string DimensionText(const TAnnotation& a) {
  const double d = PointDistance(a.P1, a.P2);
  switch (a.Kind) {
    case kAnnotationDistance: {
      std::string t = "Distance: " + LabelNumber(d, 3);
      if ((a.Flags & kDimPointA) && (a.Flags & kDimPointB)) {
        t += "@@(" + LabelNumber(std::fabs(static_cast<double>(a.P2.X) - a.P1.X), 3) + ", " +
             LabelNumber(std::fabs(static_cast<double>(a.P2.Y) - a.P1.Y), 3) + ", " +
             LabelNumber(std::fabs(static_cast<double>(a.P2.Z) - a.P1.Z), 3) + ")";
      }
      return t;
    }
    case kAnnotationAngle:
      return "Angle: " + LabelNumber(AngleBetweenNormals(a.Dir1, a.Dir2), 2);
    case kAnnotationPoint: {
      const bool vertex = a.Flags == kVertexFlags || (a.Flags & 128);
      return std::string(vertex ? "Vertex" : "Point") + ": " + LabelNumber(a.P1.X, 3) + ", " +
             LabelNumber(a.P1.Y, 3) + ", " + LabelNumber(a.P1.Z, 3);
    }
    case kAnnotationRadius:
      return "Radius: " + LabelNumber(d, 3);
    case kAnnotationThickness:
      return std::string((a.Flags & kClearanceFlag) ? "Clearance: " : "Thickness: ") +
             LabelNumber(d, 3);
    case kAnnotationEdgeLength:
      return "Edge: " + LabelNumber(d, 3);
    default:
      return a.Text;
  }
}

void UpdateDimensionText(int index, int mode) {
  auto& list = g.Scene.Annotations;
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) return;
  if (mode == 1 || mode == 2) {
    if (mode == 2) {
      CenteredMessageDlg("The Dimension \"" + list[index]->Text +
                             "\" is invalid.\r\nThis Dimension must be deleted.",
                         TMsgDlgType::Information, mbOK);
    }
    FreeAnnotation(index);
    return;
  }
  TAnnotation& a = *list[index];
  if (a.Kind > kAnnotationEdgeLength) return;
  if (a.Kind == kAnnotationAngle) RecomputeAngleApex(index);
  a.Text = DimensionText(a);
}

void PackAnnotations() {
  auto& list = g.Scene.Annotations;
  auto remap = [&](int32_t& index) {
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) {
      index = -1;
      return;
    }
    int n = 0;
    for (int i = 0; i < index; ++i) n += list[i] ? 1 : 0;
    index = n;
  };
  remap(g.Scene.ActiveAnnotationIndex);
  remap(g.Input.AnnotationUnderMouse);
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void AdjustDimensionPoints(int mode, int kind_a, TVector3& point_a, const TVector3& dir_a,
                           int kind_b, TVector3& point_b, const TVector3& dir_b) {
  const float s = AnnotationViewScale();
  auto is = [](int k, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  };
  TVector3 foot_a, foot_b;
  bool has_a = false, has_b = false;
  float dist_a = 0, dist_b = 0;
  if (kind_a == kDimPickFace && is(kind_b, {kDimPickFace, kDimPickPoint, kDimPickAxis})) {
    has_a = LinePlaneIntersection(dir_a, point_b, point_b + VectorScale(dir_a, 0.4f * s),
                                  VectorDot(dir_a, point_a), foot_a);
    dist_a = PointDistance(point_a, foot_a);
  }
  if (kind_b == kDimPickFace && is(kind_a, {kDimPickFace, kDimPickPoint, kDimPickAxis})) {
    has_b = LinePlaneIntersection(dir_b, point_a, point_a + VectorScale(dir_b, 0.4f * s),
                                  VectorDot(dir_b, point_b), foot_b);
    dist_b = PointDistance(point_b, foot_b);
  }
  if (has_a || has_b) {
    if (mode == 1) {
      if (has_a) {
        point_a = foot_a;
      } else {
        point_b = foot_b;
      }
    } else if (mode == 2) {
      if (has_b) {
        point_b = foot_b;
      } else {
        point_a = foot_a;
      }
    } else if (has_a && has_b) {
      if (dist_b <= dist_a) {
        point_b = foot_b;
      } else {
        point_a = foot_a;
      }
    } else if (has_a) {
      point_a = foot_a;
    } else {
      point_b = foot_b;
    }
    return;
  }
  if (kind_a == kDimPickAxis && kind_b == kDimPickAxis) {
    const TVector3 a0 = point_a, a1 = point_a + dir_a, b0 = point_b, b1 = point_b + dir_b;
    const float d[4] = {PointSegmentDistance(a0, a1, b0), PointSegmentDistance(a0, a1, b1),
                        PointSegmentDistance(b0, b1, a0), PointSegmentDistance(b0, b1, a1)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (d[i] < d[best]) best = i;
    if (best < 2) {
      point_b = best == 0 ? b0 : b1;
      ProjectPointOnLine(a0, a1, point_b, point_a);
    } else {
      point_a = best == 2 ? a0 : a1;
      ProjectPointOnLine(b0, b1, point_a, point_b);
    }
    return;
  }
  if (kind_a == kDimPickAxis && kind_b == kDimPickPoint) {
    const TVector3 a0 = point_a;
    ProjectPointOnLine(a0, a0 + dir_a, point_b, point_a);
  } else if (kind_a == kDimPickPoint && kind_b == kDimPickAxis) {
    const TVector3 b0 = point_b;
    ProjectPointOnLine(b0, b0 + dir_b, point_a, point_b);
  }
}

void RecomputeAngleApex(int index) {
  auto& list = g.Scene.Annotations;
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) return;
  TAnnotation& a = *list[index];
  if (a.Kind != kAnnotationAngle) return;
  const bool axis_a = a.Flags & kDimAxisA, axis_b = a.Flags & kDimAxisB;
  TVector3 apex;
  if (axis_a && axis_b) {
    if (LineLineIntersection(a.P1, a.P1 + a.NormalA, a.P2, a.P2 + a.NormalB, apex)) a.P3 = apex;
  } else if (axis_a) {
    if (LinePlaneIntersection(a.NormalB, a.P1, a.P1 + a.NormalA, VectorDot(a.NormalB, a.P2), apex))
      a.P3 = apex;
  } else if (axis_b) {
    if (LinePlaneIntersection(a.NormalA, a.P2, a.P2 + a.NormalB, VectorDot(a.NormalA, a.P1), apex))
      a.P3 = apex;
  } else {
    TVector3 line_point, line_dir;
    if (!PlanePlaneIntersection(a.NormalA, a.NormalB, line_point, VectorDot(a.NormalA, a.P1),
                                VectorDot(a.NormalB, a.P2), line_dir)) {
      return;
    }
    a.DimDir = line_dir;
    const TVector3 through = (a.Flags & kDimPlaneAtA) ? a.P1 : a.P2;
    if (LinePlaneIntersection(line_dir, line_point, line_point + VectorScale(line_dir, 10),
                              VectorDot(line_dir, through), apex)) {
      a.P3 = apex;
    }
  }
}

namespace {

// The boundary edges of a face as a work list: edges in the order found, each looked up by
// either end; the earliest edge not yet taken answers for a vertex, as a scan of the list would.
class TEdgeWork {
 public:
  void Add(const TVertex* a, const TVertex* b) {
    const int i = static_cast<int>(edges_.size());
    edges_.push_back({a, b, false});
    ends_[a].push_back(i);
    ends_[b].push_back(i);
  }
  // The first edge not taken, or -1.
  int First() {
    while (first_ < static_cast<int>(edges_.size()) && edges_[first_].Taken) ++first_;
    return first_ < static_cast<int>(edges_.size()) ? first_ : -1;
  }
  // The earliest edge not taken that ends at v, or -1.
  int At(const TVertex* v) {
    auto it = ends_.find(v);
    if (it == ends_.end()) return -1;
    std::deque<int>& list = it->second;
    while (!list.empty() && edges_[list.front()].Taken) list.pop_front();
    return list.empty() ? -1 : list.front();
  }
  void Take(int i) { edges_[i].Taken = true; }
  const TVertex* A(int i) const { return edges_[i].A; }
  const TVertex* B(int i) const { return edges_[i].B; }

 private:
  struct TEdge {
    const TVertex* A;
    const TVertex* B;
    bool Taken;
  };
  std::vector<TEdge> edges_;
  std::map<const TVertex*, std::deque<int>> ends_;
  int first_ = 0;
};

// Two directions of a chain within the parallel tolerance of the measurements.
bool Collinear(const TVector3& d0, const TVector3& d1) { return DirectionsParallel(d0, d1); }

}  // namespace

void BuildFaceOutline(int slot, TPointRuns& outline, float tolerance_deg) {
  outline.clear();
  if (slot != 1 && slot != 2) return;
  const TPickSlot& s = Slot(slot);
  if (s.Facets.empty() || !s.Facets.front()) return;
  ClearFacetVisitMarks(s.File);
  const uint32_t epoch = g.Mesh.FacetVisitEpoch;
  TEdgeWork work;
  std::deque<TFacet*> queue{s.Facets.front()};
  while (!queue.empty()) {
    TFacet* f = queue.front();
    queue.pop_front();
    if (f->VisitStamp == epoch) continue;
    f->VisitStamp = epoch;
    for (int k = 0; k < 3; ++k) {
      TFacet* n = f->Neighbour[k];
      if (!n || !(AngleBetweenNormals(f->Normal, n->Normal) < tolerance_deg)) {
        if (f->Vertex[k] && f->Vertex[NextCorner(k)])
          work.Add(f->Vertex[k], f->Vertex[NextCorner(k)]);
      } else if (n->VisitStamp != epoch) {
        queue.push_back(n);
      }
    }
  }
  for (int e = work.First(); e >= 0; e = work.First()) {
    const TVertex* start = work.A(e);
    const TVertex* end = work.B(e);
    work.Take(e);
    if (work.At(end) < 0 && work.At(start) >= 0) std::swap(start, end);
    std::vector<TVector3> run{VertexPosition(*start), VertexPosition(*end)};
    for (int next = work.At(end); next >= 0; next = work.At(end)) {
      const TVertex* other = work.A(next) == end ? work.B(next) : work.A(next);
      work.Take(next);
      const TVector3 p = VertexPosition(*other);
      const TVector3 previous = run[run.size() - 1] - run[run.size() - 2];
      if (run.size() >= 2 && Collinear(previous, p - run.back())) {
        run.back() = p;
      } else {
        run.push_back(p);
      }
      end = other;
    }
    outline.push_back(std::move(run));
  }
}

}  // namespace vx

#include "tools/transforms.h"

#include "display/camera.h"
#include "display/projection.h"
#include "model/constants.h"
#include "model/distances.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"
#include "tools/drag_transform.h"
#include "tools/section_tool.h"
#include "tools/transform_panels.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vx {

namespace {

bool Exists(const TShellRef& r) { return ValidShellIndex(r.File, r.Shell); }

// One of the four operations, applied to points and to directions.
struct TOperation {
  enum TKind { Move, Rotate, Mirror, Scale } Kind = Move;
  TVector3 Delta;        // move
  TMatrix4 R;            // rotate: the turn
  TVector3 MinusCentre;  // rotate: the point is turned as (v + MinusCentre) R - MinusCentre
  TVector3 Axis;         // rotate: the unit axis and the angle in degrees
  float Angle = 0;
  int Component = 2;       // mirror: 0 x, 1 y, 2 z
  double TwiceCentre = 0;  // mirror: 2 Q_k
  TVector3 MirrorPoint;    // mirror: the point and plane as given
  int Plane = 0;
  TVector3 Centre, Factors;  // scale

  TVector3 Point(const TVector3& v) const {
    switch (Kind) {
      case Move:
        return {static_cast<float>(static_cast<double>(v.X) + Delta.X),
                static_cast<float>(static_cast<double>(v.Y) + Delta.Y),
                static_cast<float>(static_cast<double>(v.Z) + Delta.Z)};
      case Rotate: {
        const double x = static_cast<double>(v.X) + MinusCentre.X;
        const double y = static_cast<double>(v.Y) + MinusCentre.Y;
        const double z = static_cast<double>(v.Z) + MinusCentre.Z;
        const float* r = R.M;
        return {static_cast<float>(x * r[0] + y * r[4] + z * r[8] - MinusCentre.X),
                static_cast<float>(x * r[1] + y * r[5] + z * r[9] - MinusCentre.Y),
                static_cast<float>(x * r[2] + y * r[6] + z * r[10] - MinusCentre.Z)};
      }
      case Mirror: {
        TVector3 p = v;
        float& c = Component == 0 ? p.X : Component == 1 ? p.Y : p.Z;
        c = static_cast<float>(TwiceCentre - c);
        return p;
      }
      case Scale:
        return {static_cast<float>((static_cast<double>(v.X) - Centre.X) * Factors.X + Centre.X),
                static_cast<float>((static_cast<double>(v.Y) - Centre.Y) * Factors.Y + Centre.Y),
                static_cast<float>((static_cast<double>(v.Z) - Centre.Z) * Factors.Z + Centre.Z)};
    }
    return v;
  }

  // A normal or direction: turned, mirrored or divided by the factors, then normalised.
  TVector3 Direction(const TVector3& n) const {
    TVector3 d = n;
    switch (Kind) {
      case Move:
        return n;
      case Rotate: {
        const float* r = R.M;
        d = {static_cast<float>(static_cast<double>(n.X) * r[0] + static_cast<double>(n.Y) * r[4] +
                                static_cast<double>(n.Z) * r[8]),
             static_cast<float>(static_cast<double>(n.X) * r[1] + static_cast<double>(n.Y) * r[5] +
                                static_cast<double>(n.Z) * r[9]),
             static_cast<float>(static_cast<double>(n.X) * r[2] + static_cast<double>(n.Y) * r[6] +
                                static_cast<double>(n.Z) * r[10])};
        break;
      }
      case Mirror: {
        float& c = Component == 0 ? d.X : Component == 1 ? d.Y : d.Z;
        c = -c;
        return d;
      }
      case Scale:
        d = {static_cast<float>(n.X / static_cast<double>(Factors.X)),
             static_cast<float>(n.Y / static_cast<double>(Factors.Y)),
             static_cast<float>(n.Z / static_cast<double>(Factors.Z))};
        break;
    }
    TVector3 out;
    VectorNormalize(d, out);
    return out;
  }
};

TVector3 Midpoint(const TVector3& lo, const TVector3& hi) {
  TVector3 m;
  VectorMidpoint(lo, hi, m);
  return m;
}

TVector3 Transformed(const TVector3& p, const TMatrix4& m) {
  TVector3 r;
  VectorTransform(p, m, r);
  return r;
}

// The explode transformation keeps the shell's displayed offset: its displayed centre lands
// where the operation takes the old displayed centre.
void KeepDisplayedOffset(TMatrix4& m, const TOperation& op, const TVector3& c0,
                         const TVector3& c1) {
  const TVector3 a =
      op.Kind == TOperation::Move ? Transformed(c0, m) + op.Delta : op.Point(Transformed(c0, m));
  const TVector3 b = Transformed(c1, m);
  TMatrix4 t, r;
  CreateTranslationMatrix(a - b, t);
  MatrixMultiply(m, t, r);
  m = r;
}

// Corners 2 and 3 of every facet swap: the facet keeps facing outwards after a mirror, and
// every per-edge value follows its edge (edges 1 and 3 swap, edge 2 keeps its place).
void SwapOrientation(TShell& shell) {
  auto swap_bits = [](uint8_t v, int a, int b) -> uint8_t {
    const bool x = (v >> a) & 1, y = (v >> b) & 1;
    v = static_cast<uint8_t>(v & ~((1u << a) | (1u << b)));
    return static_cast<uint8_t>(v | (x << b) | (y << a));
  };
  for (TFacet* f = shell.Facets; f; f = f->Next) {
    std::swap(f->Vertex[1], f->Vertex[2]);
    SwapCornerNormals(*f, 1, 2);
    std::swap(f->Neighbour[0], f->Neighbour[2]);
    f->NormalChangeBits = swap_bits(f->NormalChangeBits, 4, 6);
    f->EdgeMarks = swap_bits(f->EdgeMarks, 0, 2);
    f->Flags = swap_bits(f->Flags, 0, 2);
  }
}

void TransformPickSlots(const TOperation& op, const bool moved[3]) {
  for (int i = 1; i <= 2; ++i) {
    TPickSlot& p = g.Pick.PickRecord[i];
    if (!moved[i] && p.File != 0) continue;
    if (p.RefPointSet) p.RefPoint = op.Point(p.RefPoint);
    for (int k = 0; k < 3; ++k)
      if (p.CirclePointSet[k]) p.CirclePoints[k] = op.Point(p.CirclePoints[k]);
    if (p.CircleValid) {
      p.CircleCentre = op.Point(p.CircleCentre);
      p.CircleAxisU = op.Direction(p.CircleAxisU);
      p.CircleAxisV = op.Direction(p.CircleAxisV);
    }
  }
}

// The common course of the four transforms.
void Apply(const TShellList& shells, const TOperation& op) {
  TUiHooks& ui = Ui();
  ui.StatusBusy();
  bool moved[3] = {false, false, false};
  SelectShellNodes(shells);
  CallService(Services().MarkAnnotationsOfSelection);
  const bool turns_normals = op.Kind != TOperation::Move;
  for (const TShellRef& ref : shells) {
    if (!Exists(ref)) continue;
    const int f = ref.File, s = ref.Shell;
    FileAt(f).Modified = 1;
    TShell& shell = ShellAt(f, s);
    const TVector3 c0 = Midpoint(shell.BoxMin, shell.BoxMax);
    for (TVertex* v = shell.Vertices; v; v = v->Next) {
      const TVector3 p = op.Point({v->X, v->Y, v->Z});
      v->X = p.X;
      v->Y = p.Y;
      v->Z = p.Z;
    }
    if (turns_normals) {
      for (TFacet* facet = shell.Facets; facet; facet = facet->Next) {
        facet->Normal = op.Direction(facet->Normal);
        TurnCornerNormals(*facet, [&op](const TVector3& n) { return op.Direction(n); });
      }
    }
    if (op.Kind == TOperation::Mirror) SwapOrientation(shell);
    if (op.Kind == TOperation::Move) {
      // A move's rounding is monotone in each coordinate, so the moved box is exactly the box of
      // the moved vertices: no walk over the facets.
      ++g.Mesh.MeshEditCount;
      if (shell.FacetCount > 0) {
        shell.BoxMin = op.Point(shell.BoxMin);
        shell.BoxMax = op.Point(shell.BoxMax);
      }
    } else {
      RecalcShellBounds(f, s);
    }
    const TVector3 c1 =
        op.Kind == TOperation::Move ? c0 + op.Delta : Midpoint(shell.BoxMin, shell.BoxMax);
    if (shell.HasTransform) KeepDisplayedOffset(shell.Transform, op, c0, c1);
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= f) continue;
      auto& states = view.FileStates[static_cast<size_t>(f)];
      if (static_cast<int>(states.size()) <= s || !states[static_cast<size_t>(s)].HasTransform)
        continue;
      KeepDisplayedOffset(states[static_cast<size_t>(s)].Transform, op, c0, c1);
    }
    if (op.Kind == TOperation::Mirror) {
      // The orientation changed: the edge lists and strips of the shell are made again.
      BuildBadAndFeatureEdgeLists(f, s);
      RebuildShellStrips(f, s);
    }
    MarkShellDisplayChanged(shell);
    for (int i = 1; i <= 2; ++i)
      if (g.Pick.PickRecord[i].File == f) moved[i] = true;
    if (g.UiState.SectionShown) {
      g.Tools.SectionSuspended = false;
      UpdateSection(f, s);
    }
  }
  TSceneServices& sv = Services();
  switch (op.Kind) {
    case TOperation::Move:
      CallService(sv.AnnotationsFollowMove, op.Delta);
      break;
    case TOperation::Rotate:
      CallService(sv.AnnotationsFollowRotate, op.MinusCentre, op.Axis, op.Angle);
      break;
    case TOperation::Mirror:
      CallService(sv.AnnotationsFollowMirror, op.MirrorPoint, op.Plane);
      break;
    case TOperation::Scale:
      CallService(sv.AnnotationsFollowScale, op.Centre, op.Factors);
      break;
  }
  TransformPickSlots(op, moved);
  RecalcFileBounds(0);
  ZoomToFit();
  if (g.UiState.Tools.RPLayout) UpdateDragTranslateReadout();
  ui.StatusReady();
  ui.RedrawView();
}

}  // namespace

// ---- Selections -----------------------------------------------------------------------------

TShellList SelectedElementShells() {
  TShellList out;
  // Depth first in display order; a selected row takes every shell below it.
  std::vector<std::pair<const TVTNode*, bool>> work;
  const auto& top = g.Scene.ElementTree.Children;
  for (auto it = top.rbegin(); it != top.rend(); ++it) work.push_back({*it, false});
  while (!work.empty()) {
    const auto [n, taken] = work.back();
    work.pop_back();
    const bool take = taken || n->Selected;
    if (take && n->ShellIndex > 0) {
      const TShellRef r{n->FileIndex, n->ShellIndex};
      if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
      work.push_back({*it, take});
  }
  return out;
}

bool AnyListRowSelected() { return g.Scene.ElementTree.SelectedCount() > 0; }

TShellList ShellsOfFile(int file) {
  TShellList out;
  ForEachFileShell([&](int f, int s, TShell&) {
    if (file == 0 || f == file) out.push_back({f, s});
  });
  return out;
}

TShellList RefreshSelectionMarks() {
  const TToolChecks& t = g.UiState.Tools;
  if (!(t.RPLayout || t.Placement || t.AngleAnalysis || t.Information || t.Annotation))
    return SelectedElementShells();
  if (t.Information && g.Display.InfoFileIndex == 0) return ShellsOfFile(0);
  if (!ValidFileIndex(g.Scene.CurrentFileIndex)) return {};
  return ShellsOfFile(g.Scene.CurrentFileIndex);
}

void GetSelectionBounds(const TShellList& shells, TVector3& lo, TVector3& hi) {
  lo = PlusHugeVector;
  hi = MinusHugeVector;
  for (const TShellRef& r : shells) {
    if (!Exists(r)) continue;
    const TShell& s = ShellAt(r.File, r.Shell);
    VectorMin(lo, s.BoxMin, lo);
    VectorMax(hi, s.BoxMax, hi);
  }
}

void GetSelectionBoundsExploded(const TShellList& shells, bool use_explode, TVector3& lo,
                                TVector3& hi) {
  lo = PlusHugeVector;
  hi = MinusHugeVector;
  for (const TShellRef& r : shells) {
    if (!Exists(r)) continue;
    const TShell& s = ShellAt(r.File, r.Shell);
    for (int c = 0; c < 8; ++c) {
      TVector3 p{c & 1 ? s.BoxMax.X : s.BoxMin.X, c & 2 ? s.BoxMax.Y : s.BoxMin.Y,
                 c & 4 ? s.BoxMax.Z : s.BoxMin.Z};
      if (use_explode && s.HasTransform) p = Transformed(p, s.Transform);
      VectorMin(lo, p, lo);
      VectorMax(hi, p, hi);
    }
  }
}

void SelectShellNodes(const TShellList& shells) {
  g.Scene.SelectedShells.clear();
  for (const TShellRef& r : shells)
    if (TVTNode* n = g.Scene.ElementTree.FindByIndex(r.File, r.Shell))
      g.Scene.SelectedShells.push_back(n);
}

// ---- Transforms -----------------------------------------------------------------------------

void MoveSelection(const TShellList& shells, const TVector3& delta) {
  TOperation op;
  op.Kind = TOperation::Move;
  op.Delta = delta;
  Apply(shells, op);
}

void RotateSelection(const TShellList& shells, const TVector3& minus_centre, const TVector3& axis,
                     float angle_deg) {
  TOperation op;
  op.Kind = TOperation::Rotate;
  TVector3 unit;
  VectorNormalize(axis, unit);
  if (VectorLength(unit) < 0.5f) unit = TVector3{};
  op.R = CreateRotationMatrixDeg(unit, angle_deg);
  op.MinusCentre = minus_centre;
  op.Axis = unit;
  op.Angle = angle_deg;
  Apply(shells, op);
}

void MirrorSelection(const TShellList& shells, const TVector3& point, int plane) {
  TOperation op;
  op.Kind = TOperation::Mirror;
  op.Component = plane == 0 ? 2 : plane == 1 ? 1 : 0;
  op.TwiceCentre = 2.0 * (op.Component == 0 ? point.X : op.Component == 1 ? point.Y : point.Z);
  op.MirrorPoint = point;
  op.Plane = plane;
  Apply(shells, op);
  UpdateMirrorCentre();
}

void ScaleSelection(const TShellList& shells, const TVector3& centre, const TVector3& factors) {
  assert(factors.X > 0 && factors.Y > 0 && factors.Z > 0);
  TOperation op;
  op.Kind = TOperation::Scale;
  op.Centre = centre;
  op.Factors = factors;
  Apply(shells, op);
}

// ---- Dragging along an axis -----------------------------------------------------------------

bool AxisDragPoint(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                   TVector3& p) {
  TVector3 view;
  CameraAxisZ(g.Display.CurrentRenderState.Camera.Rotation, view);
  TVector3 unit_axis;
  VectorNormalize(axis, unit_axis);
  const float angle = AngleBetweenVectors(unit_axis, view);
  if (angle > 178 || angle < 2) return false;
  TVector3 u0, u;
  VectorCross(axis, view, u0);
  VectorNormalize(u0, u);
  const float d = VectorDot(view, a);
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 n0, f0, n1, f1, p0, p1;
  if (!UnprojectPickRay(x0, y0, m, n0, f0) || !UnprojectPickRay(x1, y1, m, n1, f1)) return false;
  if (!LinePlaneIntersection(view, n0, f0, d, p0) || !LinePlaneIntersection(view, n1, f1, d, p1))
    return false;
  TVector3 v0, v1;
  PointToLineVector(a, a + u, p0, v0);
  PointToLineVector(a, a + u, p1, v1);
  const TVector3 shift = v1 - v0;
  TVector3 hit;
  if (!LinePlaneIntersection(axis, a, a + axis, VectorDot(axis, a + shift), hit)) return false;
  p = hit;
  return true;
}

bool AxisDragDistance(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                      float& distance) {
  TVector3 p;
  if (!AxisDragPoint(a, axis, x1, y1, x0, y0, p)) return false;
  distance = PointDistance(a, p);
  if (VectorDot(axis, a) >= VectorDot(axis, p)) distance = -distance;
  return true;
}

}  // namespace vx

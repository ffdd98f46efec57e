#include "tools/placement_tool.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "tools/tool_pages.h"
#include "tools/transform_undo.h"

#include <cmath>

namespace vx {

namespace {

constexpr char kSameFileMessage[] =
    "Both References are on the same File.\r\nBecause only complete Files can be transformed, "
    "please select References of 2 Files";

TPickSlot& Slot(int i) { return g.Pick.PickRecord[i]; }

bool SlotUsed(int i) {
  const TPickSlot& p = Slot(i);
  return p.Used || p.RefPointSet || p.CircleValid || !p.Facets.empty() || !p.Vertices.empty();
}

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void UpdateShowVertices() {
  const int k1 = GetPlaceRefKind(1), k2 = GetPlaceRefKind(2);
  g.Tools.PlaceShowVertices = k1 == 2 || k1 == 6 || k2 == 2 || k2 == 6;
}

TVector3 PlaneAxis(int kind) {
  switch (kind) {
    case 10:
      return {0, 0, 1};
    case 11:
      return {0, 1, 0};
    case 12:
      return {1, 0, 0};
    default:
      return {0, 0, 0};
  }
}

TShellList ActivePart() {
  return ValidFileIndex(g.Scene.CurrentFileIndex) ? ShellsOfFile(g.Scene.CurrentFileIndex)
                                                  : TShellList();
}

// The normalised sum of the normals of the facets of the slot's shell that use the vertex.
TVector3 VertexNormal(const TPickSlot& p, const TVertex* v) {
  TVector3 sum;
  if (!ValidShellIndex(p.File, p.Shell)) return sum;
  for (const TFacet* f = ShellAt(p.File, p.Shell).Facets; f; f = f->Next)
    if (f->Vertex[0] == v || f->Vertex[1] == v || f->Vertex[2] == v) sum = sum + f->Normal;
  TVector3 n;
  VectorNormalize(sum, n);
  return n;
}

// Point and direction of a point-like reference (kinds 1 to 6).
bool PointReference(const TPickSlot& p, int kind, TVector3& point, TVector3& dir) {
  switch (kind) {
    case 2: {
      if (!p.CircleValid) return false;
      point = p.CircleCentre;
      VectorCross(p.CircleAxisU, p.CircleAxisV, dir);
      return true;
    }
    case 6:
      if (p.RefPointSet) {
        point = p.RefPoint;
        dir = p.PickDirection;
        return true;
      }
      if (p.Vertices.empty() || !p.Vertices.front()) return false;
      point = VertexPosition(*p.Vertices.front());
      dir = VertexNormal(p, p.Vertices.front());
      return true;
    default:
      if (!p.RefPointSet) return false;
      point = p.RefPoint;
      dir = p.PickDirection;
      return true;
  }
}

// The first facet's first corner (or the hit point) and its normal (kinds 7 and 8).
bool FacetReference(const TPickSlot& p, TVector3& point, TVector3& normal) {
  if (p.Facets.empty() || !p.Facets.front() || !p.Facets.front()->Vertex[0]) return false;
  const TFacet* f = p.Facets.front();
  normal = f->Normal;
  point = p.RefPointSet ? p.RefPoint : VertexPosition(*f->Vertex[0]);
  return true;
}

// The foot on the plane through `on` with normal n of the line through p along n (p itself when
// the line runs along the plane).
TVector3 FootOnPlane(const TVector3& p, const TVector3& n, const TVector3& on) {
  TVector3 x;
  if (!LinePlaneIntersection(n, p, p + n, VectorDot(n, on), x)) return p;
  return x;
}

bool SameFile() { return Slot(1).File == Slot(2).File; }

}  // namespace

TVector3 PerpendicularAxis(const TVector3& n) {
  const float ax = std::fabs(n.X), ay = std::fabs(n.Y), az = std::fabs(n.Z);
  TVector3 e{1, 0, 0};
  if (ay <= ax && ay <= az) e = {0, 1, 0};
  if (az < ax && az < ay) e = {0, 0, 1};
  TVector3 c, u;
  VectorCross(n, e, c);
  VectorNormalize(c, u);
  return u;
}

TVector3 HalfTurnAxis(const TVector3& n) {
  const TVector3 swapped = n.X == 0   ? TVector3{0, n.Z, n.Y}
                           : n.Y == 0 ? TVector3{n.Z, 0, n.X}
                                      : TVector3{n.Y, n.X, n.Z};
  auto dot = [](const TVector3& a, const TVector3& b) {
    return static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
           static_cast<double>(a.Z) * b.Z;
  };
  const double length = std::sqrt(dot(swapped, swapped));
  if (length > 0 && std::fabs(dot(swapped, n)) <= 1e-6 * length * length) {
    TVector3 axis;
    VectorNormalize(swapped, axis);
    return axis;
  }
  return PerpendicularAxis(n);
}

int GetPlaceRefKind(int which) {
  const TPlacementPanelState& p = g.UiState.Placement;
  return (which == 1 ? p.Ref1Kind : p.Ref2Kind) + 1;
}

void SetPlaceRefChecked(int which, bool checked) {
  (which == 1 ? g.UiState.Placement.Ref1Ok : g.UiState.Placement.Ref2Ok) = checked;
  if (checked) g.Tools.PlacePickState = 2;
  Ui().UiStateChanged();
}

void DisablePlacementButtons() {
  g.UiState.Placement.AlignEnabled = g.UiState.Placement.TranslateEnabled = false;
  Ui().UiStateChanged();
}

void UpdatePlacementButtons() {
  if (!SlotUsed(1) || !SlotUsed(2)) return;
  TPlacementPanelState& p = g.UiState.Placement;
  const int k1 = GetPlaceRefKind(1), k2 = GetPlaceRefKind(2);
  const bool normals = (k1 == 7 || k1 == 8) && (k2 == 7 || k2 == 8 || (k2 >= 10 && k2 <= 12));
  if (normals) {
    p.AlignEnabled = true;
    TVector3 n1, n2, point;
    const bool have1 = FacetReference(Slot(1), point, n1);
    if (k2 >= 10) {
      n2 = PlaneAxis(k2);
    } else if (!FacetReference(Slot(2), point, n2)) {
      n2 = TVector3{};
    }
    const float a = have1 ? AngleBetweenNormals(n2, n1) : 90.0f;
    if (a == 0 || a == 180) p.TranslateEnabled = true;
  } else {
    p.TranslateEnabled = true;
  }
  Ui().UiStateChanged();
}

void UpdatePlaceTranslateAxes() { Ui().UiStateChanged(); }

void PlaceRef1KindChanged() {
  g.Tools.PlacePickState = 1;
  DisablePlacementButtons();
  ResetInteractionModes();
  ClearPickSlots(1);
  TPlacementPanelState& p = g.UiState.Placement;
  p.Ref1Ok = false;
  const int kind = GetPlaceRefKind(1);
  const int f = g.Scene.CurrentFileIndex;
  if (kind >= 3 && kind <= 5) {
    p.Pick1Enabled = false;
    if (ValidShellIndex(f, 1) && ShellAt(f, 1).Facets) {
      int file = f, shell = 1;
      TFacet* first = ShellAt(f, 1).Facets;
      bool ok = false;
      if (kind == 3) ok = PickFileCentreIntoSlot(1, 0, 0, first, file, shell);
      if (kind == 4) ok = PickFileMinCornerIntoSlot(1, 0, 0, first, file, shell);
      if (kind == 5) ok = PickFileMaxCornerIntoSlot(1, 0, 0, first, file, shell);
      Slot(1).Used = ok;
      p.Ref1Ok = ok;
    }
  } else {
    p.Pick1Enabled = true;
  }
  if (SlotUsed(1) && SlotUsed(2)) UpdatePlacementButtons();
  UpdateShowVertices();
  Changed();
}

void PlaceRef2KindChanged() {
  Slot(2).Used = false;
  ResetInteractionModes();
  DisablePlacementButtons();
  ClearPickSlots(2);
  TPlacementPanelState& p = g.UiState.Placement;
  p.Ref2Ok = false;
  const int kind = GetPlaceRefKind(2);
  TPickSlot& s = Slot(2);
  if (kind == 9) {
    s.RefPoint = TVector3{};
    s.RefPointSet = true;
  }
  s.RefPlaneXY = kind == 10;
  s.RefPlaneXZ = kind == 11;
  s.RefPlaneYZ = kind == 12;
  if (kind >= 9) {
    s.File = -1;
    s.Used = true;
    p.Ref2Ok = true;
    p.Pick2Enabled = false;
  } else {
    p.Pick2Enabled = true;
  }
  if (SlotUsed(1) && SlotUsed(2)) UpdatePlacementButtons();
  UpdateShowVertices();
  Changed();
}

namespace {

void StartPick(int which) {
  if (which == 1) g.Tools.PlacePickState = 1;
  ResetInteractionModes();
  DisablePlacementButtons();
  g.Pick.Modes.PickModePlacement = true;
  const TPickSlot& s = Slot(which);
  const int set = s.CirclePointSet[0] + s.CirclePointSet[1] + s.CirclePointSet[2];
  // The three clicks of a circle centre add up in the slot.
  if (!(GetPlaceRefKind(which) == 2 && set < 3)) ClearPickSlots(which);
  (which == 1 ? g.UiState.Placement.Ref1Ok : g.UiState.Placement.Ref2Ok) = false;
  SetMouseCursor(kCursorPanelMeasure);
  Changed();
}

}  // namespace

void StartPlaceRef1Pick() { StartPick(1); }
void StartPlaceRef2Pick() { StartPick(2); }

bool CalcPlacementTranslation(int kind1, int kind2, TVector3& v) {
  TPickSlot& s1 = Slot(1);
  TPickSlot& s2 = Slot(2);
  TVector3 p1, d1, p2, d2, n;
  int mode = 1;
  if (kind1 == 7 || kind1 == 8) {
    if (!FacetReference(s1, p1, n)) return false;
    d1 = n;
    mode = 2;
  } else if (!PointReference(s1, kind1, p1, d1)) {
    return false;
  }
  const bool point_like1 = kind1 == 1 || kind1 == 2 || kind1 == 6 || kind1 == 7 || kind1 == 8;
  if (kind2 == 7 || kind2 == 8) {
    TVector3 normal;
    if (!FacetReference(s2, p2, normal)) return false;
    if (kind1 < 7) n = normal;
    d2 = normal;
    if (point_like1) mode = 3;
  } else if (kind2 == 9) {
    p2 = TVector3{};
  } else if (kind2 >= 10 && kind2 <= 12) {
    p2 = TVector3{};
    d2 = PlaneAxis(kind2);
    if (kind1 < 7) n = d2;
    if (point_like1) mode = 3;
  } else if (!PointReference(s2, kind2, p2, d2)) {
    return false;
  }
  if (mode == 1) {
    v = p2 - p1;
  } else {
    TVector3 unit;
    VectorNormalize(n, unit);
    const float along = VectorDot(p2 - p1, unit);
    v = VectorScale(unit, along);
    if (mode == 2) p1 = FootOnPlane(p2, n, p1);
    if (mode == 3) p2 = FootOnPlane(p1, n, p2);
  }
  s1.DisplayPoint = p1;
  s1.DisplayDirection = d1;
  s2.DisplayPoint = p2;
  s2.DisplayDirection = d2;
  return true;
}

void AlignPlacementRefs() {
  if (SameFile()) {
    CenteredMessageDlg(kSameFileMessage, TMsgDlgType::Error, mbOK);
    return;
  }
  DisableUndoButtons();
  TVector3 point, n1, n2;
  if (!FacetReference(Slot(1), point, n1)) return;
  const int k2 = GetPlaceRefKind(2);
  if (k2 == 7 || k2 == 8) {
    if (!FacetReference(Slot(2), point, n2)) n2 = TVector3{};
  } else {
    n2 = PlaneAxis(k2);
  }
  // Without a normal of reference 2 there is no direction to turn to.
  if (n2.X == 0 && n2.Y == 0 && n2.Z == 0) return;
  if (g.UiState.Placement.Opposite) VectorNegate(n1, n1);
  const float a = AngleBetweenNormals(n1, n2);
  TVector3 axis;
  TVector3 c;
  VectorCross(n1, n2, c);
  // Normals so nearly parallel that their cross product vanishes turn as parallel ones do.
  if (a == 0 || a == 180 || VectorDot(c, c) == 0) {
    axis = HalfTurnAxis(n2);
  } else {
    VectorNormalize(c, axis);
  }
  const int f = g.Scene.CurrentFileIndex;
  TVector3 p;
  if (ValidFileIndex(f)) {
    TVector3 m;
    VectorMidpoint(FileAt(f).BoxMin, FileAt(f).BoxMax, m);
    VectorNegate(m, p);
  }
  if (a != 0) {
    BeginUndoRecord(TUndoKind::Rotate);
    TTransformUndo& u = g.Tools.TransformUndo;
    u.Centre = p;
    u.Angle = a;
    u.Vector = axis;
    const TShellList sel = ActivePart();
    RecordUndoSelection(sel);
    RotateSelection(sel, p, axis, a);
    g.UiState.Undo.Placement = true;
  }
  g.UiState.Placement.TranslateEnabled = true;
  Changed();
}

void TranslatePlacementRefs() {
  if (SameFile()) {
    CenteredMessageDlg(kSameFileMessage, TMsgDlgType::Error, mbOK);
    return;
  }
  TVector3 v;
  if (!CalcPlacementTranslation(GetPlaceRefKind(1), GetPlaceRefKind(2), v)) return;
  const TPlacementPanelState& p = g.UiState.Placement;
  if (!p.TranslateAll) {
    if (!p.TranslateAxes[0]) v.X = 0;
    if (!p.TranslateAxes[1]) v.Y = 0;
    if (!p.TranslateAxes[2]) v.Z = 0;
  }
  if (v.X == 0 && v.Y == 0 && v.Z == 0) return;
  BeginUndoRecord(TUndoKind::Move);
  VectorNegate(v, g.Tools.TransformUndo.Vector);
  const TShellList sel = ActivePart();
  RecordUndoSelection(sel);
  MoveSelection(sel, v);
  g.UiState.Undo.Placement = true;
  Changed();
}

void TogglePlacementTool() {
  TUiState& u = g.UiState;
  u.Tools.Placement = !u.Tools.Placement;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  if (u.Tools.Placement) {
    OpenPlacementTool();
  } else {
    ClosePlacementTool();
  }
}

void OpenPlacementTool() {
  CancelZoomInMode();
  StopAutoRotation();
  SwitchRightPanelPage(kRightPanelPlacement);
  TUiState& u = g.UiState;
  u.Tools.Placement = true;
  CloseOtherToolPanels(0);
  u.Placement.Ref1Ok = u.Placement.Ref2Ok = false;
  DisableUndoButtons();
  g.Tools.PlacePickState = 1;
  const int f = g.Scene.CurrentFileIndex;
  u.Placement.SelPanel = ValidFileIndex(f) ? FileAt(f).Name : std::string();
  CallService(Services().ShowShellInList, f, 0, true);
  PlaceRef1KindChanged();
  PlaceRef2KindChanged();
  CallService(Services().UpdateToolToggleButtons);
  Changed();
}

void ClosePlacementTool() {
  SwitchRightPanelPage(kRightPanelElementList);
  g.UiState.Tools.Placement = false;
  g.Tools.PlaceShowVertices = false;
  CallService(Services().UpdateToolToggleButtons);
  Changed();
}

void RefreshPlacementForPart() {
  if (!g.UiState.Tools.Placement) return;
  const int f = g.Scene.CurrentFileIndex;
  g.UiState.Placement.SelPanel = ValidFileIndex(f) ? FileAt(f).Name : std::string();
  g.UiState.Placement.Ref1Ok = false;
  DisablePlacementButtons();
  PlaceRef1KindChanged();
}

}  // namespace vx

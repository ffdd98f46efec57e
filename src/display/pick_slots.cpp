#include "display/pick_slots.h"

#include "display/pick.h"
#include "display/pick_modes.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <algorithm>
#include <cassert>
#include <deque>

namespace vx {

namespace {

// Slot numbers are the callers' contract (1 or 2); a build with NDEBUG refuses others quietly.
bool ValidSlot(int slot) {
  assert((slot == 1 || slot == 2) && "pick slot 1 or 2");
  return slot == 1 || slot == 2;
}

int ShellCountOf(int f) {
  return std::min(g.Scene.Files[f].ShellCount,
                  static_cast<int>(g.Scene.Files[f].Shells.size()) - 1);
}

template <class Fn>
void ForFacetsOfFiles(int file, Fn&& fn) {
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    if (file != 0 && f != file) continue;
    for (int s = 1; s <= ShellCountOf(f); ++s) {
      for (TFacet* t = g.Scene.Files[f].Shells[s].Facets; t; t = t->Next) fn(*t);
    }
  }
}

// Busy while a pick runs; the modes end when it picked something.
class TPickBracket {
 public:
  TPickBracket() { Ui().StatusBusy(); }
  ~TPickBracket() {
    if (picked) ResetInteractionModes();
    Ui().StatusReady();
  }
  bool Done(bool result) {
    picked = result;
    return result;
  }

 private:
  bool picked = false;
};

bool Visited(const TFacet& f) { return f.VisitStamp == g.Mesh.FacetVisitEpoch; }

// The facet under the mouse (or the given one) with caps refused.
TFacet* PickOneFacet(int x, int y, TFacet* facet, int& file, int& shell) {
  if (facet) return facet;
  TVector3 hit, normal;
  TFacet* found = nullptr;
  if (!PickFacet(x, y, hit, normal, found, file, shell, false, true, true)) return nullptr;
  return found;
}

enum class TFileRef { Centre, Min, Max };

bool PickFileRef(int slot, int x, int y, TFacet* facet, int& file, int& shell, TFileRef ref) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  if (!facet) {
    TVector3 hit, normal;
    TFacet* found = nullptr;
    if (!PickFacet(x, y, hit, normal, found, file, shell, false, true, false)) {
      return bracket.Done(false);
    }
  }
  if (file < 1 || file > LoadedFileCount()) return bracket.Done(false);
  const TFileSet& fs = g.Scene.Files[file];
  TPickSlot& p = g.Pick.PickRecord[slot];
  p.File = file;
  switch (ref) {
    case TFileRef::Centre:
      VectorMidpoint(fs.BoxMin, fs.BoxMax, p.RefPoint);
      break;
    case TFileRef::Min:
      p.RefPoint = fs.BoxMin;
      break;
    case TFileRef::Max:
      p.RefPoint = fs.BoxMax;
      break;
  }
  p.RefPointSet = true;
  return bracket.Done(true);
}

}  // namespace

void ClearPickSlots(int which) {
  assert(which >= 0 && which <= 2);
  g.UiState.Wall.PickedShown = false;
  if (which == 0) g.Pick.MeasurePickCount = 1;
  if (which == 2) g.Pick.MeasurePickCount = 2;
  for (int n = 1; n <= 2; ++n) {
    if (which != 0 && which != n) continue;
    g.Pick.PickRecord[n] = TPickSlot();
  }
  const TMeasurePanelState& panel = g.UiState.Measure;
  if (which == 0 && g.Display.CurrentRenderState.ToolMode == kToolAnnotation &&
      panel.MeasureMode == TMeasureMode::Auto) {
    TPickSlot& p = g.Pick.PickRecord[1];
    auto prefill = [&](const TVector3& direction) {
      p.PickDirection = direction;
      p.Used = true;
      p.PickKind = kPickKindPlane;
      p.PickPoint = {0, 0, 0};
      p.File = 0;
      p.Shell = 0;
      g.Pick.MeasurePickCount = 2;
    };
    if (panel.SecondReference == TSecondReference::PlaneXY) {
      prefill({0, 0, 1});
      p.RefPlaneXY = true;
    } else if (panel.SecondReference == TSecondReference::PlaneXZ) {
      prefill({0, 1, 0});
      p.RefPlaneXZ = true;
    } else if (panel.SecondReference == TSecondReference::PlaneYZ) {
      prefill({1, 0, 0});
      p.RefPlaneYZ = true;
    }
  }
}

void CollectMarkedFacets(int slot) {
  if (!ValidSlot(slot)) return;
  std::vector<TFacet*>& list = g.Pick.PickRecord[slot].Facets;
  list.clear();
  const int only = g.UiState.RepairToolActive ? g.Scene.CurrentFileIndex : 0;
  if (g.UiState.RepairToolActive && only == 0) return;
  ForFacetsOfFiles(only, [&](TFacet& f) {
    if (f.PickMark) list.push_back(&f);
  });
}

void ClearFacetPickMarks(int file) {
  g.Pick.FacetMarksPresent = false;
  ForFacetsOfFiles(file, [](TFacet& f) { f.PickMark = 0; });
}

bool ClearShellPickMarks(int file, int shell) {
  g.Pick.FacetMarksPresent = false;
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    if (file != 0 && f != file) continue;
    for (int s = 1; s <= ShellCountOf(f); ++s) {
      if (file != 0 && shell != 0 && s != shell) continue;
      for (TFacet* t = g.Scene.Files[f].Shells[s].Facets; t; t = t->Next) t->PickMark = 0;
    }
  }
  return true;
}

void ClearFacetVisitMarks(int /*file*/) {
  // A new epoch unmarks every facet at once; the walks that read the marks clear them first,
  // so clearing more files than asked changes nothing they see.
  if (++g.Mesh.FacetVisitEpoch == 0) {
    ForFacetsOfFiles(0, [](TFacet& f) { f.VisitStamp = 0; });
    g.Mesh.FacetVisitEpoch = 1;
  }
}

bool PickVertexIntoSlot(int slot, int x, int y) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  int file = 0, shell = 0;
  TVertex* v = PickVertex(x, y, 10, file, shell);
  if (!v) return bracket.Done(false);
  TPickSlot& p = g.Pick.PickRecord[slot];
  p.File = file;
  p.Shell = shell;
  p.Vertices.push_back(v);
  return bracket.Done(true);
}

bool PickSurfacePointIntoSlot(int slot, int x, int y, int& file, int& shell) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, false, true, true)) {
    return bracket.Done(false);
  }
  TPickSlot& p = g.Pick.PickRecord[slot];
  p.File = file;
  p.Shell = shell;
  p.PickDirection = normal;
  p.RefPoint = hit;
  p.RefPointSet = true;
  return bracket.Done(true);
}

bool PickFileCentreIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell) {
  return PickFileRef(slot, x, y, facet, file, shell, TFileRef::Centre);
}
bool PickFileMinCornerIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell) {
  return PickFileRef(slot, x, y, facet, file, shell, TFileRef::Min);
}
bool PickFileMaxCornerIntoSlot(int slot, int x, int y, TFacet* facet, int& file, int& shell) {
  return PickFileRef(slot, x, y, facet, file, shell, TFileRef::Max);
}

namespace {

// The number (1..3) of the slot's next circle point; after a full circle the slot is cleared
// and the next point is the first again. `p` follows the cleared slot.
int NextCirclePoint(int slot, TPickSlot*& p) {
  p = &g.Pick.PickRecord[slot];
  const int k = 1 + p->CirclePointSet[0] + p->CirclePointSet[1] + p->CirclePointSet[2];
  if (k < 4) return k;
  ClearPickSlots(slot);
  p = &g.Pick.PickRecord[slot];
  return 1;
}

enum class TCirclePoint { Repeated, Stored, Circle, Collinear };

// Stores `pos` as circle point k (the first also names the file and shell); the third computes
// the circle. A point equal to one already set is not taken. Collinear points leave the third
// flag set for the caller to decide.
TCirclePoint StoreCirclePoint(TPickSlot& p, int k, const TVector3& pos, int file, int shell) {
  for (int i = 0; i < 2; ++i) {
    if (p.CirclePointSet[i] && PointsEqual(pos, p.CirclePoints[i])) return TCirclePoint::Repeated;
  }
  if (k == 1) {
    p.File = file;
    p.Shell = shell;
  }
  p.CirclePoints[k - 1] = pos;
  p.CirclePointSet[k - 1] = true;
  if (k < 3) return TCirclePoint::Stored;
  if (CircleFrom3Points(p.CirclePoints[0], p.CirclePoints[1], p.CirclePoints[2], p.CircleCentre,
                        p.CircleRadius, p.CircleAxisU, p.CircleAxisV)) {
    p.CircleValid = true;
    return TCirclePoint::Circle;
  }
  return TCirclePoint::Collinear;
}

}  // namespace

bool PickCircleVertexIntoSlot(int slot, int x, int y, bool keep_on_fail) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  TPickSlot* p = nullptr;
  const int k = NextCirclePoint(slot, p);
  int file = 0, shell = 0;
  TVertex* v = PickVertex(x, y, 10, file, shell);
  if (!v) return bracket.Done(false);
  switch (StoreCirclePoint(*p, k, VertexPosition(*v), file, shell)) {
    case TCirclePoint::Repeated:
      return bracket.Done(false);
    case TCirclePoint::Stored:
    case TCirclePoint::Circle:
      return bracket.Done(true);
    case TCirclePoint::Collinear:
      break;
  }
  if (keep_on_fail) return bracket.Done(true);
  p->CirclePointSet[2] = false;
  return bracket.Done(false);
}

bool AddCirclePointFromHover(int slot, const TPickSlot& hover) {
  if (!ValidSlot(slot) || hover.PickKind != kPickKindPoint) return false;
  TPickSlot* p = nullptr;
  const int k = NextCirclePoint(slot, p);
  const TCirclePoint r = StoreCirclePoint(*p, k, hover.PickPoint, hover.File, hover.Shell);
  if (r == TCirclePoint::Collinear) p->CirclePointSet[2] = false;
  return r == TCirclePoint::Circle;
}

bool ToggleFacetInSlot(int slot, bool toggle, int x, int y, TFacet* facet, int& file, int& shell) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  TFacet* f = PickOneFacet(x, y, facet, file, shell);
  if (!f) return bracket.Done(false);
  if (f->PickMark && toggle) {
    f->PickMark = 0;
    CollectMarkedFacets(slot);
  } else {
    f->PickMark = 1;
    g.Pick.FacetMarksPresent = true;
    g.Pick.PickRecord[slot].Facets.push_back(f);
  }
  return bracket.Done(true);
}

void GrowFacetRegion(TFacet* start, const TVector3& reference, bool fixed, int slot, bool marking,
                     float angle) {
  if (!start || !ValidSlot(slot)) return;
  GrowFacetRegionInto(start, reference, fixed, g.Pick.PickRecord[slot].Facets, marking, angle);
}

void GrowFacetRegionInto(TFacet* start, const TVector3& reference, bool fixed,
                         std::vector<TFacet*>& list, bool marking, float angle) {
  if (!start) return;
  ClearFacetVisitMarks(0);
  const bool unmark = marking && start->PickMark;
  TVector3 ref = reference;
  std::deque<TFacet*> queue{start};
  while (!queue.empty()) {
    TFacet* f = queue.front();
    queue.pop_front();
    if (Visited(*f)) continue;
    f->VisitStamp = g.Mesh.FacetVisitEpoch;
    if (unmark) {
      f->PickMark = 0;
    } else if (!(marking && f->PickMark)) {
      if (marking) {
        f->PickMark = 1;
        g.Pick.FacetMarksPresent = true;
      }
      list.push_back(f);
    }
    for (TFacet* n : f->Neighbour) {
      if (!n) continue;
      if (!fixed) ref = f->Normal;
      if (AngleBetweenVectors(ref, n->Normal) < angle && !Visited(*n)) queue.push_back(n);
    }
  }
}

bool PickFaceIntoSlot(int slot, bool fixed, bool marking, int x, int y, TFacet* facet, int& file,
                      int& shell, float angle) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  TFacet* f = PickOneFacet(x, y, facet, file, shell);
  if (!f) return bracket.Done(false);
  const bool was_marked = f->PickMark != 0;
  GrowFacetRegion(f, f->Normal, fixed, slot, marking, angle);
  if (was_marked && marking) CollectMarkedFacets(slot);
  return bracket.Done(true);
}

bool PickConnectedSurfaceIntoSlot(int slot, int x, int y) {
  int file = 0, shell = 0;
  return PickFaceIntoSlot(slot, false, true, x, y, nullptr, file, shell, 361);
}

bool PickConnectedFacets(int slot, int x, int y) {
  if (!ValidSlot(slot)) return false;
  TPickBracket bracket;
  int file = 0, shell = 0;
  TFacet* start = PickOneFacet(x, y, nullptr, file, shell);
  if (!start) return bracket.Done(false);
  ClearFacetVisitMarks(file);
  g.Pick.Modes.PickModeWindow = false;
  Ui().SetMouseCursor(kCursorDefault);
  const bool was_marked = start->PickMark != 0;
  std::vector<TFacet*>& list = g.Pick.PickRecord[slot].Facets;
  std::deque<TFacet*> queue{start};
  while (!queue.empty()) {
    TFacet* f = queue.front();
    queue.pop_front();
    if (Visited(*f)) continue;
    f->VisitStamp = g.Mesh.FacetVisitEpoch;
    if (f->PickMark) {
      f->PickMark = 0;
    } else {
      f->PickMark = 1;
      g.Pick.FacetMarksPresent = true;
      list.push_back(f);
    }
    for (TFacet* n : f->Neighbour) {
      if (n && !Visited(*n) && SameMaterialColor(f->Material, n->Material)) queue.push_back(n);
    }
  }
  if (was_marked) CollectMarkedFacets(slot);
  return bracket.Done(true);
}

bool PickRPAlignFace(int x, int y) {
  g.Pick.Modes.PickModeRPAlign = false;  // one face per "Ref. Plane"
  ClearPickSlots(1);
  ClearFacetPickMarks(g.Scene.CurrentFileIndex);
  int file = 0, shell = 0;
  const bool picked = PickFaceIntoSlot(1, true, false, x, y, nullptr, file, shell, 0.1f);
  if (!g.Pick.PickRecord[1].Facets.empty()) {
    g.UiState.Layout.AlignEnabled = true;
    Ui().UiStateChanged();
  }
  return picked;
}

void InitPickServices() {
  Services().ClearPickSlots = [](int which) { ClearPickSlots(which); };
  Services().ClearFacetPickMarks = [](int file) { ClearFacetPickMarks(file); };
}

}  // namespace vx

#include "display/pick.h"

#include "display/pick_index.h"
#include "display/pick_modes.h"
#include "display/projection.h"
#include "display/view_input.h"
#include "display/visibility.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <algorithm>

namespace vx {

namespace {

bool ShellExists(int file, int shell) { return ValidShellIndex(file, shell); }

int ShellCountOf(int file) {
  return std::min(g.Scene.Files[file].ShellCount,
                  static_cast<int>(g.Scene.Files[file].Shells.size()) - 1);
}

bool FileTakesPart(int file, bool all_files) {
  if (all_files || g.Pick.Modes.PickModeSelect || g.Pick.Modes.PickModeSection) return true;
  if (ToolOpen(kToolAnnotation) || ToolOpen(kToolPainter) || ToolOpen(kToolExplode) ||
      ToolOpen(kToolDraftAngle) || ToolOpen(kToolPlacement) || ToolOpen(kToolLayout)) {
    return true;
  }
  // The repair tool edits the current file only; the wall-thickness tool measures there too (the
  // file that holds its results), else its point measurement would never find a facet.
  return (ToolOpen(kToolRepair) || ToolOpen(kToolWallThickness)) &&
         file == g.Scene.CurrentFileIndex;
}

}  // namespace

bool ShellUsesTransform(const TShell& shell) {
  return shell.HasTransform && g.Display.CurrentRenderState.ExplodeShown;
}

namespace {

// The matrices are read once per pick: reading them walks every shell's box (the projection's
// depth range), so per-shell reads would make a pick quadratic in the number of shells.
bool RayFrom(const TPickMatrices& base, int x, int y, const TShell* shell, TVector3& near_point,
             TVector3& far_point) {
  TPickMatrices m = base;
  if (shell && ShellUsesTransform(*shell)) {
    TMatrix4D t;
    MatrixToDouble(shell->Transform, t);
    m.ModelView = MultiplyGL(m.ModelView, t);
  }
  return UnprojectPickRay(x, y, m, near_point, far_point);
}

int MarkCandidates(const TPickMatrices& m, int x, int y, bool all_files, float margin);

}  // namespace

bool MakePickRay(int x, int y, const TShell* shell, TVector3& near_point, TVector3& far_point) {
  TPickMatrices m;
  GetPickMatrices(m);
  return RayFrom(m, x, y, shell, near_point, far_point);
}

int MarkPickCandidateShells(int x, int y, bool all_files, float margin) {
  TPickMatrices m;
  GetPickMatrices(m);
  return MarkCandidates(m, x, y, all_files, margin);
}

namespace {

int MarkCandidates(const TPickMatrices& m, int x, int y, bool all_files, float margin) {
  int count = 0;
  // Marks of files that do not take part are cleared too, so an earlier pick cannot leave
  // candidates behind.
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    for (int s = 1; s <= ShellCountOf(f); ++s) g.Scene.Files[f].Shells[s].Mark = 0;
  }
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    if (!FileTakesPart(f, all_files)) continue;
    for (int s = 1; s <= ShellCountOf(f); ++s) {
      TShell& shell = g.Scene.Files[f].Shells[s];
      if (!IsShellShown(f, s)) continue;
      TVector3 n, fp;
      if (!RayFrom(m, x, y, &shell, n, fp)) continue;
      const TVector3 lo{shell.BoxMin.X - margin, shell.BoxMin.Y - margin, shell.BoxMin.Z - margin};
      const TVector3 hi{shell.BoxMax.X + margin, shell.BoxMax.Y + margin, shell.BoxMax.Z + margin};
      if (RayHitsBox(lo, hi, n, fp - n)) {
        shell.Mark = 1;
        ++count;
      }
    }
  }
  return count;
}

// The normal of a cap: the axis of the section plane choice.
TVector3 CapNormal() {
  switch (g.Display.CurrentRenderState.SectionPlaneIndex) {
    case 1:
      return {0, 1, 0};
    case 2:
      return {1, 0, 0};
    default:
      return {0, 0, 1};
  }
}

void PickSucceeded() {
  Ui().SetMouseCursor(kCursorDefault);
  g.Pick.Modes.PickModeWallPoint = false;
}

}  // namespace

bool PickFacet(int x, int y, TVector3& hit, TVector3& normal, TFacet*& facet, int& file, int& shell,
               bool all_files, bool with_caps, bool cap_refused) {
  const TRenderState& r = g.Display.CurrentRenderState;
  TPickMatrices m;
  GetPickMatrices(m);
  if (facet) {
    TVector3 n, fp;
    if (!RayFrom(m, x, y, nullptr, n, fp)) return false;
    const TVector3 fn = facet->Normal;
    if (facet->Vertex[0]) {
      TVector3 p;
      const float d = VectorDot(fn, VertexPosition(*facet->Vertex[0]));
      if (LinePlaneIntersection(fn, n, fp, d, p)) hit = p;
    }
    PickSucceeded();
    normal = fn;
    if (VectorDot(fn, fp - n) > 0) VectorNegate(normal, normal);
    return true;
  }

  if (MarkCandidates(m, x, y, all_files, 0) == 0) return false;
  if (r.SectionOn && r.SideMode == TSectionSideMode::SectionOnly && !g.Pick.Modes.PickModeSection)
    return false;

  TFacetRayHit best;
  int best_file = 0, best_shell = 0;
  bool cap = false;
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    for (int s = 1; s <= ShellCountOf(f); ++s) {
      TShell& sh = g.Scene.Files[f].Shells[s];
      if (!sh.Mark) continue;
      TVector3 n, fp;
      if (!RayFrom(m, x, y, &sh, n, fp)) continue;
      TFacetRayQuery q;
      q.Orig = n;
      q.Dir = fp - n;
      q.Cull = !sh.Selected && r.BackfaceMode == TBackFaceChoice::None &&
               (!r.SectionOn || !OneSideKept(r.SideMode));
      q.SectionTest =
          !sh.Highlighted && r.SectionOn && OneSideKept(r.SideMode) && !(sh.SectionFlags & 1);
      q.Transform = ShellUsesTransform(sh) ? &sh.Transform : nullptr;
      if (FindNearestFacet(f, s, q, best)) {
        best_file = f;
        best_shell = s;
        cap = false;
      }
      if (with_caps && r.SectionOn && r.SectionClose) {
        const size_t corners =
            std::min(sh.SectionCap.size(), static_cast<size_t>(std::max(sh.SectionCapCount, 0)));
        for (size_t i = 0; i + 3 <= corners; i += 3) {
          TVector3 p;
          float dist = 0;
          bool in_front = false;
          if (RayTriangleIntersection(false, sh.SectionCap[i], sh.SectionCap[i + 1],
                                      sh.SectionCap[i + 2], q.Orig, q.Dir, p, dist, in_front) &&
              dist < best.Dist) {
            if (q.Transform) {
              TVector3 w;
              VectorTransform(p, *q.Transform, w);
              p = w;
            }
            // The cap's normal faces the viewer like a facet's.
            best = {dist, nullptr, p, VectorDot(CapNormal(), q.Dir) > 0};
            best_file = f;
            best_shell = s;
            cap = true;
            break;
          }
        }
      }
    }
  }
  if (best_file == 0) return false;

  PickSucceeded();
  facet = best.Facet;
  hit = best.Hit;
  file = best_file;
  shell = best_shell;
  normal = cap ? CapNormal() : best.Facet->Normal;
  if (best.Flip) VectorNegate(normal, normal);
  if (cap && with_caps && cap_refused) {
    CenteredMessageDlg("Filled Section cannot be selected.\r\nPlease try again.",
                       TMsgDlgType::Information, mbOK);
    return false;
  }
  return true;
}

TVertex* PickVertex(int x, int y, int tolerance, int& file, int& shell) {
  const TRenderState& r = g.Display.CurrentRenderState;
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 n1, f1, n2, f2;
  if (!RayFrom(m, x, y, nullptr, n1, f1)) return nullptr;
  const int x2 = x > tolerance + 1 ? x - tolerance : x + tolerance;
  if (!RayFrom(m, x2, y, nullptr, n2, f2)) return nullptr;
  float model_tolerance = 0;
  if (r.Perspective && r.Is3D) {
    TVector3 mid;
    VectorMidpoint(n2, f2, mid);
    model_tolerance = PointLineDistance(n1, f1, mid);
  } else {
    TVector3 d;
    if (!LineLineIntersection(n1, f1, n2, f2, d)) model_tolerance = d.X;
  }
  if (MarkCandidates(m, x, y, false, model_tolerance) == 0) return nullptr;
  TVertex* best = nullptr;
  if (!(r.SectionOn && r.SideMode == TSectionSideMode::SectionOnly)) {
    float best_dist = 1e9f;
    for (int f = 1; f <= LoadedFileCount(); ++f) {
      for (int s = 1; s <= ShellCountOf(f); ++s) {
        TShell& sh = g.Scene.Files[f].Shells[s];
        if (!sh.Mark) continue;
        TVector3 n = n1, fp = f1;
        if (ShellUsesTransform(sh) && !RayFrom(m, x, y, &sh, n, fp)) continue;
        for (TVertex* v = sh.Vertices; v; v = v->Next) {
          const float d = PointSegmentDistance(n, fp, VertexPosition(*v));
          if (d < best_dist) {
            best_dist = d;
            best = v;
            file = f;
            shell = s;
          }
        }
      }
    }
    if (!(best_dist < model_tolerance)) best = nullptr;
  }
  Ui().SetMouseCursor(kCursorDefault);
  return best;
}

bool NextStripTriangle(TStripCursor& c, int32_t& a, int32_t& b, int32_t& cc) {
  if (c.Remaining >= 2 && c.Pos[0] == 0) {
    c.NewPrimitive = true;
    c.Kind = c.Pos[1];
    c.Pos += 2;
    c.Remaining -= 2;
  } else if (c.Remaining == 1 && c.Pos[0] == 0) {
    return false;  // a primitive start without its kind
  }
  switch (c.Kind) {
    case kPrimTriangles:
      if (c.Remaining <= 2) return false;
      cc = c.Pos[0];
      b = c.Pos[1];
      a = c.Pos[2];
      c.Pos += 3;
      c.Remaining -= 3;
      return true;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: {
      const int need = c.NewPrimitive ? 3 : 1;
      if (c.Remaining < need) return false;
      if (c.NewPrimitive) {
        cc = c.Pos[0];
        b = c.Pos[1];
        a = c.Pos[2];
        c.Pos += 3;
        c.Remaining -= 3;
        c.NewPrimitive = false;
      } else {
        if (c.Kind == kPrimTriangleStrip) cc = b;
        b = a;
        a = c.Pos[0];
        c.Pos += 1;
        c.Remaining -= 1;
      }
      return true;
    }
    default:
      return false;
  }
}

TFacet* PickFacetAt(int x, int y, int& file, int& shell) {
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, false, true, false)) return nullptr;
  return facet;
}

bool PickShellAt(int x, int y, int& file, int& shell) {
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  return PickFacet(x, y, hit, normal, facet, file, shell, false, true, false);
}

bool PickAndSelectElement(int x, int y, bool select, bool highlight, int& file, int& shell) {
  int f = 0, s = 0;
  if (!PickShellAt(x, y, f, s)) return false;
  file = f;
  shell = s;
  if (select) {
    g.Scene.CurrentFileIndex = f;
    int shown = s;
    if (ToolOpen(kToolPlacement) || ToolOpen(kToolAnnotation) || ToolOpen(kToolLayout) ||
        ToolOpen(kToolDraftAngle)) {
      shown = 0;
      shell = 0;
    } else if (ToolOpen(kToolInformation)) {
      shown = 0;
    }
    CallService(Services().ShowShellInList, f, shown, true);
  }
  if (highlight && !ToolOpen(kToolInformation)) HighlightElement(f, s);
  if (select) {
    ResetInteractionModes();
    Ui().RedrawView();
  }
  return true;
}

void HighlightElement(int file, int shell) {
  g.Scene.HintShells.clear();
  if (TVTNode* node = g.Scene.ElementTree.FindByIndex(file, shell))
    g.Scene.HintShells.push_back(node);
  ViewInput().RestartHighlightTimer();
  Ui().RedrawView();
}

bool PickedFileIsCurrent(int x, int y) {
  int f = 0, s = 0;
  return PickAndSelectElement(x, y, false, false, f, s) && f == g.Scene.CurrentFileIndex;
}

bool PickedShellIsSelected(int x, int y) {
  int f = 0, s = 0;
  if (!PickAndSelectElement(x, y, false, false, f, s) || !ShellExists(f, s)) return false;
  return g.Scene.Files[f].Shells[s].Selected != 0;
}

}  // namespace vx

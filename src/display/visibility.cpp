#include "display/visibility.h"

#include "model/globals.h"
#include "model/scene_files.h"

#include <cmath>

namespace vx {

bool IsShellShown(int file_index, int shell_index) {
  if (!ValidFileIndex(file_index)) return false;
  const TFileSet& file = FileAt(file_index);
  if (shell_index < 1 || shell_index > file.ShellCount ||
      shell_index >= static_cast<int>(file.Shells.size())) {
    return false;
  }
  const bool visible = file.Shells[shell_index].Visible != 0;
  const bool current_file = file_index == g.Scene.CurrentFileIndex;
  switch (g.Display.CurrentRenderState.ToolMode) {
    case kToolLayout:
      return true;
    case kToolWallThickness:
      return current_file;
    case kToolRepair:
      return current_file && visible;
    case kToolInformation:
      if (g.Display.InfoFileIndex == 0) return true;
      if (file_index != g.Display.InfoFileIndex) return false;
      return g.Display.InfoShellIndex == 0 || shell_index == g.Display.InfoShellIndex;
    default:
      return visible;
  }
}

namespace {

// dot(P, N x side) and -(D x side): P is on the removed side when the first is below the second.
void SectionSideValues(const TVector3& p, double& dot, double& e) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const double side = r.SectionSide;
  const double nx = r.SectionPlane[0], ny = r.SectionPlane[1], nz = r.SectionPlane[2];
  dot = (p.X * nx + p.Y * ny + p.Z * nz) * side;
  e = -(r.SectionPlane[3] * side);
}

}  // namespace

bool PointCutBySection(const TVector3& p) {
  if (!g.Display.CurrentRenderState.SectionOn) return false;
  double dot = 0, e = 0;
  SectionSideValues(p, dot, e);
  const double tolerance = g.Settings.Units == 1 ? 0.1 : 0.01;
  return dot < e && std::fabs(e - dot) > tolerance;
}

bool PointRemovedBySection(const TVector3& p) {
  const TRenderState& r = g.Display.CurrentRenderState;
  if (!r.SectionOn) return false;
  if (r.SideMode == TSectionSideMode::SectionOnly) return true;
  if (!OneSideKept(r.SideMode)) return false;
  double dot = 0, e = 0;
  SectionSideValues(p, dot, e);
  return dot < e;
}

namespace {

const TAnnotation* AnnotationAt(int index) {
  if (index < 0 || index >= static_cast<int>(g.Scene.Annotations.size())) return nullptr;
  return g.Scene.Annotations[index].get();
}

bool AttachmentShown(int file, int shell) {
  if (file <= 0 || shell <= 0) return true;
  if (file > g.Scene.FileCount) return false;
  return IsShellShown(file, shell);
}

// The attachment lies on a shell the section cuts and `p` on the removed side.
bool AttachmentCut(int file, int shell, const TVector3& p) {
  if (file <= 0 || shell <= 0) return false;
  if (!ValidFileIndex(file)) return false;
  const TFileSet& f = FileAt(file);
  if (shell > f.ShellCount || shell >= static_cast<int>(f.Shells.size())) return false;
  if (f.Shells[shell].SectionFlags & 1) return false;
  return PointCutBySection(p);
}

}  // namespace

bool AnnotationShown(int index) {
  const uint8_t tool = g.Display.CurrentRenderState.ToolMode;
  if (tool != kToolNone && tool != kToolAnnotation && tool != kToolSlideShow) return false;
  const TAnnotation* a = AnnotationAt(index);
  if (!a) return false;
  return AttachmentShown(a->File1, a->Shell1) && AttachmentShown(a->File2, a->Shell2);
}

bool AnnotationHiddenBySection(int index) {
  const TAnnotation* a = AnnotationAt(index);
  if (!a) return false;
  if (!AnnotationShown(index)) return true;
  const TRenderState& r = g.Display.CurrentRenderState;
  if (!r.SectionOn) return false;
  if (!OneSideKept(r.SideMode)) return true;
  switch (a->Kind) {
    case kAnnotationDistance:
    case kAnnotationRadius:
    case kAnnotationThickness:
    case kAnnotationEdgeLength:
      return AttachmentCut(a->File1, a->Shell1, a->P1) && AttachmentCut(a->File2, a->Shell2, a->P2);
    case kAnnotationAngle:
      return AttachmentCut(a->File1, a->Shell1, a->P3) && AttachmentCut(a->File2, a->Shell2, a->P3);
    case kAnnotationPoint:
    case kAnnotationNote:
      return AttachmentCut(a->File1, a->Shell1, a->P1);
    default:
      return false;
  }
}

}  // namespace vx

#include "display/visibility.h"

#include "model/globals.h"

#include <cmath>

namespace vx {

bool IsShellShown(int file_index, int shell_index) {
  if (file_index < 1 || file_index > g.FileCount ||
      file_index >= static_cast<int>(g.Files.size())) {
    return false;
  }
  const TFileSet& file = g.Files[file_index];
  if (shell_index < 1 || shell_index > file.ShellCount ||
      shell_index >= static_cast<int>(file.Shells.size())) {
    return false;
  }
  const bool visible = file.Shells[shell_index].Visible != 0;
  const bool current_file = file_index == g.CurrentFileIndex;
  switch (g.CurrentRenderState.ToolMode) {
    case kToolLayout:
      return true;
    case kToolWallThickness:
      return current_file;
    case kToolRepair:
      return current_file && visible;
    case kToolInformation:
      if (g.InfoFileIndex == 0) return true;
      if (file_index != g.InfoFileIndex) return false;
      return g.InfoShellIndex == 0 || shell_index == g.InfoShellIndex;
    default:
      return visible;
  }
}

namespace {

// dot(P, N x side) and -(D x side): P is on the removed side when the first is below the second.
void SectionSideValues(const TVector3& p, double& dot, double& e) {
  const TRenderState& r = g.CurrentRenderState;
  const double side = r.SectionSide;
  const double nx = r.SectionPlane[0], ny = r.SectionPlane[1], nz = r.SectionPlane[2];
  dot = (p.X * nx + p.Y * ny + p.Z * nz) * side;
  e = -(r.SectionPlane[3] * side);
}

}  // namespace

bool PointCutBySection(const TVector3& p) {
  if (!g.CurrentRenderState.SectionOn) return false;
  double dot = 0, e = 0;
  SectionSideValues(p, dot, e);
  const double tolerance = g.Settings.Units == 1 ? 0.1 : 0.01;
  return dot < e && std::fabs(e - dot) > tolerance;
}

bool PointRemovedBySection(const TVector3& p) {
  const TRenderState& r = g.CurrentRenderState;
  if (!r.SectionOn) return false;
  if (r.SideMode == 4) return true;
  if (r.SideMode >= 3) return false;
  double dot = 0, e = 0;
  SectionSideValues(p, dot, e);
  return dot < e;
}

}  // namespace vx

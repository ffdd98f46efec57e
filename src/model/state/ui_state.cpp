#include "model/state/ui_state.h"

namespace vx {

int ActiveToolCode(const TToolChecks& t) {
  int code = kToolNone;
  if (t.RPLayout) code = kToolLayout;
  if (t.Painter) code = kToolPainter;
  if (t.Annotation) code = kToolAnnotation;
  if (t.Information) code = kToolInformation;
  if (t.Placement) code = kToolPlacement;
  if (t.Repair) code = kToolRepair;
  if (t.AngleAnalysis) code = kToolDraftAngle;
  if (t.WallThickness) code = kToolWallThickness;
  if (t.Explode) code = kToolExplode;
  if (t.SlideShow) code = kToolSlideShow;
  return code;
}

int CurrentToolMode(const TUiState& s) {
  return s.ViewChecks.Mode2D ? kToolMode2D : ActiveToolCode(s.Tools);
}

bool DragTranslatePanelTakesDrags(const TUiState& s) {
  return s.DragTranslate.Visible && s.DragTranslate.Mode != TDragTranslateMode::DontMove;
}

bool ExplodePanelTakesDrags(const TUiState& s) {
  return s.Explode.Visible && s.Explode.Mode != TExplodeMode::DontMove;
}

bool ShellTransformsShown(const TUiState& s) {
  return (s.Display.Explode && s.Enabled[TCommandId::ShowExplode]) || s.Explode.Visible;
}

}  // namespace vx

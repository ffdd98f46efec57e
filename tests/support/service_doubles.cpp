#include "support/service_doubles.h"

#include "model/display_records.h"
#include "model/globals.h"
#include "model/services.h"

namespace vx::test {

TServiceCalls& ServiceCalls() {
  static TServiceCalls calls;
  return calls;
}

void BindServiceDoubles() {
  Services() = TSceneServices();
  ServiceCalls() = TServiceCalls();
  TSceneServices& s = Services();
  auto count = [](const char* name) { ++ServiceCalls().Counts[name]; };
  s.ZoomToFit = [count] { count("ZoomToFit"); };
  s.FitToScreen = [count] { count("FitToScreen"); };
  s.CancelZoomInMode = [count] { count("CancelZoomInMode"); };
  s.UpdateSceneRadius = [count] { count("UpdateSceneRadius"); };
  s.TessellateArea2D = [count](TGeometry2D&, int) { count("TessellateArea2D"); };
  s.ClearPickSlots = [count](int) { count("ClearPickSlots"); };
  s.ClearFacetPickMarks = [count](int) { count("ClearFacetPickMarks"); };
  s.PaintFrame = [count] {
    count("PaintFrame");
    return 0.0f;
  };
  s.InitFrameContext = [count] { count("InitFrameContext"); };
  s.PaintScene = [count] { count("PaintScene"); };
  s.Is3DDisplay = [count] {
    count("Is3DDisplay");
    return true;
  };
  s.StartViewTransition = [count](const TSavedView&, bool, bool) { count("StartViewTransition"); };
  s.AddRecentFile = [count](const std::string&) { count("AddRecentFile"); };
  s.Switch2D3D = [count](bool, bool) { count("Switch2D3D"); };
  s.EnableToolCommands = [count](bool) { count("EnableToolCommands"); };
  s.ViewerOpenFile = [count](const std::string&, int64_t) { count("ViewerOpenFile"); };
  s.HideAnalysisTools = [count] { count("HideAnalysisTools"); };
  s.AfterSceneClear = [count] { count("AfterSceneClear"); };
  s.EnableSaveCommands = [count] { count("EnableSaveCommands"); };
  s.RestoreElementListPanel = [count] { count("RestoreElementListPanel"); };
  s.SetPerspectiveView = [count](bool) { count("SetPerspectiveView"); };
  // The element list and the custom views.
  s.RebuildElementTree = [count] { count("RebuildElementTree"); };
  s.RefreshElementList = [count] { count("RefreshElementList"); };
  s.ClearElementList = [count] { count("ClearElementList"); };
  s.ShowFileInList = [count](int) { count("ShowFileInList"); };
  s.ShowShellInList = [count](int, int, bool) { count("ShowShellInList"); };
  s.SortElementTree = [count](int, int, int, int, int) { count("SortElementTree"); };
  s.FillViewCombo = [count](int) { count("FillViewCombo"); };
  s.RefreshViewCombo = [count] { count("RefreshViewCombo"); };
  // A deleted view goes, so that the callers see the list they expect.
  s.DeleteCustomView = [count](int index) {
    count("DeleteCustomView");
    auto& views = g.Scene.CustomViews;
    if (index >= 0 && index < static_cast<int>(views.size())) views.erase(views.begin() + index);
  };
  s.ClearCustomViews = [count](int) { count("ClearCustomViews"); };
  s.SaveCustomView = [count] { count("SaveCustomView"); };
  s.AnimatedRefit = [count] { count("AnimatedRefit"); };
  s.ApplyViewerStartSettings = [count] { count("ApplyViewerStartSettings"); };
  s.PlayAnimation = [count](int, bool) { count("PlayAnimation"); };
  s.StartSlideShow = [count] { count("StartSlideShow"); };
  s.UpdateToolToggleButtons = [count] { count("UpdateToolToggleButtons"); };
  // The tools.
  s.SetSectionPlane = [count](int, float) { count("SetSectionPlane"); };
  s.AnnotationModeChanged = [count] { count("AnnotationModeChanged"); };
  s.PlacementRefKindsChanged = [count] { count("PlacementRefKindsChanged"); };
  s.EndToolsOfEmptyList = [count] { count("EndToolsOfEmptyList"); };
  s.PlacementPartChanged = [count] { count("PlacementPartChanged"); };
  s.InformationPartChanged = [count] { count("InformationPartChanged"); };
  s.UpdateSection = [count](int, int) { count("UpdateSection"); };
  s.SetSectionPosition = [count](bool, float) { count("SetSectionPosition"); };
  s.SectionOff = [count] { count("SectionOff"); };
  s.DisableUndoButtons = [count] { count("DisableUndoButtons"); };
  s.CloseExplodeTool = [count] { count("CloseExplodeTool"); };
  s.MarkAnnotationsOfSelection = [count] { count("MarkAnnotationsOfSelection"); };
  s.AnnotationsFollowMove = [count](const TVector3&) { count("AnnotationsFollowMove"); };
  s.AnnotationsFollowRotate = [count](const TVector3&, const TVector3&, float) {
    count("AnnotationsFollowRotate");
  };
  s.AnnotationsFollowMirror = [count](const TVector3&, int) { count("AnnotationsFollowMirror"); };
  s.AnnotationsFollowScale = [count](const TVector3&, const TVector3&) {
    count("AnnotationsFollowScale");
  };
  s.ResetAnnotationShellRefs = [count](int, bool) { count("ResetAnnotationShellRefs"); };
  s.UpdateDimensionText = [count](int, int) { count("UpdateDimensionText"); };
  s.ClearHotPickReadout = [count] { count("ClearHotPickReadout"); };
  s.ResetHoverPickKind = [count] { count("ResetHoverPickKind"); };
  s.QuickNote = [count](int, int) { count("QuickNote"); };
  s.FreeTextureList = [count](void*) { count("FreeTextureList"); };
  s.RepairPartChanged = [count] { count("RepairPartChanged"); };
  s.AutoOrientFacets = [count](int) { count("AutoOrientFacets"); };
  s.CloseRepairTool = [count] { count("CloseRepairTool"); };
  s.LeaveRepairPage = [count](bool) {
    count("LeaveRepairPage");
    return false;
  };
}

}  // namespace vx::test

#include "tools/tool_services.h"

#include "display/pick_slots.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "tools/annotation_tool.h"
#include "tools/draft_angle.h"
#include "tools/drag_transform.h"
#include "tools/explode_tool.h"
#include "tools/painter_tool.h"
#include "tools/placement_tool.h"
#include "tools/repair_mesh.h"
#include "tools/repair_tool.h"
#include "tools/rp_layout_tool.h"
#include "tools/section_tool.h"
#include "tools/transform_undo.h"
#include "tools/wall_thickness_tool.h"

namespace vx {

void InitToolServices() {
  TSceneServices& s = Services();
  s.UpdateSection = [](int file, int shell) { UpdateSection(file, shell); };
  s.SetSectionPosition = [](bool sync_only, float position) {
    SetSectionPosition(sync_only, position);
  };
  s.SectionOff = [] { SectionOff(); };
  s.SetSectionPlane = [](int plane_index, float position) {
    SetSectionPlane(plane_index, position);
  };
  s.PlacementPartChanged = [] { RefreshPlacementForPart(); };
  s.PlacementRefKindsChanged = [] {
    PlaceRef1KindChanged();
    PlaceRef2KindChanged();
  };
  s.DisableUndoButtons = [] { DisableUndoButtons(); };
  s.CloseExplodeTool = [] { CloseExplodeTool(); };
  s.RepairPartChanged = [] { RepairPartChanged(); };
  s.AutoOrientFacets = [](int file) { AutoOrientFacets(file); };
  s.CloseRepairTool = [] { CloseRepairTool(); };
  s.LeaveRepairPage = [](bool page_closes) { return LeaveRepairPage(page_closes); };
  s.RPLayoutActive = [] { return g.UiState.Tools.RPLayout; };
  s.RPLayoutFileLoaded = [](const std::string& name) {
    g.UiState.Layout.SelPanel = name;
    DisableUndoButtons();
    ClearPickSlots(1);
    g.UiState.Layout.AlignEnabled = false;
    Ui().UiStateChanged();
  };
  s.LayoutToolFileChanged = [] {
    const int f = g.Scene.CurrentFileIndex;
    g.UiState.Layout.SelPanel = ValidFileIndex(f) ? FileAt(f).Name : std::string();
    g.UiState.Layout.AlignEnabled = false;
    UpdateDragTranslateReadout();
    Ui().UiStateChanged();
  };
  s.DiscardWallMesh = [] { DiscardWallMesh(); };
  // The tools open on an emptied list end as their Done buttons end them.
  s.EndToolsOfEmptyList = [] {
    if (g.UiState.Tools.Painter) ClosePainterTool();
    if (g.UiState.Tools.RPLayout) CloseRPLayoutTool();
    if (g.UiState.Tools.Placement) ClosePlacementTool();
    if (g.UiState.Tools.Annotation) AnnotationToolDone();
    if (g.UiState.Tools.AngleAnalysis) CloseDraftAngleTool();
    if (g.UiState.Tools.WallThickness) CloseWallThicknessTool();
  };
}

}  // namespace vx

// The Tools menu's commands and their top tool buttons.

#include "app/commands/tool_commands.h"

#include "app/commands/command_rows.h"
#include "app/commands/command_states.h"
#include "app/dialogs/animation_box.h"
#include "app/dialogs/cview_editor_box.h"
#include "app/dialogs/property_editor_box.h"
#include "elements/custom_views.h"
#include "elements/element_hooks.h"
#include "tools/annotation_tool.h"
#include "tools/draft_angle.h"
#include "tools/explode_tool.h"
#include "tools/painter_tool.h"
#include "tools/placement_tool.h"
#include "tools/repair_tool.h"
#include "tools/rp_layout_tool.h"
#include "tools/tool_pages.h"
#include "tools/transform_panels.h"
#include "tools/transform_undo.h"
#include "tools/wall_thickness_tool.h"

namespace vx {

namespace {

// The animation tool's button: only in 3D, except in the viewer of a view-only document, where
// the 2D/3D rule leaves it alone.
bool AnimationButton(const TProgramState& p) {
  if (p.Startup.ViewerMode && p.Load.ViewOnlyData) return true;
  return rows::Is3D(p);
}

}  // namespace

void CustomViewEditorCommand(TCommandContext& c) {
  RestoreElementListPanel();
  c.UiState.Tools.CViewEditor = true;
  c.Sync();
  {
    TCViewEditorBox editor(c.Window.DialogParent());
    editor.exec();
  }
  FillViewCombo(-1);
  c.UiState.Tools.CViewEditor = false;
  ElementListView().Repaint();
  c.Sync();
  c.Redraw();
}

void AnimationToolCommand(TCommandContext& c) {
  RestoreElementListPanel();
  c.Sync();
  ShowAnimationBox(c.Window.DialogParent());
  // Animations may be new, renamed or gone: the views combo lists them afresh when it opens.
  RefreshViewCombo();
  ElementListView().Repaint();
  c.Sync();
  c.Redraw();
}

void PainterToolCommand(TCommandContext& c) {
  TogglePainterTool();
  // Nothing is saved while colours are being changed; leaving the page enables saving again.
  if (c.UiState.Tools.Painter) DisableSaveCommands(c.UiState);
  c.Sync();
  c.Redraw();
}

void WallThicknessToolCommand(TCommandContext& c) {
  ToggleWallThicknessTool();
  // Nothing is saved while the refined copy may exist; leaving the page enables saving again.
  if (c.UiState.Tools.WallThickness) DisableSaveCommands(c.UiState);
  c.Sync();
  c.Redraw();
}

std::vector<TCommandDef> ToolCommandRows() {
  using namespace rows;
  return {
      {Id::ToolMove,
       "Move",
       {{"MM_Tools_Move", P::MenuItem}, {"TBTop_ToolMove", P::TopButton, 48, Editor3D}},
       K::Plain,
       nullptr,
       [](TCommandContext&) { OpenMovePanel(); }},
      {Id::ToolRotate,
       "Rotate",
       {{"MM_Tools_Rotate", P::MenuItem}, {"TBTop_ToolRotate", P::TopButton, 49, Editor3D}},
       K::Plain,
       nullptr,
       [](TCommandContext&) { OpenRotatePanel(); }},
      {Id::ToolScale,
       "Scale",
       {{"MM_Tools_Scale", P::MenuItem}, {"TBTop_ToolScale", P::TopButton, 50, Editor3D}},
       K::Plain,
       nullptr,
       [](TCommandContext&) {
         DisableUndoButtons();
         OpenScalePanel();
       }},
      {Id::ToolMirror,
       "Mirror",
       {{"MM_Tools_Mirror", P::MenuItem}, {"TBTop_ToolMirror", P::TopButton, 51, Editor3D}},
       K::Plain,
       nullptr,
       [](TCommandContext&) { OpenMirrorPanel(); }},
      {Id::ToolExplode,
       "Explode Assembly",
       {{"ToolExplode_MI", P::MenuItem}, {"TBTop_ToolExplode", P::TopButton, 47, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Explode),
       [](TCommandContext&) { ToggleExplodeTool(); }},
      {Id::ToolAnimation,
       "Animation...",
       {{"ToolAnimation_MI", P::MenuItem},
        {"TBTop_ToolAnimation", P::TopButton, 65, AnimationButton, "Animation"}},
       K::Plain,
       nullptr,
       AnimationToolCommand},
      {Id::ToolCustomViewEditor,
       "Custom View Editor...",
       {{"ToolcViewEditor_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolcViewEditor", P::TopButton, 53, Editor3D, "Custom View Editor"}},
       K::Check,
       VX_CHECK(p.UiState.Tools.CViewEditor),
       CustomViewEditorCommand},
      {Id::ToolPropertyEditor,
       "Property Editor...",
       {{"ToolPropertyEditor_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolPropertyEditor", P::TopButton, 54, Editor3D, "Property Editor"}},
       K::Check,
       VX_CHECK(p.UiState.Tools.PropertyEditor),
       ShowPropertyEditor},
      {Id::ToolAnnotation,
       "Measure and Annotate",
       {{"ToolAnnotation_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolAnnotation", P::TopButton, 42, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Annotation),
       [](TCommandContext&) { ToggleAnnotationTool(); }},
      {Id::ToolInformation,
       "Information",
       {{"ToolInformation_MI", P::MenuItem}, {"TBTop_ToolInformation", P::TopButton, 18, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Information),
       [](TCommandContext&) { ToggleInformationTool(); }},
      {Id::ToolPainter,
       "Painter",
       {{"ToolPainter_MI", P::MenuItem}, {"TBTop_ToolPainter", P::TopButton, 43, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Painter),
       PainterToolCommand},
      {Id::ToolPlacement,
       "Placement",
       {{"ToolPlacement_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolPlacement", P::TopButton, 44, Editor3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Placement),
       [](TCommandContext&) { TogglePlacementTool(); }},
      {Id::ToolRepair,
       "Repair",
       {{"ToolRepair_MI", P::MenuItem, -1, NotViewer}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Repair),
       [](TCommandContext&) { ToggleRepairTool(); }},
      {Id::ToolRPLayout,
       "Build Platform Layout",
       {{"ToolRPLayout_MI", P::MenuItem, -1, NotViewer}},
       K::Check,
       VX_CHECK(p.UiState.Tools.RPLayout),
       [](TCommandContext&) { ToggleRPLayoutTool(); }},
      {Id::ToolAngleAnalysis,
       "Draft Angle Analysis",
       {{"ToolAngleAnalysis_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolAngleAnalysis", P::TopButton, 45, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.AngleAnalysis),
       [](TCommandContext&) { ToggleDraftAngleTool(); }},
      {Id::ToolWallThickness,
       "Wall Thickness Analysis",
       {{"ToolWallThickness_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolWallthickness", P::TopButton, 46, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.WallThickness),
       WallThicknessToolCommand},
  };
}

TMenuDef ToolsMenu() {
  using namespace rows;
  return {"MM_Tools",
          "&Tools",
          {Item(Id::ToolMove), Item(Id::ToolRotate), Item(Id::ToolScale), Item(Id::ToolMirror),
           Separator("MM_Tools_N1"), Item(Id::ToolExplode), Item(Id::ToolAnimation),
           Item(Id::ToolCustomViewEditor), Item(Id::ToolPropertyEditor), Separator("MM_Tools_N2"),
           Item(Id::ToolAnnotation), Item(Id::ToolInformation), Separator("MM_Tools_N3"),
           Item(Id::ToolPainter), Item(Id::ToolPlacement), Item(Id::ToolRepair),
           Item(Id::ToolRPLayout), Item(Id::ToolAngleAnalysis), Item(Id::ToolWallThickness)},
          Is3D};
}

}  // namespace vx

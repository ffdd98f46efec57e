#include "app/commands/command_table.h"

#include "app/commands/command_handlers.h"

#include <cassert>

namespace vx {

namespace {

using P = TControlKind;
using K = TCommandKind;
using Id = TCommandId;

// ---- When a control is shown ------------------------------------------------------------------

bool Is3D(const TProgramState& p) { return !p.UiState.ViewChecks.Mode2D; }
bool Is2D(const TProgramState& p) { return p.UiState.ViewChecks.Mode2D; }
bool NotViewer(const TProgramState& p) { return !p.Startup.ViewerMode; }
// Only in 3D, and never in the viewer.
bool Editor3D(const TProgramState& p) { return !p.Startup.ViewerMode && Is3D(p); }
// The measuring and analysis tools: gone for a view-only document.
bool Analysis3D(const TProgramState& p) {
  if (p.UiState.AnalysisToolsHidden) return false;
  if (p.Startup.ViewerMode && p.Load.ViewOnlyData) return false;
  return Is3D(p);
}
bool AnalysisItem(const TProgramState& p) { return !p.UiState.AnalysisToolsHidden; }
// The animation tool's button: only in 3D, except in the viewer of a view-only document, where
// the 2D/3D rule leaves it alone.
bool AnimationButton(const TProgramState& p) {
  if (p.Startup.ViewerMode && p.Load.ViewOnlyData) return true;
  return Is3D(p);
}
bool UpdateCheckShown(const TProgramState& p) {
  return !(p.Startup.ViewerMode && p.Startup.ExeCarriesData);
}
bool ModeSwitch(const TProgramState& p) { return !p.UiState.ModeSwitchHidden; }
bool ElementListMenu(const TProgramState& p) {
  return Is3D(p) && !p.UiState.ElementListHidden;
}

// ---- When a command is ticked -----------------------------------------------------------------

template <uint8_t kMode>
bool RenderModeIs(const TProgramState& p) {
  return p.UiState.Display.RenderMode == kMode;
}
template <TFastMoveMode kMode>
bool FastMoveIs(const TProgramState& p) {
  return p.UiState.Display.FastMove == kMode;
}
template <TBackFaceChoice kChoice>
bool BackFacesAre(const TProgramState& p) {
  return p.UiState.Display.BackFaces == kChoice;
}

#define VX_CHECK(expr) [](const TProgramState& p) -> bool { return expr; }

std::vector<TCommandDef> BuildTable() {
  std::vector<TCommandDef> t = {
      // 3D/2D
      {Id::Mode3D, "&3D", {{"MM_3D", P::MenuItem}}, K::Radio, VX_CHECK(Is3D(p)), RunMode3D, "", 4},
      {Id::Mode2D, "&2D", {{"MM_2D", P::MenuItem}}, K::Radio, VX_CHECK(Is2D(p)), RunMode2D, "", 4},
      {Id::Switch2D3D, "Switch to 2D", {{"TBTop_2D_3D", P::TopButton, 81, ModeSwitch}}, K::Plain,
       nullptr, RunSwitch2D3D},
      // File
      {Id::NewScene,
       "&New Scene",
       {{"MM_File_NewScene", P::MenuItem}, {"TBTop_NewScene", P::TopButton, 0}},
       K::Plain,
       nullptr,
       RunNewScene,
       "Ctrl+N"},
      {Id::Load,
       "&Load...",
       {{"MM_File_Load", P::MenuItem}, {"TBTop_Load", P::TopButton, 1, nullptr, "Load"}},
       K::Plain,
       nullptr,
       RunLoad,
       "Ctrl+O"},
      {Id::Save,
       "&Save",
       {{"MM_File_Save", P::MenuItem, -1, NotViewer},
        {"TBTop_Save", P::TopButton, 146, NotViewer, "Save"}},
       K::Plain,
       nullptr,
       nullptr,
       "Ctrl+S"},
      {Id::SaveAs,
       "Save ... as",
       {{"MM_File_SaveAs", P::MenuItem, -1, NotViewer},
        {"PM_Save_SaveAs", P::PopupItem, -1, nullptr, "Save ... as"}}},
      {Id::PublishExeVxl,
       "&Publish EXE / VXL...",
       {{"MM_File_PublishEXEVXL", P::MenuItem, -1, NotViewer}}},
      {Id::PublishButton, "Publish", {{"TBTop_SaveAll", P::TopButton, 3, NotViewer}}},
      {Id::PublishExe, "Publish as *.exe", {{"PM_SaveAll_WRL", P::PopupItem}}},
      {Id::PublishVxl, "Publish as *.vxl", {{"PM_SaveAll_VXL", P::PopupItem}}},
      {Id::Publish3DPDF,
       "Publish 3D-P&DF...",
       {{"MM_File_Publish3DPDF", P::MenuItem, -1, NotViewer}}},
      {Id::Publish3DPDFButton,
       "Publish 3D-PDF",
       {{"TBTop_Publish3DPDF", P::TopButton, 4, Editor3D}}},
      {Id::Print,
       "P&rint...",
       {{"MM_File_Print", P::MenuItem}, {"TBTop_Print", P::TopButton, 5, nullptr, "Print"}}},
      {Id::CreatePicture,
       "Create P&icture...",
       {{"MM_File_CreatePicture", P::MenuItem},
        {"TBTop_CreatePicture", P::TopButton, 6, nullptr, "Create Picture"}}},
      {Id::Exit,
       "E&xit",
       {{"MM_File_Exit", P::MenuItem}, {"TBTop_Exit", P::TopButton, 102, nullptr, "Exit"}},
       K::Plain,
       nullptr,
       RunExit,
       "Ctrl+Q"},
      // Display
      {Id::RotateScreenCenter,
       "Rotate about Screen Center",
       {{"MM_Displ_RotateScreenCenter", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ViewChecks.RotateScreenCenter)},
      {Id::Perspective,
       "Perspective View",
       {{"MM_Displ_PerspectiveView", P::MenuItem, -1, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.ViewChecks.PerspectiveView)},
      {Id::Shade,
       "Shade",
       {{"MM_Displ_Shade", P::MenuItem, -1, Is3D}, {"TBSide_Shade", P::SideButton, 67}},
       K::Radio,
       RenderModeIs<kRenderShade>,
       nullptr,
       "",
       1},
      {Id::ShadeWithEdges,
       "Shade with Edges",
       {{"MM_Displ_ShadeWithEdges", P::MenuItem, -1, Is3D},
        {"TBSide_ShadeWithEdges", P::SideButton, 8}},
       K::Radio,
       RenderModeIs<kRenderShadeWithEdges>,
       nullptr,
       "",
       1},
      {Id::ShadeWithTriangles,
       "Shade with Triangles",
       {{"MM_Displ_ShadeWithTriangles", P::MenuItem, -1, Is3D},
        {"TBSide_ShadeWithTriangles", P::SideButton, 9}},
       K::Radio,
       RenderModeIs<kRenderShadeWithTriangles>,
       nullptr,
       "",
       1},
      {Id::HiddenLine,
       "Hidden Line",
       {{"MM_Displ_HiddenLine", P::MenuItem, -1, Is3D}, {"TBSide_HiddenLine", P::SideButton, 20}},
       K::Radio,
       RenderModeIs<kRenderHiddenLine>,
       nullptr,
       "",
       1},
      {Id::HiddenLineBW,
       "Hidden Line black/white",
       {{"MM_Displ_HiddenLineBW", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kRenderHiddenLineBW>,
       nullptr,
       "",
       1},
      {Id::WireFrame,
       "Wire Frame",
       {{"MM_Displ_WireFrame", P::MenuItem, -1, Is3D}, {"TBSide_WireFrame", P::SideButton, 10}},
       K::Radio,
       RenderModeIs<kRenderWireFrame>,
       nullptr,
       "",
       1},
      {Id::Triangles,
       "Triangles",
       {{"MM_Displ_Triangles", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kRenderTriangles>,
       nullptr,
       "",
       1},
      {Id::Points,
       "Points",
       {{"MM_Displ_Points", P::MenuItem, -1, Is3D}},
       K::Radio,
       RenderModeIs<kRenderPoints>,
       nullptr,
       "",
       1},
      {Id::FastMoveOn, "On", {{"MM_Disp_FastMoveOn", P::MenuItem}}, K::Radio,
       FastMoveIs<TFastMoveMode::On>, nullptr, "", 2},
      {Id::FastMoveOff, "Off", {{"MM_Disp_FastMoveOff", P::MenuItem}}, K::Radio,
       FastMoveIs<TFastMoveMode::Off>, nullptr, "", 2},
      {Id::FastMoveAuto, "Automatic", {{"MM_Disp_FastMoveAuto", P::MenuItem}}, K::Radio,
       FastMoveIs<TFastMoveMode::Auto>, nullptr, "", 2},
      {Id::BackfacesSameColor,
       "Same Color",
       {{"MM_Disp_BackfacesSameColor", P::MenuItem},
        {"TBTop_BackfacesSame", P::TopButton, 13, Editor3D, "Back Faces same Color"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::SameColor>,
       nullptr,
       "",
       3},
      {Id::BackfacesBackColor,
       "Back Face Color",
       {{"MM_Disp_BackfacesBackColor", P::MenuItem},
        {"TBTop_BackfacesRed", P::TopButton, 14, Editor3D, "Back Faces red"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::BackColor>,
       nullptr,
       "",
       3},
      {Id::BackfacesNone,
       "None",
       {{"MM_Disp_BackfacesNone", P::MenuItem},
        {"TBTop_BackfacesNone", P::TopButton, 15, Editor3D, "No Back Faces"}},
       K::Radio,
       BackFacesAre<TBackFaceChoice::None>,
       nullptr,
       "",
       3},
      {Id::ShowBadEdges, "Show bad Edges", {{"MM_Displ_BadEdges", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Display.BadEdges)},
      {Id::ShowCS0, "Show absolute Coordinate System", {{"MM_Displ_CS0", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Display.CS0)},
      {Id::ShowOrientation, "Show Orientation",
       {{"MM_Displ_Orientation", P::MenuItem, -1, Is3D}}, K::Check,
       VX_CHECK(p.UiState.Display.Orientation)},
      {Id::ShowAnnotations, "Show Annotations",
       {{"MM_Displ_Annotations", P::MenuItem, -1, Is3D}}, K::Check,
       VX_CHECK(p.UiState.Display.Annotations)},
      {Id::ShowAnnotationsButton, "Show Annotations",
       {{"TBTop_ShowAnnotations", P::TopButton, 16, Is3D}}, K::Check,
       VX_CHECK(p.UiState.ToggleButtons.AnnotationsDown)},
      {Id::Transparency, "Transparency", {{"MM_Displ_Transparency", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Display.Transparency)},
      {Id::ShowExplode, "Show Explosion", {{"MM_Displ_Explode", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Display.Explode)},
      {Id::ShowExplodeButton, "Show Explosion", {{"TBTop_ShowExplode", P::TopButton, 76, Is3D}},
       K::Check, VX_CHECK(p.UiState.ToggleButtons.ExplodeDown)},
      {Id::SmoothDisplay, "Smooth Display", {{"MM_Displ_Smooth", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Display.Smooth)},
      {Id::CalcSmoothing, "Calculate Smoothing...",
       {{"MM_Disp_CalcSmoothing", P::MenuItem, -1, Is3D}}},
      {Id::BlackWhiteLines,
       "Black and White Lines",
       {{"MM_Displ_BlackWhite", P::MenuItem, -1, Is2D},
        {"TBTop_BWLines", P::TopButton, 7, Is2D}},
       K::Check,
       VX_CHECK(p.UiState.Display.BlackWhite)},
      // View
      {Id::Section,
       "Section",
       {{"MM_View_Section", P::MenuItem, -1, Is3D}, {"TBTop_Section", P::TopButton, 162, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.SectionShown)},
      {Id::FullScreen,
       "Full Screen",
       {{"MM_View_Fullscreen", P::MenuItem}, {"TBTop_Fullscreen", P::TopButton, 17}}},
      {Id::ZoomWindow,
       "Zoom Window",
       {{"MM_View_ZoomIn", P::MenuItem},
        {"TBTop_ZoomIn", P::TopButton, 109, Is2D},
        {"TBSide_ZoomIn", P::SideButton, 109}},
       K::Check,
       VX_CHECK(p.Input.ZoomInMode != 0),
       nullptr,
       "F2"},
      {Id::ZoomOut,
       "Zoom Out",
       {{"MM_View_ZoomOut", P::MenuItem},
        {"TBTop_ZoomOut", P::TopButton, 11, Is2D},
        {"TBSide_ZoomOut", P::SideButton, 11}},
       K::Plain,
       nullptr,
       nullptr,
       "F3"},
      {Id::FitToScreen,
       "Fit to Screen",
       {{"MM_View_ZoomFit", P::MenuItem},
        {"TBTop_FitScreen", P::TopButton, 12, Is2D},
        {"TBSide_FitScreen", P::SideButton, 12}},
       K::Plain,
       nullptr,
       nullptr,
       "F4"},
      {Id::PreviousView,
       "Previous View",
       {{"MM_View_PrevView", P::MenuItem},
        {"TBTop_PrevView", P::TopButton, 123, Is2D},
        {"TBSide_PrevView", P::SideButton, 123}},
       K::Plain,
       nullptr,
       nullptr,
       "F5",
       0,
       VX_CHECK(p.UiState.ViewChecks.PrevViewEnabled)},
      {Id::LoadView,
       "Load View",
       {{"MM_View_LoadView", P::MenuItem}, {"TBSide_LoadView", P::SideButton, 21}},
       K::Plain,
       nullptr,
       nullptr,
       "F9",
       0,
       VX_CHECK(p.UiState.ViewChecks.LoadViewEnabled)},
      {Id::SaveView,
       "Save View",
       {{"MM_View_SaveView", P::MenuItem}, {"TBSide_SaveView", P::SideButton, 22}},
       K::Plain,
       nullptr,
       nullptr,
       "F10"},
      {Id::ViewFront, "Front",
       {{"MM_View_Front", P::MenuItem, -1, Is3D}, {"TBSide_FrontView", P::SideButton, 23}}},
      {Id::ViewBack, "Back",
       {{"MM_View_Back", P::MenuItem, -1, Is3D}, {"TBSide_BackView", P::SideButton, 24}}},
      {Id::ViewLeft, "Left",
       {{"MM_View_Left", P::MenuItem, -1, Is3D}, {"TBSide_LeftView", P::SideButton, 25}}},
      {Id::ViewRight, "Right",
       {{"MM_View_Right", P::MenuItem, -1, Is3D}, {"TBSide_RightView", P::SideButton, 26}}},
      {Id::ViewTop, "Top",
       {{"MM_View_Top", P::MenuItem, -1, Is3D}, {"TBSide_TopView", P::SideButton, 27}}},
      {Id::ViewBottom, "Bottom",
       {{"MM_View_Bottom", P::MenuItem, -1, Is3D}, {"TBSide_BottomView", P::SideButton, 28}}},
      {Id::View3D, "3D View",
       {{"MM_View_3D", P::MenuItem, -1, Is3D}, {"TBSide_3DView", P::SideButton, 1}}},
      {Id::AlignView, "Align View",
       {{"MM_View_AlignView", P::MenuItem, -1, Is3D}, {"TBSide_AlignView", P::SideButton, 29}}},
      {Id::RotateHorizontal180, "Rotate horizontal 180",
       {{"MM_View_RotViewHor180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotHor180", P::SideButton, 30}}},
      {Id::RotateVertical180, "Rotate vertical 180",
       {{"MM_View_RotViewVert180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotVert180", P::SideButton, 31}}},
      {Id::RotateNormal180, "Rotate normal 180",
       {{"MM_View_RotViewNorm180", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotNorm180", P::SideButton, 32}}},
      {Id::RotateNormal90, "Rotate normal 90",
       {{"MM_View_RotViewNorm90", P::MenuItem, -1, Is3D},
        {"TBSide_ViewRotNorm90", P::SideButton, 33}}},
      // Animation
      {Id::RotateLeft, "Rotate Left", {{"MM_Ani_RotLeft", P::MenuItem, -1, Is3D}}},
      {Id::RotateRight, "Rotate Right", {{"MM_Ani_RotRight", P::MenuItem, -1, Is3D}}},
      {Id::RotateUp, "Rotate Up", {{"MM_Ani_RotUp", P::MenuItem, -1, Is3D}}},
      {Id::RotateDown, "Rotate Down", {{"MM_Ani_RotDown", P::MenuItem, -1, Is3D}}},
      {Id::SlideShow, "Slide Show", {{"MM_Ani_SlideShow", P::MenuItem}}, K::Check,
       VX_CHECK(p.UiState.Tools.SlideShow)},
      // Tools
      {Id::ToolMove, "Move",
       {{"MM_Tools_Move", P::MenuItem}, {"TBTop_ToolMove", P::TopButton, 48, Editor3D}}},
      {Id::ToolRotate, "Rotate",
       {{"MM_Tools_Rotate", P::MenuItem}, {"TBTop_ToolRotate", P::TopButton, 49, Editor3D}}},
      {Id::ToolScale, "Scale",
       {{"MM_Tools_Scale", P::MenuItem}, {"TBTop_ToolScale", P::TopButton, 50, Editor3D}}},
      {Id::ToolMirror, "Mirror",
       {{"MM_Tools_Mirror", P::MenuItem}, {"TBTop_ToolMirror", P::TopButton, 51, Editor3D}}},
      {Id::ToolExplode,
       "Explode Assembly",
       {{"ToolExplode_MI", P::MenuItem}, {"TBTop_ToolExplode", P::TopButton, 77, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Explode)},
      {Id::ToolAnimation, "Animation...",
       {{"ToolAnimation_MI", P::MenuItem},
        {"TBTop_ToolAnimation", P::TopButton, 74, AnimationButton, "Animation"}}},
      {Id::ToolCustomViewEditor, "Custom View Editor...",
       {{"ToolcViewEditor_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolcViewEditor", P::TopButton, 145, Editor3D, "Custom View Editor"}}},
      {Id::ToolPropertyEditor, "Property Editor...",
       {{"ToolPropertyEditor_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolPropertyEditor", P::TopButton, 132, Editor3D, "Property Editor"}}},
      {Id::ToolAnnotation,
       "Measure and Annotate",
       {{"ToolAnnotation_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolAnnotation", P::TopButton, 150, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Annotation)},
      {Id::ToolInformation,
       "Information",
       {{"ToolInformation_MI", P::MenuItem}, {"TBTop_ToolInformation", P::TopButton, 18, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Information)},
      {Id::ToolPainter,
       "Painter",
       {{"ToolPainter_MI", P::MenuItem}, {"TBTop_ToolPainter", P::TopButton, 99, Is3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Painter)},
      {Id::ToolPlacement,
       "Placement",
       {{"ToolPlacement_MI", P::MenuItem, -1, NotViewer},
        {"TBTop_ToolPlacement", P::TopButton, 148, Editor3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.Placement)},
      {Id::ToolRepair, "Repair", {{"ToolRepair_MI", P::MenuItem, -1, NotViewer}}, K::Check,
       VX_CHECK(p.UiState.Tools.Repair)},
      {Id::ToolRPLayout, "Build Platform Layout", {{"ToolRPLayout_MI", P::MenuItem, -1, NotViewer}},
       K::Check, VX_CHECK(p.UiState.Tools.RPLayout)},
      {Id::ToolAngleAnalysis,
       "Draft Angle Analysis",
       {{"ToolAngleAnalysis_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolAngleAnalysis", P::TopButton, 113, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.AngleAnalysis)},
      {Id::ToolWallThickness,
       "Wall Thickness Analysis",
       {{"ToolWallThickness_MI", P::MenuItem, -1, AnalysisItem},
        {"TBTop_ToolWallthickness", P::TopButton, 153, Analysis3D}},
       K::Check,
       VX_CHECK(p.UiState.Tools.WallThickness)},
      // Element List menu
      {Id::ExpandAll, "Expand all", {{"MM_EL_ExpandAll", P::MenuItem}}},
      {Id::CollapseAll, "Collapse all", {{"MM_EL_CollapseAll", P::MenuItem}}},
      {Id::PickShell, "Pick Element", {{"MM_EL_PickShell", P::MenuItem}}},
      {Id::ActivatePart, "Activate selected Part", {{"MM_EL_Activate", P::MenuItem}}},
      {Id::HighlightSelection, "Highlight selected Elements", {{"MM_EL_Highlight", P::MenuItem}}},
      {Id::DeleteSelection, "Delete selected Elements", {{"MM_EL_Delete", P::MenuItem}}},
      {Id::SplitCombine, "Combine selected Elements", {{"MM_EL_SplitCombine", P::MenuItem}}},
      {Id::ArrangeSelection, "(Re)Arrange selected Elements", {{"MM_EL_Arrange", P::MenuItem}}},
      {Id::SortList, "Sort List...", {{"MM_EL_SortList", P::MenuItem}}},
      {Id::MoveUp, "Move Up", {{"MM_EL_MoveUp", P::MenuItem}}},
      {Id::MoveDown, "Move Down", {{"MM_EL_MoveDown", P::MenuItem}}},
      // Buttons of the element list
      {Id::ElementsShow, "Show", {{"EList_Function_Show", P::ListButton, 83}}},
      {Id::ElementsHide, "Hide", {{"EList_Function_Hide", P::ListButton, 84}}},
      {Id::ElementsShowOnly, "Show only", {{"EList_Function_ShowOnly", P::ListButton, 92}}},
      {Id::ElementsShowAll, "Show all", {{"EList_Function_ShowAll", P::ListButton, 93}}},
      {Id::ElementsHideAll, "Hide all", {{"EList_Function_HideAll", P::ListButton, 94}}},
      {Id::ElementsUndoShowHide, "Undo Show/Hide", {{"EList_Function_UndoShowHide", P::ListButton, 161}}},
      {Id::ElementsFindInList, "Find in List", {{"EList_Function_FindInList", P::ListButton, 109}}},
      {Id::ElementsShade, "Shade", {{"EList_Function_SM_Shade", P::ListButton, 67}}},
      {Id::ElementsShadeWithEdges, "Shade with Edges",
       {{"EList_Function_SM_ShadeWithEdges", P::ListButton, 8}}},
      {Id::ElementsWireFrame, "Wire Frame", {{"EList_Function_SM_WireFrame", P::ListButton, 10}}},
      {Id::ElementsResetShadeMode, "Reset Shade Mode", {{"EList_Function_SM_Reset", P::ListButton, 126}}},
      {Id::ElementsTransparencyOn, "Transparency on",
       {{"EList_Function_TransparencyOn", P::ListButton, 100}}},
      {Id::ElementsTransparencyOff, "Transparency off",
       {{"EList_Function_TransparencyOff", P::ListButton, 101}}},
      {Id::ElementsNewColor, "New Color", {{"EList_Function_NewColor", P::ListButton, 99}}},
      // Options
      {Id::PreHighlight, "Pre-Highlight", {{"MM_Options_PreHighlight", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Options.PreHighlight)},
      {Id::UseAnimation, "Use Animation", {{"MM_Options_UseAnimation", P::MenuItem, -1, Is3D}},
       K::Check, VX_CHECK(p.UiState.Options.UseAnimation)},
      {Id::HardwareAcceleration, "Hardware Acceleration",
       {{"MM_Options_HWAcceleration", P::MenuItem, -1, Is3D}}, K::Check,
       VX_CHECK(p.UiState.Options.HardwareAcceleration)},
      {Id::ChangeWireFrameAngle, "Change Wire Frame Angle...",
       {{"MM_Options_ChangeWireFrameAngle", P::MenuItem, -1, Is3D}}},
      {Id::Background, "Background...", {{"MM_Options_Background", P::MenuItem, -1, Is3D}}},
      {Id::Preferences, "Preferences...", {{"MM_Options_Preferences", P::MenuItem}}},
      // Help
      {Id::Help,
       "Help",
       {{"MM_Help_Help", P::MenuItem}, {"TBTop_Help", P::TopButton, 19}},
       K::Plain,
       nullptr,
       RunHelp,
       "F1"},
      {Id::CheckForUpdate, "Check for Update",
       {{"MM_Help_CheckForUpdate", P::MenuItem, -1, UpdateCheckShown}}},
      {Id::TipOfTheDay, "Tip of the Day", {{"MM_Help_TipOfTheDay", P::MenuItem}}},
      {Id::LicenseTerms, "License Terms", {{"MM_Help_LicenseTerms", P::MenuItem}}, K::Plain,
       nullptr, RunLicenseTerms},
      {Id::About, "About", {{"MM_Help_About", P::MenuItem}}},
  };
  return t;
}

#undef VX_CHECK

}  // namespace

const std::vector<TCommandDef>& CommandTable() {
  static const std::vector<TCommandDef> table = [] {
    std::vector<TCommandDef> t = BuildTable();
    for (size_t i = 0; i < t.size(); ++i) assert(static_cast<size_t>(t[i].Id) == i);
    assert(t.size() == kCommandCount);
    return t;
  }();
  return table;
}

const TCommandDef& CommandDef(TCommandId id) {
  assert(id < TCommandId::Count);
  return CommandTable()[static_cast<size_t>(id)];
}

const TControlDef* ControlOf(TCommandId id, TControlKind place) {
  for (const TControlDef& c : CommandDef(id).Controls)
    if (c.Place == place) return &c;
  return nullptr;
}

const std::vector<TMenuDef>& MainMenuLayout() {
  using I = TMenuItemDef;
  auto cmd = [](Id id) { return I{I::Command, id}; };
  auto sep = [](const char* name, TVisibleRule visible = nullptr) {
    I item{I::Separator};
    item.Name = name;
    item.Visible = visible;
    return item;
  };
  auto sub = [](const char* name, const char* caption, std::vector<Id> items = {},
                TVisibleRule visible = nullptr) {
    I item{I::Submenu};
    item.Name = name;
    item.Caption = caption;
    item.Items = std::move(items);
    item.Visible = visible;
    return item;
  };
  static const std::vector<TMenuDef> menus = {
      {"MM_3D2D", "&3D/2D", {cmd(Id::Mode3D), cmd(Id::Mode2D)}, ModeSwitch},
      {"MM_File",
       "&File",
       {cmd(Id::NewScene), cmd(Id::Load), sub("MM_File_MRU", "&Recent Files"),
        sep("MM_File_N1", NotViewer), cmd(Id::Save), cmd(Id::SaveAs), cmd(Id::PublishExeVxl),
        cmd(Id::Publish3DPDF), sep("MM_File_N2"), cmd(Id::Print), cmd(Id::CreatePicture),
        sep("MM_File_N3"), cmd(Id::Exit)}},
      {"MM_Disp",
       "&Display",
       {cmd(Id::RotateScreenCenter), cmd(Id::Perspective), sep("MM_Displ_N0", Is3D),
        cmd(Id::Shade), cmd(Id::ShadeWithEdges), cmd(Id::ShadeWithTriangles),
        cmd(Id::HiddenLine), cmd(Id::HiddenLineBW), cmd(Id::WireFrame), cmd(Id::Triangles),
        cmd(Id::Points), sep("MM_Displ_N1", Is3D),
        sub("MM_Disp_FastMove", "Fast Move",
            {Id::FastMoveOn, Id::FastMoveOff, Id::FastMoveAuto}, Is3D),
        sub("MM_Disp_Backfaces", "Back Faces",
            {Id::BackfacesSameColor, Id::BackfacesBackColor, Id::BackfacesNone}, Is3D),
        cmd(Id::ShowBadEdges), cmd(Id::ShowCS0), cmd(Id::ShowOrientation),
        cmd(Id::ShowAnnotations), cmd(Id::Transparency), cmd(Id::ShowExplode),
        cmd(Id::SmoothDisplay), cmd(Id::CalcSmoothing), cmd(Id::BlackWhiteLines)}},
      {"MM_View",
       "&View",
       {cmd(Id::Section), sep("MM_View_N3", Is3D), cmd(Id::FullScreen), cmd(Id::ZoomWindow),
        cmd(Id::ZoomOut), cmd(Id::FitToScreen), cmd(Id::PreviousView), cmd(Id::LoadView),
        cmd(Id::SaveView), sep("MM_View_N2"), cmd(Id::ViewFront), cmd(Id::ViewBack),
        cmd(Id::ViewLeft), cmd(Id::ViewRight), cmd(Id::ViewTop), cmd(Id::ViewBottom),
        cmd(Id::View3D), cmd(Id::AlignView), sep("MM_View_N4", Is3D),
        cmd(Id::RotateHorizontal180), cmd(Id::RotateVertical180), cmd(Id::RotateNormal180),
        cmd(Id::RotateNormal90)}},
      {"MM_Animation",
       "&Animation",
       {cmd(Id::RotateLeft), cmd(Id::RotateRight), cmd(Id::RotateUp), cmd(Id::RotateDown),
        sep("MM_Ani_N1", Is3D), cmd(Id::SlideShow),
        sub("MM_Ani_Animation", "Play Animation", {}, Is3D),
        sub("MM_Ani_FullscreenAnimation", "Play Animation in Full Screen", {}, Is3D)}},
      {"MM_Tools",
       "&Tools",
       {cmd(Id::ToolMove), cmd(Id::ToolRotate), cmd(Id::ToolScale), cmd(Id::ToolMirror),
        sep("MM_Tools_N1"), cmd(Id::ToolExplode), cmd(Id::ToolAnimation),
        cmd(Id::ToolCustomViewEditor), cmd(Id::ToolPropertyEditor), sep("MM_Tools_N2"),
        cmd(Id::ToolAnnotation), cmd(Id::ToolInformation), sep("MM_Tools_N3"),
        cmd(Id::ToolPainter), cmd(Id::ToolPlacement), cmd(Id::ToolRepair), cmd(Id::ToolRPLayout),
        cmd(Id::ToolAngleAnalysis), cmd(Id::ToolWallThickness)},
       Is3D},
      {"MM_ElementList",
       "&Element List",
       {cmd(Id::ExpandAll), cmd(Id::CollapseAll), cmd(Id::PickShell), cmd(Id::ActivatePart),
        cmd(Id::HighlightSelection), cmd(Id::DeleteSelection), cmd(Id::SplitCombine),
        cmd(Id::ArrangeSelection), cmd(Id::SortList), cmd(Id::MoveUp), cmd(Id::MoveDown)},
       ElementListMenu},
      {"MM_Options",
       "&Options",
       {cmd(Id::PreHighlight), cmd(Id::UseAnimation), cmd(Id::HardwareAcceleration),
        sep("MM_Options_N1", Is3D), cmd(Id::ChangeWireFrameAngle), cmd(Id::Background),
        cmd(Id::Preferences)}},
      {"MM_Help",
       "&Help",
       {cmd(Id::Help), cmd(Id::CheckForUpdate), cmd(Id::TipOfTheDay), cmd(Id::LicenseTerms),
        cmd(Id::About)}},
  };
  return menus;
}

const std::vector<TCommandId>& TopBarLayout() {
  static const std::vector<TCommandId> bar = {
      Id::Switch2D3D,        Id::NewScene,
      Id::Load,              Id::Save,
      Id::PublishButton,     Id::Publish3DPDFButton,
      Id::Print,             Id::CreatePicture,
      Id::BlackWhiteLines,   Id::ZoomWindow,
      Id::ZoomOut,           Id::FitToScreen,
      Id::PreviousView,      Id::BackfacesSameColor,
      Id::BackfacesBackColor, Id::BackfacesNone,
      Id::ShowAnnotationsButton, Id::ShowExplodeButton,
      Id::FullScreen,        Id::Section,
      Id::ToolAnnotation,    Id::ToolPlacement,
      Id::ToolAngleAnalysis, Id::ToolWallThickness,
      Id::ToolPainter,       Id::ToolExplode,
      Id::ToolInformation,   Id::ToolAnimation,
      Id::ToolPropertyEditor, Id::ToolCustomViewEditor,
      Id::ToolMove,          Id::ToolRotate,
      Id::ToolScale,         Id::ToolMirror,
      Id::Help,              Id::Exit,
  };
  return bar;
}

const std::vector<TCommandId>& SideBarLayout() {
  static const std::vector<TCommandId> bar = {
      Id::Shade,          Id::ShadeWithEdges,     Id::ShadeWithTriangles,  Id::HiddenLine,
      Id::WireFrame,      Id::ZoomWindow,         Id::ZoomOut,             Id::FitToScreen,
      Id::PreviousView,   Id::LoadView,           Id::SaveView,            Id::ViewFront,
      Id::ViewBack,       Id::ViewLeft,           Id::ViewRight,           Id::ViewTop,
      Id::ViewBottom,     Id::View3D,             Id::AlignView,           Id::RotateHorizontal180,
      Id::RotateVertical180, Id::RotateNormal180, Id::RotateNormal90,
  };
  return bar;
}

const std::vector<TCommandId>& ElementListButtonLayout() {
  static const std::vector<TCommandId> buttons = {
      Id::ElementsShow,          Id::ElementsHide,           Id::ElementsShowOnly,
      Id::ElementsShowAll,       Id::ElementsHideAll,        Id::ElementsUndoShowHide,
      Id::ElementsFindInList,    Id::ElementsShade,          Id::ElementsShadeWithEdges,
      Id::ElementsWireFrame,     Id::ElementsResetShadeMode, Id::ElementsTransparencyOn,
      Id::ElementsTransparencyOff, Id::ElementsNewColor,
  };
  return buttons;
}

}  // namespace vx

// The state of the main window's controls that the commands, the display and the tools act on:
// which view, display and tool items are ticked, which panels show, the choices on the tool
// panels, and which commands are enabled. It is the one truth about the controls: the window
// writes it when a control changes and shows it after every command; nothing below the window
// reads a widget. Code below the window that changes it tells the window through
// Ui().UiStateChanged(). Each field names the control it stands for.
#pragma once

#include "model/display_records.h"
#include "model/pick_records.h"
#include "model/state/commands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Display > Fast Move.
enum class TFastMoveMode : uint8_t { On, Off, Auto };

// The Display menu's checks and their buttons.
struct TDisplayChecks {
  uint8_t RenderMode = kModeShaded;  // the global display mode (TRenderMode)
  TFastMoveMode FastMove = TFastMoveMode::Auto;
  TBackFaceChoice BackFaces = TBackFaceChoice::Unchecked;
  bool BadEdges = false;      // MM_Displ_BadEdges
  bool CS0 = false;           // MM_Displ_CS0: the absolute coordinate system
  bool Orientation = false;   // MM_Displ_Orientation: the triad
  bool Annotations = false;   // MM_Displ_Annotations
  bool Transparency = false;  // MM_Displ_Transparency
  bool Explode = false;       // MM_Displ_Explode
  bool Smooth = false;        // MM_Displ_Smooth
  bool BlackWhite = false;    // MM_Displ_BlackWhite (2D)
};

// The two display toggles of the top bar, which are pressed apart from their menu items: the
// state shown, and the state remembered while a tool has them released.
struct TToggleButtons {
  bool AnnotationsDown = false, ExplodeDown = false;  // TBTop_ShowAnnotations, TBTop_ShowExplode
  bool AnnotationsMemory = false, ExplodeMemory = false;
};

// The 2D page's own choices.
struct TPanel2DState {
  int32_t BackgroundChoice = 1;  // Backgr_2D_1 black, _2 white, _3 custom
  bool SmallLines = false;       // D2D_SmallLines
};

// What the Element List menu's split/combine item does (its tag) and which caption it shows.
enum : int32_t { kSplitCombineNone = 0, kSplitCombineSplit = 1, kSplitCombineCombine = 2 };

// Pages of the right panel (RightPanelMode); 0, 1 and 9 name no page.
enum : int32_t {
  kRightPanelElementList = 2,     // ShellPanel with EList_FunctionPanel
  kRightPanelMeasure = 3,         // MeasurePanel (annotation tool)
  kRightPanelRepair = 4,          // RepairPanel
  kRightPanelDraftAngle = 5,      // AnglePanel
  kRightPanelLayout = 6,          // LayoutPanel (build-platform layout)
  kRightPanelPainter = 7,         // PainterPanel
  kRightPanelInformation = 8,     // InfoPanel
  kRightPanelPlacement = 10,      // PlacePanel
  kRightPanelWallThickness = 11,  // WallThicknessPanel
  kRightPanel2D = 12,             // Panel2D
};
// The element list and the 2D page take the width the user gave the right panel; tool pages
// take the narrow width.
constexpr bool WideRightPanelPage(int32_t page) {
  return page == kRightPanelElementList || page == kRightPanel2D;
}
constexpr int32_t kNarrowRightPanelWidth = 154;

// The tool items of the Tools menu and the slide show (Animation menu) as ticked.
struct TToolChecks {
  bool Painter = false, Annotation = false, Placement = false, Repair = false;
  bool RPLayout = false, AngleAnalysis = false, WallThickness = false, Information = false;
  bool Explode = false, SlideShow = false;
  bool PropertyEditor = false;  // ToolPropertyEditor_MI, ticked while its dialog is open
  bool CViewEditor = false;     // ToolcViewEditor_MI, ticked while its dialog is open
};

// The Animation menu's continuous rotation: which of MM_Ani_RotLeft, MM_Ani_RotRight,
// MM_Ani_RotUp, MM_Ani_RotDown is ticked (Timer_Rotate runs while one is).
enum class TAutoRotation : uint8_t { None, Left, Right, Up, Down };

// The Options menu's checks.
struct TOptionChecks {
  bool PreHighlight = false;          // MM_Options_PreHighlight
  bool UseAnimation = false;          // MM_Options_UseAnimation
  bool HardwareAcceleration = false;  // MM_Options_HWAcceleration
};

// ---- Tool panels ----------------------------------------------------------------------------

// The measuring panel (MeasurePanel): the mode buttons Dim_SB1, Dim_SB3 .. Dim_SB10 are one
// group; the value is the pressed button's number (MeasureMode).
enum class TMeasureMode : uint8_t {
  Auto = 1,
  Radius = 3,
  Thickness = 4,  // thickness or clearance (Option1)
  Vertex = 5,
  Point = 6,
  Edge = 7,
  Box = 8,
  Note = 9,
  Background = 10,  // background pictures and texts
};
// The second reference of an automatic angle measure: Dim_Filter_SB7 (by mouse) .. SB10.
enum class TSecondReference : uint8_t { ByMouse, PlaneXY, PlaneXZ, PlaneYZ };
// The pick filters of the Auto mode: Dim_Filter_SB1 .. SB4 (combinable) and the manual SB5, SB6.
enum : int {
  kFilterPlane = 0,    // Dim_Filter_SB1 "Plane"
  kFilterEdge = 1,     // Dim_Filter_SB2 "Edge"
  kFilterVertex = 2,   // Dim_Filter_SB3 "Vertex"
  kFilterRadius = 3,   // Dim_Filter_SB4 "Radius" (centre of a circular edge)
  kFilterPoint = 4,    // Dim_Filter_SB5 "Point"
  kFilterRadius3 = 5,  // Dim_Filter_SB6 "Radius" by three vertices
  kFilterCount = 6,
};
struct TMeasurePanelState {
  TMeasureMode MeasureMode = TMeasureMode::Auto;  // the mode button down
  bool Option1 = true;  // Dim_Option1 checked (else Dim_Option2): thickness, not clearance
  TSecondReference SecondReference = TSecondReference::ByMouse;  // Dim_Filter_SB7 .. SB10
  std::string SelPanel;                                          // Dim_SelPanel: the part's name
  bool Filters[kFilterCount] = {true, true, true, true, false, false};  // down
  bool ShowBounds = true;  // Dim_ShowBounds: distances and angles get face outlines
  // What the mode shows (Dim_ModeChange).
  std::string Hint = "Auto Measure";  // Dim_Hint
  bool OptionsShown = false;          // Dim_Option1 and Dim_Option2
  std::string Option1Caption, Option2Caption;
  bool FilterGroupShown = true;      // Dim_GB_Filter with Dim_Filter_AngelRef_Panel
  bool VertexFiltersEnabled = true;  // Dim_Filter_SB3 and Dim_Filter_SB4
  bool ShowBoundsShown = true;
  bool NoteMemoShown = false;           // Dim_NoteMemo
  bool BackgroundButtonsShown = false;  // Dim_AddPIC, Dim_AddText, Dim_ChangeText
  bool HotPickPanelShown = true;        // Dim_PanelHotPick
  bool ResultPanelShown = true;         // Dim_ResultPanel
  // The note memo's lines (Dim_NoteMemo); ShowNoteMemo fills it, the panel writes it back.
  std::vector<std::string> NoteMemo;
  // The memo holds text typed while no note was active: the next note placed takes it.
  bool NoteMemoTyped = false;
  // The hover readout: captions Dim_Text1..4, values Dim_Label1..4, results Dim_Result1..3.
  std::string ReadoutText[4], ReadoutLabel[4], Result[3];
};

// The explode panel (ExplodePanel): the mode buttons Explode_SB1 .. Explode_SB5 are one group.
enum class TExplodeMode : uint8_t {
  Move = 1,           // Explode_SB1 "Move Parts"
  Rotate = 2,         // Explode_SB2 "Rotate Parts"
  CopyPosition = 3,   // Explode_SB3 "Copy Position from another Parts"
  ResetPosition = 4,  // Explode_SB4 "Reset Position"
  DontMove = 5,       // Explode_SB5 "Don't Move/Rotate Parts"
};
// The explode panel's selection mode: the picked part (Explode_SelectionMode_RB1) or the
// elements selected in the element list (Explode_SelectionMode_RB2).
enum class TExplodeSelection : uint8_t { Mouse = 1, ElementList = 2 };
// The rotation axis of the explode panel: Explode_RotAxis_RB1 .. RB6 ("Ax", "Ay", "Az" the model's
// axes, "Sx", "Sy", "Sz" the screen's).
enum class TExplodeAxis : uint8_t { X = 1, Y = 2, Z = 3, ScreenX = 4, ScreenY = 5, ScreenZ = 6 };
struct TExplodePanelState {
  bool Visible = false;  // ExplodePanel shown
  TExplodeMode Mode = TExplodeMode::Move;
  TExplodeSelection SelectionMode = TExplodeSelection::Mouse;
  bool ElementListEnabled = true;        // Explode_SelectionMode_RB2 enabled
  std::string HintLabel;                 // Explode_HintLabel
  bool MoveDir[3] = {true, true, true};  // Explode_MoveDir_CB1 .. CB3 ("Allow move Direction")
  TExplodeAxis RotAxis = TExplodeAxis::Z;
  std::string Values[3] = {"   0.00", "   0.00", "   0.00"};  // Explode_Dx, _Dy, _Dz
};

// The drag-and-translate panel (DragNTransPanel): DragNTrans_SB1 .. SB3 are one group.
enum class TDragTranslateMode : uint8_t {
  Move = 1,      // DragNTrans_SB1 "Move Parts"
  Rotate = 2,    // DragNTrans_SB2 "Rotate Parts"
  DontMove = 3,  // DragNTrans_SB3 "Don't Move/Rotate Parts"
};
// The rotation axis of the drag-and-translate panel: DragNTrans_RotAxis_RB1 .. RB4.
enum class TDragAxis : uint8_t { X = 1, Y = 2, Z = 3, Screen = 4 };
struct TDragTranslatePanelState {
  bool Visible = false;  // DragNTransPanel shown
  TDragTranslateMode Mode = TDragTranslateMode::Move;
  bool MoveDir[3] = {true, true, true};  // DragNTrans_MoveDir_CB1 .. CB3
  TDragAxis RotAxis = TDragAxis::Z;
  std::string Offset[3];                                            // DragNTrans_Dx, _Dy, _Dz
  std::string Box[6] = {"---", "---", "---", "---", "---", "---"};  // _Xmin .. _Zmax
};

// The repair panel (RepairPanel) and the page its page control Rep_PageControl shows: the
// near-edge page (TabNear, the first), then TabDelete .. TabMove.
enum class TRepairPage : uint8_t { Other, Delete, Normal, New, Move };
struct TRepairPanelState {
  bool Visible = false;  // RepairPanel shown
  TRepairPage Page = TRepairPage::Other;
  std::string SelPanel;            // Repair_SelPanel: the active file's name
  std::string Tolerance = "0.02";  // Rep_NearEdges_Tol
  std::string NewLabel = "1";      // Rep_NewLabel2: the number of the next point of a new facet
  bool MovePoint2Enabled = false;  // REP_MovePoint2
  bool MoveConfirmShown = false;   // REP_MoveConfirm and REP_MoveLabel2
};

// The painter's page (PainterPanel): the positions of its two track bars and its choice of the
// part whose shells or surfaces the automatic colours go to.
struct TPainterPanelState {
  int32_t Transparency = 55;  // Color_Transp_TB, 5..75: the transparency of transparent shells
  int32_t Brightness = 65;    // Color_Shiness_TB, 1..100: the specular colour of all materials
  bool PickPart = true;       // ChangeColor_RBpicked ("Pick Part"), else "All Parts"
};

// The draft-angle panel.
// Items of its reference-plane combos: "XY-Plane", "XZ-Plane", "YZ-Plane", "Custom" (a picked
// plane), "Not Set".
enum : int32_t {
  kRefPlaneXY = 0,
  kRefPlaneXZ = 1,
  kRefPlaneYZ = 2,
  kRefPlanePicked = 3,
  kRefPlaneNotSet = 4,
};
// Its pages (Angle_PageControl) and the items of Angle_PartingPrefer.
enum : int32_t { kDraftPageParting = 0, kDraftPageDraft = 1, kDraftPageAngle = 2 };
enum : int32_t { kPreferTop = 0, kPreferNeutral = 1, kPreferBottom = 2 };
struct TDraftAnglePanelState {
  // Item of the reference-plane combos Angle_AngleRefPlane, Angle_DraftRefPlane and
  // Angle_PartingRefPlane (always kept equal).
  int32_t AngleRefPlane = kRefPlaneNotSet, DraftRefPlane = kRefPlaneNotSet,
          PartingRefPlane = kRefPlaneNotSet;
  std::string SelPanel;  // Angle_SelPanel: the part's name
  int32_t Page = kDraftPageParting;
  int32_t PartingPrefer = kPreferBottom;
  // The texts of Angle_PartingTolerance, Angle_DraftTolerance and Angle_AngleValue.
  std::string PartingTolerance = "0.2", DraftTolerance = "0.2", AngleValue = "3.00";
  bool SmallAngle = false;  // Angle_AngleRB2 ("Small Angle"), else Angle_AngleRB1
  std::string Labels[5];    // Angle_AngleLaV0 (bottom) .. Angle_AngleLaV4 (top)
};

// The wall-thickness panel.
struct TWallPanelState {
  bool DisplayPageShown = false;  // Wall_PageControl shows Wall_TabDisplay
  bool PickedShown = false;       // Wall_PickedTh visible
  std::string SelPanel;           // Wall_SelPanel: the active file's name
  std::string PickedText;         // what Wall_PickedTh shows
  // The typed values (texts as the fields show them) and the choices of the page; the tool puts
  // its defaults into them each time it opens.
  std::string MinColor = "0.00", MaxColor = "5.00";  // Wall_MinColor, Wall_MaxColor
  std::string Angle = "25.0";                        // Wall_Angle
  std::string EdgeLength = " 5.0";                   // Wall_EdgeLength
  std::string MinDist = "0.50";                      // Wall_MinDist
  int32_t Iterations = 5;                            // Wall_SEIterations, 0..20
  bool Separate = true;                              // Wall_Separate ("Shells separate")
  bool TwoColors = false;                            // Wall_2Col, else Wall_3Col ("Spectrum")
  std::string Labels[5];                             // Wall_LaV0 (minimum) .. Wall_LaV4
};

// The build-platform layout panel.
struct TLayoutPanelState {
  bool AlignEnabled = false;           // RP_DoAlign enabled
  std::string SelPanel;                // RP_SelPanel: the active file's name
  std::vector<std::string> Platforms;  // RP_SystemCBox: the names of the stored platforms
  int32_t PlatformItem = 0;            // RP_SystemCBox's item (platform number - 1)
  std::string SystemLabel;             // RP_SystemLabel1: the active platform's sizes
  std::string SnapZmin = "10.50";      // RP_SnapZmin: the height the parts are put at
  int32_t AlignTo = 5;                 // RP_AlignTo: 0 X+, 1 X-, 2 Y+, 3 Y-, 4 Z+, 5 Z-
};

// Panels of the placement and information tools.
struct TPlacementPanelState {
  std::string SelPanel;                 // Place_SelPanel: the active file's name
  int32_t Ref1Kind = 0;                 // Place_CBox1 item (kind - 1)
  int32_t Ref2Kind = 0;                 // Place_CBox2 item (kind - 1)
  bool Ref1Ok = false, Ref2Ok = false;  // Place_IM_Ref1OK, Place_IM_Ref2OK show the check mark
  bool Pick1Enabled = true, Pick2Enabled = true;  // Place_PickButton1, Place_PickButton2
  bool Opposite = false;                          // Place_Align_SB2 down (else SB1)
  bool AlignEnabled = false, TranslateEnabled = false;
  bool TranslateAxes[3] = {true, true, true};  // Place_Translate_CBX .. CBZ
  bool TranslateAll = true;                    // Place_Translate_CBAll
};
struct TInformationPanelState {
  std::string SelPanel;   // Info_SelPanel: the chosen file's name
  std::string FileInfo;   // Info_FileInfo_La1: the file count, the shell count or the shell
  std::string Volume;     // Info_FileInfo_La2
  std::string Surface;    // Info_FileInfo_La3
  std::string BadEdges;   // Info_FileInfo_La4
  std::string Facets;     // Info_FileInfo_La5
  std::string Size[3];    // Info_Size_La1 .. La3: x, y and z extents
  std::string AllShells;  // Info_LA_AllShells
  bool ShellButtonsEnabled = false;  // Info_PrevShell, Info_NextShell
};

// The items of the centre combo boxes of the rotate, scale and mirror panels.
enum : int32_t { kAroundCentre = 0, kAroundOrigin = 1, kAroundMinimum = 2, kAroundMaximum = 3 };
// The items of ScaleScaleCBox.
enum : int32_t { kScaleInchToMm = 0, kScaleMmToInch = 1, kScaleCustom = 2 };

// The move, rotate, scale and mirror panels.
struct TTransformPanelState {
  bool MoveVisible = false;    // MovePanel shown
  bool RotateVisible = false;  // RotPanel shown
  bool ScaleVisible = false;   // ScalePanel shown
  bool MirrorVisible = false;  // MirrorPanel shown
  bool AnyVisible() const { return MoveVisible || RotateVisible || ScaleVisible || MirrorVisible; }
  std::string Move[3] = {"0", "0", "0"};   // Move_x_Edit, Move_y_Edit, Move_z_Edit
  bool MoveCreateCopy = false;             // Move_CreateCopy
  int32_t RotCentre = kAroundCentre;       // RotAroundCbox
  int32_t RotAxis = 0;                     // RotAxisCbox: 0 x, 1 y, 2 z
  std::string RotAngle = "90";             // RotAngle_Edit
  bool RotCreateCopy = false;              // Rot_CreateCopy
  int32_t ScaleCentre = kAroundCentre;     // ScaleAroundCbox
  int32_t ScaleMode = kScaleInchToMm;      // ScaleScaleCBox
  std::string Scale[3] = {"0", "0", "0"};  // Scale_x_Edit, Scale_y_Edit, Scale_z_Edit
  bool ScaleFieldsEnabled = false;
  bool ScaleUniform = true;              // Scale_CBUniform
  int32_t MirrorPlane = 0;               // MirrorPlaneCBox: 0 XY, 1 XZ, 2 YZ
  int32_t MirrorCentre = kAroundCentre;  // MirrorAroundCbox
  bool MirrorCreateCopy = false;         // Mirror_CreateCopy
};

// The eight undo buttons of the transform, drag, layout, placement and explode panels; only the
// button of the operation in the undo record is ever enabled.
struct TUndoButtons {
  bool Move = false;           // MoveBitBtnUndo
  bool Rotate = false;         // RotBitBtnUndo
  bool Scale = false;          // ScaleBitBtnUndo
  bool Mirror = false;         // MirrorBitBtnUndo
  bool DragTranslate = false;  // DragNTransBitBtnUndo
  bool Layout = false;         // RP_Undo
  bool Placement = false;      // Place_Undo
  bool Explode = false;        // ExplodeBitBtnUndo
};

// The section panel (SectionPanel); the kept side is g.Display.SectionSideMode.
constexpr int32_t kSectionTrackMax = 1000;  // SecTrackBar runs 0 .. kSectionTrackMax
struct TSectionPanelState {
  int32_t PlaneIndex = 0;          // SecComboBoxPlanes: 0 "XY Plane", 1 "XZ Plane", 2 "YZ Plane"
  int32_t TrackPosition = 500;     // SecTrackBar
  int32_t TrackLastPosition = -1;  // the position last taken; -1 takes the next change
  bool TrackMouseDown = false;     // the mouse holds SecTrackBar
  std::string PosLabel = "z:";     // SecPosValue
  std::string Value;               // SecValue
  bool Line = true;                // SecLine "Section Line"
  bool LineEnabled = true;
  bool Fill = true;  // SecCloseSection "Fill Section"
};

// The custom views box (cViews_Gb): the views combo cViews_CBcViews and the Previous View
// button. With no views the combo holds only "No Views available"; otherwise item 0 is "...",
// item i + 1 view i, and while the list is dropped down the animations follow the views
// (item view count + 1 + a is animation a).
struct TCustomViewsBoxState {
  bool NoViews = true;           // "No Views available"
  bool ListsAnimations = false;  // the animations follow the views (filled on drop-down)
  int32_t ItemIndex = 0;         // 0: "..." (the display is no stored view)
  bool PrevViewEnabled = false;  // cViews_PrevView
  int32_t Tag = 0;  // 1 while a slide show over a 2D scene has shown the 2D master view
};

struct TUiState {
  TViewChecks ViewChecks;  // 2D or 3D, perspective, rotation centre, view recall
  TDisplayChecks Display;
  TToolChecks Tools;
  TAutoRotation AutoRotation = TAutoRotation::None;
  TOptionChecks Options;
  TMeasurePanelState Measure;
  TExplodePanelState Explode;
  TDragTranslatePanelState DragTranslate;
  TRepairPanelState Repair;
  TPainterPanelState Painter;
  TDraftAnglePanelState DraftAngle;
  TWallPanelState Wall;
  TLayoutPanelState Layout;
  TPlacementPanelState Placement;
  TInformationPanelState Information;
  TTransformPanelState Transform;
  TUndoButtons Undo;
  TSectionPanelState Section;
  TToggleButtons ToggleButtons;
  TPanel2DState Panel2D;
  bool LightNormal = false;  // the status panel's light preset "Normal" (Light_RB5) is chosen
  int LightPreset = 7;       // the checked preset Light_RB1 .. Light_RB6, 7 the hidden Light_RB7
  TCustomViewsBoxState CustomViewsBox;
  int32_t RightPanelMode = kRightPanelElementList;
  // The right panel's width (RightPanel, in logical pixels) and the width it had when the
  // element list or the 2D page was last left; the splitter and RightPanelChangeSize_SB let the
  // user change it only on those two pages, where the custom views (cViews_Gb) are shown too.
  int32_t RightPanelWidth = kNarrowRightPanelWidth;
  int32_t ElementListPanelWidth = kNarrowRightPanelWidth;
  bool RightPanelResizable = true;
  bool CustomViewsShown = true;
  bool ElementListMenuEnabled = true;  // MM_ElementList
  bool Fit2DOnSwitch = true;           // fit the drawing on the next switch to 2D
  int32_t SplitCombineTag = kSplitCombineNone;
  int32_t SplitCombineCaption = kSplitCombineCombine;  // kSplitCombineSplit or ...Combine
  // The logical enabled state of every command, as the command-state rules leave it.
  TCommandSet Enabled = TCommandSet::All();
  // Hidden for a view-only document: the measuring and analysis tools; the element list when
  // the viewer has no data.
  bool AnalysisToolsHidden = false;
  bool ElementListHidden = false;
  bool ModeSwitchHidden = false;       // a published document of one kind only: no 3D/2D switch
  bool SectionShown = false;           // the section view is on (View > Section ticked)
  bool RepairToolActive = false;       // the repair tool is open (its menu item ticked)
  bool RPLayoutToolActive = false;     // the build-platform layout tool is open
  std::string D2D_InfoText;            // hint line of the 2D panel
  std::string ViewsComboText = "...";  // what cViews_CBcViews shows ("...": no stored view)
  // The control that is to take the keyboard focus (its object name), handed to it and cleared
  // when the window next shows the record; empty: none.
  std::string FocusRequest;
};

// The code of the active tool (kTool... of the render state, kToolMode2D for the 2D mode): the
// ticked items override earlier ones in the order build-platform layout, painter, annotation,
// information, placement, repair, draft angle, wall thickness, explode, slide show, 2D.
int CurrentToolMode(const TUiState& s);
// The same order without the 2D mode: the tool the frame is drawn for.
int ActiveToolCode(const TToolChecks& t);

// A part drag of the drag-and-translate or the explode panel may start: the panel is shown and
// its "Don't Move/Rotate Parts" button is not down.
bool DragTranslatePanelTakesDrags(const TUiState& s);
bool ExplodePanelTakesDrags(const TUiState& s);
// The shells are drawn under their own transformations: the explosion display is ticked and
// enabled, or the explode panel is shown.
bool ShellTransformsShown(const TUiState& s);

}  // namespace vx

// The state of the main window's controls that the commands, the display and the tools act on:
// which view, display and tool items are ticked, which panels show, the choices on the tool
// panels, and which commands are enabled. It is the one truth about the controls: the window
// writes it when a control changes and shows it after every command; nothing below the window
// reads a widget. Code below the window that changes it tells the window through
// Ui().UiStateChanged().
#pragma once

#include "model/display_records.h"
#include "model/pick_records.h"
#include "model/state/commands.h"

#include <cstdint>
#include <string>

namespace vx {

// Display > Fast Move.
enum class TFastMoveMode : uint8_t { On, Off, Auto };
// Display > Back Faces (and the three back-face buttons) with the render state's back-face codes;
// Unchecked: none of the three is ticked (the render state keeps its value).
enum class TBackFaceChoice : uint8_t { Unchecked = 0, SameColor = 1, BackColor = 2, None = 3 };

// The Display menu's checks and their buttons.
struct TDisplayChecks {
  uint8_t RenderMode = 1;  // the global display mode (render-mode codes of the render state)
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

// Pages of the right panel (RightPanelMode).
enum : int32_t { kRightPanelElementList = 2, kRightPanelRepair = 4, kRightPanel2D = 12 };

// The tool items of the Tools menu and the slide show (Animation menu) as ticked.
struct TToolChecks {
  bool Painter = false, Annotation = false, Placement = false, Repair = false;
  bool RPLayout = false, AngleAnalysis = false, WallThickness = false, Information = false;
  bool Explode = false, SlideShow = false;
};

// The Options menu's checks.
struct TOptionChecks {
  bool PreHighlight = false;          // MM_Options_PreHighlight
  bool UseAnimation = false;          // MM_Options_UseAnimation
  bool HardwareAcceleration = false;  // MM_Options_HWAcceleration
};

struct TUiState {
  TViewChecks ViewChecks;  // 2D or 3D, perspective, rotation centre, view recall
  TDisplayChecks Display;
  TToolChecks Tools;
  TOptionChecks Options;
  TToolPanelState ToolPanels;
  TPickPanelState PickPanel;
  TToggleButtons ToggleButtons;
  TPanel2DState Panel2D;
  int32_t RightPanelMode = kRightPanelElementList;
  bool Fit2DOnSwitch = true;  // fit the drawing on the next switch to 2D
  int32_t SplitCombineTag = kSplitCombineNone;
  int32_t SplitCombineCaption = kSplitCombineCombine;  // kSplitCombineSplit or ...Combine
  // The logical enabled state of every command, as the command-state rules leave it.
  TCommandSet Enabled = TCommandSet::All();
  // Hidden for a view-only document: the measuring and analysis tools; the element list when
  // the viewer has no data.
  bool AnalysisToolsHidden = false;
  bool ElementListHidden = false;
  bool ModeSwitchHidden = false;    // a published document of one kind only: no 3D/2D switch
  bool SectionShown = false;        // the section view is on (View > Section ticked)
  bool RepairToolActive = false;    // the repair tool is open (its menu item ticked)
  bool RPLayoutToolActive = false;  // the build-platform layout tool is open
  std::string D2D_InfoText;         // hint line of the 2D panel
};

// The code of the active tool (kTool... of the render state, kToolMode2D for the 2D mode): the
// ticked items override earlier ones in the order build-platform layout, painter, annotation,
// information, placement, repair, draft angle, wall thickness, explode, slide show, 2D.
enum : int { kToolMode2D = 200 };
int CurrentToolMode(const TUiState& s);
// The same order without the 2D mode: the tool the frame is drawn for.
int ActiveToolCode(const TToolChecks& t);

}  // namespace vx

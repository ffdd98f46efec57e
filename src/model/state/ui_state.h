// The state of the main window's controls that the commands, the display and the tools act on:
// which view, display and tool items are ticked, which panels show, the choices on the tool
// panels, and which commands are enabled. It is the one truth about the controls: the window
// writes it when a control changes and shows it after every command; nothing below the window
// reads a widget. Code below the window that changes it tells the window through
// Ui().UiStateChanged().
#pragma once

#include "model/display_records.h"
#include "model/pick_records.h"

#include <cstdint>
#include <string>

namespace vx {

// Display > Fast Move.
enum class TFastMoveMode : uint8_t { On, Off, Auto };
// Display > Back Faces (and the three back-face buttons); the render state's back-face codes.
enum class TBackFaceChoice : uint8_t { SameColor = 1, BackColor = 2, None = 3 };

// The Display menu's checks and their buttons.
struct TDisplayChecks {
  uint8_t RenderMode = 1;  // the global display mode (render-mode codes of the render state)
  TFastMoveMode FastMove = TFastMoveMode::Auto;
  TBackFaceChoice BackFaces = TBackFaceChoice::BackColor;
  bool BadEdges = false;     // MM_Displ_BadEdges
  bool CS0 = false;          // MM_Displ_CS0: the absolute coordinate system
  bool Orientation = true;   // MM_Displ_Orientation: the triad
  bool Annotations = true;   // MM_Displ_Annotations
  bool Transparency = true;  // MM_Displ_Transparency
  bool Explode = false;      // MM_Displ_Explode
  bool Smooth = true;        // MM_Displ_Smooth
  bool BlackWhite = false;   // MM_Displ_BlackWhite (2D)
};

// The tool items of the Tools menu and the slide show (Animation menu) as ticked.
struct TToolChecks {
  bool Painter = false, Annotation = false, Placement = false, Repair = false;
  bool RPLayout = false, AngleAnalysis = false, WallThickness = false, Information = false;
  bool Explode = false, SlideShow = false;
};

// The Options menu's checks.
struct TOptionChecks {
  bool PreHighlight = false;         // MM_Options_PreHighlight
  bool UseAnimation = true;          // MM_Options_UseAnimation
  bool HardwareAcceleration = true;  // MM_Options_HWAcceleration
};

struct TUiState {
  TViewChecks ViewChecks;  // 2D or 3D, perspective, rotation centre, view recall
  TDisplayChecks Display;
  TToolChecks Tools;
  TOptionChecks Options;
  TToolPanelState ToolPanels;
  TPickPanelState PickPanel;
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

// The commands of the main window: menu items, tool buttons and element-list buttons, one id
// each. A menu item and the tool buttons that do the same share a command; where a button keeps
// a state of its own (enabled or pressed differently from its menu item), it is a command of
// its own with the same effect.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace vx {

enum class TCommandId : uint16_t {
  // 3D/2D
  Mode3D,
  Mode2D,
  Switch2D3D,
  // File
  NewScene,
  Load,
  Save,
  SaveAs,
  PublishExeVxl,  // the File menu item
  PublishButton,  // the Publish button of the top bar
  PublishExe,     // "Publish as *.exe" of the Publish button's menu
  PublishVxl,     // "Publish as *.vxl"
  Publish3DPDF,   // the File menu item and its button
  Print,
  CreatePicture,
  Exit,
  // Display
  RotateScreenCenter,
  Perspective,
  Shade,
  ShadeWithEdges,
  ShadeWithTriangles,
  HiddenLine,
  HiddenLineBW,
  WireFrame,
  Triangles,
  Points,
  FastMoveOn,
  FastMoveOff,
  FastMoveAuto,
  BackfacesSameColor,
  BackfacesBackColor,
  BackfacesNone,
  ShowBadEdges,
  ShowCS0,
  ShowOrientation,
  ShowAnnotations,        // the Display menu item
  ShowAnnotationsButton,  // the top bar's toggle, which remembers its own state
  Transparency,
  ShowExplode,
  ShowExplodeButton,
  SmoothDisplay,
  CalcSmoothing,
  BlackWhiteLines,
  // View
  Section,
  FullScreen,
  ZoomWindow,
  ZoomOut,
  FitToScreen,
  PreviousView,
  LoadView,
  SaveView,
  ViewFront,
  ViewBack,
  ViewLeft,
  ViewRight,
  ViewTop,
  ViewBottom,
  View3D,
  AlignView,
  RotateHorizontal180,
  RotateVertical180,
  RotateNormal180,
  RotateNormal90,
  // Animation
  RotateLeft,
  RotateRight,
  RotateUp,
  RotateDown,
  SlideShow,
  // Tools
  ToolMove,
  ToolRotate,
  ToolScale,
  ToolMirror,
  ToolExplode,
  ToolAnimation,
  ToolCustomViewEditor,
  ToolPropertyEditor,
  ToolAnnotation,
  ToolInformation,
  ToolPainter,
  ToolPlacement,
  ToolRepair,
  ToolRPLayout,
  ToolAngleAnalysis,
  ToolWallThickness,
  // Element List menu
  ExpandAll,
  CollapseAll,
  PickShell,
  ActivatePart,
  HighlightSelection,
  DeleteSelection,
  SplitCombine,
  ArrangeSelection,
  SortList,
  MoveUp,
  MoveDown,
  // Buttons of the element list
  ElementsShow,
  ElementsHide,
  ElementsShowOnly,
  ElementsShowAll,
  ElementsHideAll,
  ElementsUndoShowHide,
  ElementsFindInList,
  ElementsShade,
  ElementsShadeWithEdges,
  ElementsWireFrame,
  ElementsResetShadeMode,
  ElementsTransparencyOn,
  ElementsTransparencyOff,
  ElementsNewColor,
  // Options
  PreHighlight,
  UseAnimation,
  HardwareAcceleration,
  ChangeWireFrameAngle,
  Background,
  Preferences,
  // Help
  Help,
  CheckForUpdate,
  TipOfTheDay,
  LicenseTerms,
  About,

  Count
};

inline constexpr size_t kCommandCount = static_cast<size_t>(TCommandId::Count);

// A set of commands, by id.
class TCommandSet {
 public:
  static TCommandSet All() {
    TCommandSet s;
    s.bits_.set();
    return s;
  }
  bool operator[](TCommandId id) const { return bits_[static_cast<size_t>(id)]; }
  void Set(TCommandId id, bool on) { bits_[static_cast<size_t>(id)] = on; }
  bool operator==(const TCommandSet&) const = default;

 private:
  std::bitset<kCommandCount> bits_;
};

}  // namespace vx

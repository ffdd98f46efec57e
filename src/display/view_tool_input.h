// What each tool does with the view's mouse: one row per tool mode (the codes of
// CurrentToolMode), looked up by the view's input switchboard (display/view_input.h). The
// switchboard runs the steps every press, move and release share (the zoom window, the rubber
// bands, the view's drags, the context menu, the section's indicate pick, the part drags of the
// drag panels) and calls the active tool's handlers at their fixed places in between:
//
//   press:   ElementPicked  the element pick that the tool's panel armed hit an element
//            Press          the tool's pick on the model (before the section's indicate pick)
//            PartPress      the tool's hold on parts or on the 2D drawing (after it)
//   move:    Hover          no button held: the tool's hover readout
//   release: Release        first of all (the annotation tool completes its dimension)
//            KeepsRightClick  a right click without a move is the tool's, not the context menu's
//
// Adding a tool: its code (model/display_records.h), its row in kToolInputs
// (display/view_tool_input.cpp) with the handlers it needs (every one may be null), and, for
// what only the window can do, a hook of TViewInputHooks. A tool without a row gets the
// view's shared behaviour only.
#pragma once

#include "display/view_input.h"

namespace vx {

// A press as a tool sees it.
struct TToolPress {
  TViewInputHooks& Hooks;
  TViewButton Button;
  TShiftState Shift;
  int X, Y;
  bool ElementPicked = false;  // the element pick mode took this press
  // What the tool's steps leave for the shared ones after them: the press taken (the drag that
  // follows leaves the view alone), the cursor update skipped, the element picked for the drag
  // panels.
  bool SkipCursor = false;
  int PickedFile = 0, PickedShell = 0;

  bool Left() const { return Button == TViewButton::Left; }
  // The tool takes the press; with keep_cursor the cursor update at its end is skipped.
  void Take(bool keep_cursor);
};

// A release as a tool sees it.
struct TToolRelease {
  TViewInputHooks& Hooks;
  TViewButton Button;
  int X, Y;
  bool Moved;  // the mouse went more than 5 pixels from the press
};

struct TToolInput {
  int Tool;
  void (*ElementPicked)(TToolPress& p, int shell) = nullptr;
  void (*Press)(TToolPress& p) = nullptr;
  void (*PartPress)(TToolPress& p) = nullptr;
  // True when what it shows changed (the view is repainted).
  bool (*Hover)(TViewInputHooks& h, int x, int y) = nullptr;
  void (*Release)(TToolRelease& r) = nullptr;
  bool KeepsRightClick = false;
};

// The row of a tool mode; a tool without a row gets one without handlers.
const TToolInput& ToolInputOf(int tool);

// The colour the explode tool highlights its dragged part in.
void SetExplodeColour(float r, float g, float b);

}  // namespace vx

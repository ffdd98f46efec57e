// The view's input switchboard: the press and what it set up, the rubber band, the 2D move,
// the wheel and 3D-mouse state, the cursor last set.
#pragma once

#include <cstdint>

namespace vx {

// The zoom window of View > Zoom Window: off, armed by the command (the next left press starts
// the rectangle), the rectangle being drawn. The zoom-window check and buttons show whether it
// is off.
enum class TZoomInMode : uint8_t { Off, Armed, Drawing };

// The selection kind of the repair and painter picks.
enum : uint8_t {
  kRepairPickFacet = 1,
  kRepairPickPlane = 2,
  kRepairPickSurface = 3,
  kRepairPickConnectedSurface = 4,
  kRepairPickWindow = 5,
  kRepairPickConnectedFacets = 6,
};

struct TInputState {
  // The press of the view's mouse handlers (panel pixels) and what it set up; the window
  // selection is Pick.Modes.RubberBandActive, the drag flags Pick.Nav's.
  int32_t InputMouseDownX = 0, InputMouseDownY = 0;
  bool MouseMovedSinceDown = false;  // left the 5-pixel square around the press
  bool ViewClick = false;            // the press was not taken by a tool
  bool PressPickedElement = false;   // the press chose a part for a tool panel's pick button
  bool HandleDragging = false;       // a part is dragged on the drag or explode panel
  TZoomInMode ZoomInMode = TZoomInMode::Off;
  int32_t AnnotationUnderMouse = -1;
  int32_t AnnotationDragPart = 0;
  int32_t RubberBandStartX = 0, RubberBandStartY = 0, RubberBandEndX = 0, RubberBandEndY = 0;
  bool Move2DStarted = false;
  int32_t Move2DStart[2] = {0, 0}, Move2DEnd[2] = {0, 0};
  uint8_t RepairPickKind = kRepairPickFacet;
  int32_t InputCursorId = 0;  // cursor id last set
  int32_t WheelDelta = 0;     // wheel units still to apply (parts of a notch)
  bool WheelViewStored = false;
  float MotionScale = 1;        // scale of the running 3D-mouse event
  uint32_t LastSensorTick = 0;  // 0 at rest
  int32_t PopupPage = 0;
  float InputDragAngle = 0;  // angle of the running part rotation drag
};

}  // namespace vx

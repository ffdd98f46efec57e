// Records of picking and view navigation that the whole program reads: the two pick slots, the
// one-shot interaction modes and the drag state of the mouse navigation. The display subsystem
// (src/display/pick*.h, trackball.h) owns their behaviour; the records live here so the program
// state can hold them and a reset of the program state clears them with the scene.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

struct TFacet;
struct TVertex;

// Values of TPickSlot::PickKind.
enum : int32_t {
  kPickKindNone = 0,
  kPickKindPlane = 1,
  kPickKindPoint = 2,
  kPickKindEdge = 8,
  kPickKindCircle = 16,
  kPickKindElementBox = 32,
};

// What the PickItem of a pick slot or of the hover pick points at.
enum : uint8_t { kPickItemNone = 0, kPickItemFacet = 1, kPickItemVertex = 2 };

// What a tool has picked from the 3D view. Facets and Vertices hold pointers into the scene:
// every operation that frees or replaces nodes clears the slots (Services().ClearPickSlots).
struct TPickSlot {
  bool Used = false;
  std::vector<TFacet*> Facets;  // the picked facets of a region, in pick order
  std::vector<TVertex*> Vertices;
  int32_t File = -1;   // -1 none
  int32_t Shell = -1;  // -1 none, 0 the whole file
  TVector3 RefPoint;
  bool RefPointSet = false;
  TVector3 CirclePoints[3];
  bool CirclePointSet[3] = {false, false, false};
  bool RefPlaneXY = false, RefPlaneXZ = false, RefPlaneYZ = false;
  bool CircleValid = false;
  TVector3 CircleCentre;
  TVector3 CircleAxisU;  // unit vector from the third point towards the centre
  TVector3 CircleAxisV;
  float CircleRadius = 0;
  int32_t PickKind = kPickKindNone;
  TVector3 PickPoint;
  TVector3 PickDirection;
  void* PickItem = nullptr;  // the picked vertex or facet
  uint8_t ItemKind = 0;      // what PickItem is (kPickItem...)
  // The reference point and direction the placement tool shows for this slot.
  TVector3 DisplayPoint;
  TVector3 DisplayDirection;
};

// Values of THoverPick::PickKind: what lies under the mouse of the measuring tool.
enum : int32_t {
  kHoverNone = 0,
  kHoverPlane = 1,      // a planar region of facets
  kHoverPoint = 2,      // a surface point or a vertex
  kHoverThickness = 4,  // a surface point with its ray to the opposite wall
  kHoverEdge = 8,
  kHoverCircle = 16,
  kHoverElementBox = 32,  // a whole element (File, Shell; Shell 0 the whole file)
  kHoverLabel = 64,       // an annotation's label: File holds the annotation's index
  kHoverEndPoint = 65,    // an annotation's end point: File the index, Shell the end (1 or 2)
};

// The entity under the mouse of the measuring tool (display/hover_pick.h). Facets point into
// the scene like a pick slot's, and are dropped with it.
struct THoverPick {
  int32_t PickKind = kHoverNone;
  std::vector<TFacet*> Facets;  // the planar region of kind 1
  bool CircleValid = false;
  TVector3 CircleCentre, CircleAxisU, CircleAxisV;
  float CircleRadius = 0;
  int32_t File = 0, Shell = 0;
  TVector3 PickPoint;
  TVector3 PickDirection;
  void* PickItem = nullptr;  // the vertex or facet
  uint8_t ItemKind = 0;      // what PickItem is (kPickItem...)
};

// What an element pick of the information tool takes (TPickState::PickSelectKind).
constexpr uint8_t kPickSelectPart = 1;   // the whole part (file)
constexpr uint8_t kPickSelectShell = 2;  // the picked shell

// The one-shot interaction modes: the next click picks instead of turning the view.
struct TInteractionModes {
  bool PickModeSelect = false;
  bool PickModeWallPoint = false;
  bool PickModeWindow = false;
  bool PickModeRepairNew = false;
  bool PickModeRepairMove = false;
  bool PickModeAnglePlane = false;
  bool PickModeSection = false;
  bool PickModeRPAlign = false;
  bool PickModePlacement = false;
  bool PickModePaintPart = false;
  bool PickModePaintSurface = false;
  bool Text2DMode = false;
  bool Move2DMode = false;
  bool RubberBandActive = false;
};

// Mouse navigation state of the 3D view.
struct TNavigationState {
  int32_t TrackballWidth = 1, TrackballHeight = 1;  // client size of the view
  float PendingRotationAngle = 0;                   // degrees, not yet applied
  TVector3 PendingRotationAxis{0, 0, 1};
  int32_t DragLastX = 0, DragLastY = 0;
  float ZoomDragY = 0;
  bool MouseDragging = false, PanDragging = false, ZoomDragging = false;
  int32_t MouseDownX = 0, MouseDownY = 0;  // pan anchor
  // Whether the press has moved beyond 5 pixels is g.Input.MouseMovedSinceDown.
};

// The facet index of the ray pick (display/pick_index.h); opaque here.
struct TPickIndexCache;

}  // namespace vx

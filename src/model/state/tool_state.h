// Work state of the analysis and editing tools that outlives one command: what a tool computed,
// what its page has to undo when it is left, the section's computing state, the one undo record
// of the shell transforms and the state of the running part drag, explode step and placement.
#pragma once

#include "model/annotations.h"
#include "model/display_records.h"
#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// A shell by its numbers: file 1..FileCount, shell 1..ShellCount.
struct TShellRef {
  int32_t File = 0, Shell = 0;
  bool operator==(const TShellRef&) const = default;
};

// What the transform undo record holds.
enum class TUndoKind : uint8_t {
  None = 0,
  Move = 1,               // Vector: the negated move
  Rotate = 2,             // Vector: the axis; Centre: the negated centre; Angle: degrees
  Mirror = 3,             // Centre: the mirror point; MirrorPlane
  Scale = 4,              // Vector: the reciprocal factors; Centre: the scale centre
  Copies = 5,             // Selection: the copies made; CopyNames: the tree paths copied
  ExplodeMultiplied = 6,  // Matrix: what was multiplied onto the shells' transformations
  ExplodeReplaced = 7,    // the shells' transformations before are their Saved ones
  Moves = 8,              // Moves: the negated move of each shell of Selection
};

// The single-level undo of every move, rotate, mirror, scale, copy and explode step. The shells
// are kept by number together with the scene's structure stamp: a record whose shells were
// renumbered since (a shell or file deleted, split, merged or loaded) is dropped instead of
// being applied to other shells.
struct TTransformUndo {
  TUndoKind Kind = TUndoKind::None;
  TVector3 Vector;
  TVector3 Centre;
  uint8_t MirrorPlane = 0;  // 0 XY, 1 XZ, 2 YZ
  float Angle = 0;
  std::vector<TShellRef> Selection;
  std::vector<TVector3> Moves;         // kind 8: one per entry of Selection
  std::vector<std::string> CopyNames;  // kind 5: tree paths of copied files and assemblies
  std::vector<TShellRef> CopyShells;   // kind 5: the shells that shell copies made
  std::vector<int32_t> CopyFiles;      // kind 5: the files that whole-file copies made
  TMatrix4 Matrix;
  uint64_t SceneStamp = 0;  // g.Scene.StructureStamp when Selection was recorded
  // The annotations before the operation (textures not kept), put back by the undo: a transform
  // may drop annotations that no longer measure anything.
  bool AnnotationsKept = false;
  std::vector<TAnnotation> Annotations;
};

// A vertex picked by the repair tool: its shell and where it lies (file 0: not picked).
struct TRepairVertexPick {
  TShellRef Shell;
  TVector3 Position;
  bool Picked() const { return Shell.File > 0; }
};

inline constexpr int kLegendBitmapWidth = 30;
inline constexpr int kLegendBitmapHeight = 255;

struct TToolState {
  // A repair or painter operation changed facets, colours or orientation since its tool opened;
  // leaving its page then rebuilds the triangle strips.
  bool MeshEdited = false;
  // The draft-angle analysis holds its classification of the facets.
  bool AngleCalculated = false;
  // The wall-thickness analysis holds its result (and its working copy of the mesh).
  bool WallCalculated = false;

  // The analysis colouring (display/analysis_colouring.h). The draft-angle analysis: the angle
  // of its scale in degrees, the sense of the scale (-1, 0 or +1), the reference direction and
  // whether it is set. The wall-thickness analysis: the thickness range of its colours and
  // legend (the maximum kept above the minimum) and its two-colour scale (else the spectrum).
  float AngleLegendRange = 3.0f;
  int32_t AngleDirection = 1;
  TVector3 AngleReference{0, 0, 1};
  bool AngleReferenceSet = false;
  float WallMinColorValue = 0.0f;
  float WallMaxColorValue = 5.0f;
  bool WallTwoColours = false;
  // The colour bar of the analysis legend: kLegendBitmapWidth x kLegendBitmapHeight RGB bytes,
  // rows from the top (the highest value); empty until a tool builds it.
  std::vector<uint8_t> LegendBitmap;

  // The section's contours are not computed while its slider is dragged and while its panel is
  // being set up (the display clips at the moving plane meanwhile).
  bool SectionSuspended = false;
  float SectionBuildSeconds = 0;  // of the last filled-section build

  TTransformUndo TransformUndo;

  // The point the mirror panel's plane passes through (drawn as a preview).
  TVector3 MirrorCentre;
  // The running rotation drag: the point where it started, the axis it turns about and the view
  // direction its angle is measured against, all taken when the drag starts, so that the turn
  // committed is the turn shown.
  TVector3 DragStartPoint;
  TVector3 DragAxisDirection{0, 0, 1};
  TVector3 DragViewDirection{0, 0, 1};  // towards the viewer when the drag started

  // The element picked at the last mouse-down of the explode tool (file 0: none), and the
  // reference whose position the copy-position mode gives away (file 0: none yet).
  TShellRef ExplodePicked;
  TShellRef ExplodeReference;

  // The placement tool: 1 while a reference pick is awaited, 2 after one succeeded; vertices are
  // shown while a reference kind picks vertices.
  int32_t PlacePickState = 1;
  bool PlaceShowVertices = false;

  // The repair tool: the up to three vertices its current step has picked, and whether the step
  // picks vertices (they are then shown as snap points).
  TRepairVertexPick RepairPicks[3];
  bool RepairShowVertices = false;
  // The rest of the repair tool's state, reset when it opens: the points picked for a new facet
  // and for a move, the material of the facets it creates (0: none yet), the remembered answer
  // No to the shell-relations question (check all shells together), the display choices found
  // at opening, and whether its file was removed.
  int32_t RepairNewCount = 0;
  int32_t RepairMoveCount = 0;
  int32_t RepairMaterial = 0;
  bool RepairActive = false;
  bool RepairFileRemoved = false;
  bool RepairBadEdgesAtOpen = false;
  TBackFaceChoice RepairBackFacesAtOpen = TBackFaceChoice::Unchecked;

  // The wall-thickness analysis: the refined copy it measures (0: none) and the file the copy
  // was made from, which is active again once the copy is dropped; the wall angle of its exact
  // mode (degrees).
  int32_t WallCopyFile = 0;
  int32_t WallSourceFile = 0;
  float WallAngle = 25.0f;
};

}  // namespace vx

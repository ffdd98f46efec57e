// Annotations: dimensions, notes and background items attached to files and shells.
//
// The record is the part that the scene model reads and writes (attachments, point lists,
// picture); the annotation tool and the display own the meaning of the other fields. The
// program-wide list is g.Scene.Annotations (globals.h), in drawing order.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Values of TAnnotation::Kind.
enum : uint8_t {
  kAnnotationDistance = 1,
  kAnnotationAngle = 2,
  kAnnotationPoint = 4,  // point or vertex
  kAnnotationRadius = 8,
  kAnnotationThickness = 16,  // thickness or clearance
  kAnnotationEdgeLength = 17,
  kAnnotationBox = 25,
  kAnnotationNote = 32,
  kAnnotationPicture = 65,  // background picture
  kAnnotationBackgroundText = 66,
};

// An outline point list: runs of points, each run one polyline. The runs own their points, so
// freeing the record frees every point of every run.
using TPointRuns = std::vector<std::vector<TVector3>>;

struct TAnnotation {
  uint8_t Kind = 0;
  // P3 is an angle's vertex; a radius has its centre in P1 and a circle point in P2; the
  // background kinds keep the window position (pixels, y from the top) in P1 and the label size
  // in P2.
  TVector3 P1, P2, P3;
  // The two attachments: file and shell numbers; 0 or below is unset, or the whole file for a
  // shell number (a box uses File1 and Shell1, Shell1 0 for the whole file).
  int32_t File1 = 0, File2 = 0, Shell1 = 0, Shell2 = 0;
  TPointRuns PointList1, PointList2;
  bool OwnsList1 = false, OwnsList2 = false;  // the matching list exists and is drawn
  // Dir1: unit direction from the anchor to the label (an angle's leg A); Dir2: an angle's leg B.
  TVector3 Dir1, Dir2;
  float LeaderLength = 0;  // distance of the label from the anchor; for a picture its size in %
  // Distance: unit vector from P2 to P1; radius and angle: the normal of their plane.
  TVector3 DimDir;
  TVector3 NormalA, NormalB;     // direction of each pick: face normal or axis, else (0, 0, 0)
  uint8_t Flags = 0;             // bit 7 clearance; for a picture bit 0 = JPEG image
  int32_t TextSize = 14;         // pixels
  std::string Text;              // lines separated by "@@"
  int32_t Visible = 0;           // written by the drawing on every frame
  std::vector<uint8_t> Picture;  // the image file's bytes (background picture)
  void* Texture = nullptr;       // tiled texture made by the display; null until made
  // Scratch of one transform follow-up: bit 0 the first, bit 1 the second attachment lies on a
  // transformed shell.
  int32_t MovedEnds = 0;
};

// Disposes g.Scene.Annotations[index] (points, picture, texture, strings) and leaves a null entry
// for the caller to remove. An index outside the list is ignored.
void FreeAnnotation(int index);
// Gives back the texture of every background picture; the next frame makes them anew (in the
// rendering context it then draws with).
void FreePictureTextures();

// FreeAnnotation and removal of the entry; ActiveAnnotationIndex follows the removal (-1 when
// the active one went). An index outside the list is ignored.
void RemoveAnnotation(int index);
// RemoveAnnotation of every annotation from `first` on (a load that is given up takes back the
// annotations it added); the list keeps its first `first` entries.
void RemoveAnnotationsFrom(int first);

}  // namespace vx

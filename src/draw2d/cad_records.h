// The records the 2D readers (DXF, HPGL) deliver for one file: its layers, its line-type scale
// and, per page, its entities as plain values (no addresses). The 2D import (cad_import.h)
// turns them into a TGeometry2D.
//
// Kinds and their fields:
//   6 line P1 P2; 7 solid (outline P1 P2 P4 P3); 8 circle, 9 arc, 18 ellipse (P1 upper left and
//   P2 lower right corner of the full ellipse's box, P3 start and P4 end point, counter-clockwise;
//   a full curve has P3 = P4); 10, 11 polyline Points (Flags bit 0 closed); 12 spline (Points
//   the control points, Knots, FitPoints); 15, 16, 17, 23 text (P1 insertion point, P2 alignment
//   point, Text, Height, WidthFactor, Rotation in degrees, HAlign 0 left 1 centre 2 right
//   3 aligned 4 middle 5 fit, VAlign 0 baseline 1 bottom 2 middle 3 top); 19 point P1; 20 face
//   (Flags bits 1/2/4/8 hide the edges P1P2/P2P3/P3P4/P4P1); 21 hatch (Flags 0x10: Points holds
//   loop items, each a header made by MakeLoopHeader followed by its points; without: Points
//   is one outline); 13, 14, 22 carry nothing that is drawn.
//
// Colours are 0x00BBGGRR. Thickness is the line width in drawing units.
#pragma once

#include "model/vector_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

enum TCadKind : uint16_t {
  kCadLine = 6,
  kCadSolid = 7,
  kCadCircle = 8,
  kCadArc = 9,
  kCadPolyline = 10,
  kCadLwPolyline = 11,
  kCadSpline = 12,
  kCadText = 15,
  kCadMText = 16,
  kCadAttrib = 17,
  kCadEllipse = 18,
  kCadPoint = 19,
  kCadFace = 20,
  kCadHatch = 21,
  kCadImage = 22,
  kCadShape = 23,
};

constexpr uint8_t kCadHatchLoops = 0x10;
constexpr uint8_t kCadLayerOff = 1;

struct TCadRecord {
  uint16_t Kind = kCadLine;
  uint8_t Flags = 0;
  int32_t GroupId = 0;
  uint32_t Colour = 0;
  std::vector<float> Dashes;
  float Thickness = 0;
  float Rotation = 0;  // texts, degrees
  std::string Layer;
  std::string Text;  // UTF-8
  TVector3 P[4];
  std::vector<TVector3> Points;
  std::vector<TVector3> FitPoints;  // splines
  std::vector<float> Knots;         // splines
  float Height = 0;
  float WidthFactor = 1;
  uint8_t HAlign = 0, VAlign = 0;
};

struct TCadLayer {
  std::string Name;
  uint8_t Flags = 0;  // kCadLayerOff
};

struct TCadPage {
  std::string Name;
  std::vector<TCadRecord> Records;
};

struct TCadDocument {
  std::vector<TCadLayer> Layers;
  std::vector<TCadPage> Pages;  // a DXF file has one
  bool HasLineTypeScale = false;
  double LineTypeScale = 1.0;
};

// Why a reader refused a file: the message (naming the place, for DXF the line) and whether the
// file was not of the reader's format at all.
struct TCadReadError {
  std::string Message;
};

}  // namespace vx

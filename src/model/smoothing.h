// Smoothing normals: the corner normals of flat facets, averaged over the facets around each
// vertex whose normals lie within the Smooth_Angle setting.
//
// Facet kinds taken part: 1 (flat) and 6 (smoothed before); 4 (forced smooth) only with
// `force`. Other kinds keep their corner normals and are no neighbours of the averaging.
// Smooth_Angle 0 (or below) makes every taken facet flat again: corner normals := Normal,
// kind 1. Otherwise a corner normal is the normalised sum, in facet order (shell by shell, list
// order), of the normals of every taken facet at the same vertex record (the facet itself
// included) whose normal is not more than Smooth_Angle degrees from the facet's own; a facet
// that received any sum is kind 6.
//
// Esc (Ui().EscPressedSinceLastQuery) asks "Cancel smoothing?"; Yes makes every taken facet of
// the file flat and stops; No goes on where it stopped. Progress steps every 5 percent.
#pragma once

#include "model/vector_types.h"

#include <cmath>

namespace vx {

// file_index 0: every file. Shows the status text "Calculate smooth Information" while it runs;
// ticks the smooth display (g.UiState.Display.Smooth) unless the user cancelled.
void CalcSmoothNormals(int file_index, bool force);

// One file; false when the user cancelled (the file is then flat). An index outside the loaded
// files does nothing and returns true.
bool CalcFileSmoothNormals(int file_index, bool force);

// Angle in degrees (0..180, as a Single) between two unit normals from their dot product in
// double precision: exactly equal vectors give 0, exact opposites 180, the cosine is clamped.
inline float NormalAngleDegrees(const TVector3& a, const TVector3& b) {
  double c = static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
             static_cast<double>(a.Z) * b.Z;
  if (a.X == b.X && a.Y == b.Y && a.Z == b.Z)
    c = 1;
  else if (a.X == -b.X && a.Y == -b.Y && a.Z == -b.Z)
    c = -1;
  if (c > 1) c = 1;
  if (c >= 0) return static_cast<float>(std::acos(c) * 57.295779513);
  if (c < -1) c = -1;
  return static_cast<float>((3.14159265358979323846 - std::acos(-c)) * 57.295779513);
}

}  // namespace vx

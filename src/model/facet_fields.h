// The corner normals of the facets, kept beside the facet records (model/scene.h).
//
// A flat facet (NormalKind kFacetFlat) sends its Normal at every corner, whatever
// else it holds. Any other kind keeps its three normals in the corner-normal table
// (gPools.CornerNormals, entry TFacet::CornerNormals); until some are set it has Normal at every
// corner as well. Setting a corner normal gives the facet an entry of its own, whatever its kind,
// so set the kind and the normals in either order; the entry goes back when the facet is freed or
// ClearCornerNormals is called. Facets share equal normals in the table, so a facet's normals
// change only through these functions, never in place. None of these are thread-safe for writing.
#pragma once

#include "model/globals.h"
#include "model/scene.h"

namespace vx {

// The normal facet f sends at corner k (0..2).
inline const TVector3& CornerNormalOf(const TFacet& f, int k) {
  if (f.NormalKind == kFacetFlat || f.CornerNormals == 0) return f.Normal;
  return gPools.CornerNormals.Get(f.CornerNormals, k);
}

inline void SetCornerNormals(TFacet& f, const TVector3& a, const TVector3& b, const TVector3& c) {
  if (f.CornerNormals == 0) {
    f.CornerNormals = gPools.CornerNormals.Add(a, b, c);
    return;
  }
  // The new normals are taken before the old ones go: a, b or c may be one of them.
  const uint32_t old = f.CornerNormals;
  f.CornerNormals = gPools.CornerNormals.Add(a, b, c);
  gPools.CornerNormals.Free(old);
}

// Sets corner k; a facet without an entry gets one that starts with Normal at every corner.
inline void SetCornerNormal(TFacet& f, int k, const TVector3& n) {
  if (f.CornerNormals == 0)
    f.CornerNormals = gPools.CornerNormals.Add(f.Normal, f.Normal, f.Normal);
  gPools.CornerNormals.Set(f.CornerNormals, k, n);
}

// Turns the corner normals the facet keeps in the table: corner k gets turn(normal k). Code that
// turns every normal of a facet turns Normal and these. Nothing for a facet without an entry.
template <class Turn>
void TurnCornerNormals(TFacet& f, Turn&& turn) {
  if (f.CornerNormals == 0) return;
  const TVector3 n[3] = {turn(gPools.CornerNormals.Get(f.CornerNormals, 0)),
                         turn(gPools.CornerNormals.Get(f.CornerNormals, 1)),
                         turn(gPools.CornerNormals.Get(f.CornerNormals, 2))};
  SetCornerNormals(f, n[0], n[1], n[2]);
}

// Exchanges the corner normals j and k the facet keeps in the table (a facet whose corners swap
// places).
inline void SwapCornerNormals(TFacet& f, int j, int k) {
  if (f.CornerNormals != 0) gPools.CornerNormals.Swap(f.CornerNormals, j, k);
}

// Gives the facet's entry back: it has Normal at every corner again.
inline void ClearCornerNormals(TFacet& f) {
  gPools.CornerNormals.Free(f.CornerNormals);
  f.CornerNormals = 0;
}

// Every field of `from` goes to `to` (Next and the links included); the corner normals are copied
// into an entry of `to`'s own.
void CopyFacet(TFacet& to, const TFacet& from);

}  // namespace vx

// The corner normals of the facets, kept beside the facet records (model/scene.h).
//
// A flat facet (NormalKind kFacetFlat) sends its Normal at every corner, whatever
// else it holds. Any other kind keeps its three normals in the corner-normal table
// (gPools.CornerNormals, entry TFacet::CornerNormals); until some are set it has Normal at every
// corner as well. Setting a corner normal gives the facet an entry of its own, whatever its kind,
// so set the kind and the normals in either order; the entry goes back when the facet is freed or
// ClearCornerNormals is called. None of these are thread-safe for writing.
#pragma once

#include "model/globals.h"
#include "model/scene.h"

#include <span>

namespace vx {

// The normal facet f sends at corner k (0..2).
inline const TVector3& CornerNormalOf(const TFacet& f, int k) {
  if (f.NormalKind == kFacetFlat || f.CornerNormals == 0) return f.Normal;
  return gPools.CornerNormals.At(f.CornerNormals)[k];
}

// The corner normals the facet keeps in the table: three, or none when it keeps none. Code that
// turns every normal of a facet in place turns Normal and these.
inline std::span<TVector3> CornerNormalsOf(TFacet& f) {
  if (f.CornerNormals == 0) return {};
  return {gPools.CornerNormals.At(f.CornerNormals), 3};
}

inline void SetCornerNormals(TFacet& f, const TVector3& a, const TVector3& b, const TVector3& c) {
  if (f.CornerNormals == 0) {
    f.CornerNormals = gPools.CornerNormals.Add(a, b, c);
    return;
  }
  TVector3* n = gPools.CornerNormals.At(f.CornerNormals);
  n[0] = a;
  n[1] = b;
  n[2] = c;
}

// Sets corner k; a facet without an entry gets one that starts with Normal at every corner.
inline void SetCornerNormal(TFacet& f, int k, const TVector3& n) {
  if (f.CornerNormals == 0)
    f.CornerNormals = gPools.CornerNormals.Add(f.Normal, f.Normal, f.Normal);
  gPools.CornerNormals.At(f.CornerNormals)[k] = n;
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

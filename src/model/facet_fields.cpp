#include "model/facet_fields.h"

namespace vx {

void ReleaseNodeExtras(TFacet* f) {
  gPools.CornerNormals.Free(f->CornerNormals);
  f->CornerNormals = 0;
}

void CopyFacet(TFacet& to, const TFacet& from) {
  if (&to == &from) return;
  ClearCornerNormals(to);
  to.NormalKind = from.NormalKind;
  to.NormalChangeBits = from.NormalChangeBits;
  to.Flags = from.Flags;
  to.EdgeMarks = from.EdgeMarks;
  to.PickMark = from.PickMark;
  to.AngleClass = from.AngleClass;
  to.Material = from.Material;
  to.WallThickness = from.WallThickness;
  to.Shell = from.Shell;
  to.VisitStamp = from.VisitStamp;
  to.Normal = from.Normal;
  for (int k = 0; k < 3; ++k) {
    to.Vertex[k] = from.Vertex[k];
    to.Neighbour[k] = from.Neighbour[k];
  }
  to.Next = from.Next;
  if (from.CornerNormals) to.CornerNormals = gPools.CornerNormals.Share(from.CornerNormals);
}

}  // namespace vx

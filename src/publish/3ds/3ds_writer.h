// The 3DS writer: one loaded file as a 3D Studio chunk file.
//
// Layout: the main chunk (4D4D) with the version (3) and the editor chunk (3D3D): mesh version 2,
// master scale 1, one material entry (AFFF) per colour the facets use, first those of the
// opaque shells ("%9.9dS", transparency 0), then those of the transparent shells ("%9.9dT",
// the transparency setting), then one named object (4000) per shell with facets: its points
// (4110), the identity axes (4160) and its faces (4120) with a material group (4130) per colour
// and, when asked for, smoothing groups (4150). Every shell is written, shown or not, with its
// coordinates as stored.
//
// A shell with more than 65500 facets or vertices is cut into consecutive parts of its facet
// list (each below 65500 facets and distinct vertices when it is begun), named with ":1", ":2"...
// Names have at most 10 bytes (never a part of a UTF-8 character); a name already used, in any
// letter case, gets the first free ":n". The whole file is built in memory, so every chunk
// length is exact, and written in one go. Facets whose material is not in the table are in no
// material group.
//
// Smoothing groups (SmoothGroups and a SmoothAngle above 0): regions of facets reached across
// edges whose two normals differ by less than the angle; each region takes the lowest of the 32
// group bits that none of the regions across its sharper edges has, and none when all are taken.
#pragma once

#include "publish/writers.h"

#include <string>

namespace vx {

// The largest count of facets and of distinct vertices at which a part is still extended.
constexpr int32_t k3DSPartLimit = 65500;

// The name of material `m` in a pass: "%9.9dS" (opaque) or "%9.9dT" (transparent).
std::string Material3DSName(int m, bool transparent);

TStatus Write3DSFile(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                     TWriteReport& report);

}  // namespace vx

// Second pass of the VRML / Inventor reader and its entry: the node tree is walked and every
// face list becomes triangles. The data that applies to a face list (points, normals, colours,
// material, index lists) is found by searching the tree around it; the transforms above it are
// accumulated. Named groups (inline files and DEF Model=... / Shell=... Group blocks; the file
// itself heads every path) are announced to the group procedure before their triangles, with
// their assembly path joined by "-:-".
//
// The reader does not touch the scene: triangles go to the facet procedure. Corners beyond the
// point list drop their triangle (counted in the state's problems), normal and colour indices
// outside their lists are ignored, and polygons are triangulated in their plane.
#pragma once

#include "import/common/intake.h"
#include "import/vrml/vrml_tree.h"

#include <functional>
#include <string>

namespace vx {

// One triangle. Kind 1: no corner normals (all three are (0, 0, 1)); 4: corner normals from the
// file. The facet's normal and attribute are 0; its corners are transformed and scaled. Colour
// components are 0..1. Returning true stops the walk (a cancelled load).
using TVrmlFacetProc =
    std::function<bool(uint8_t kind, const TImportFacet& facet, const TVector3& n1,
                       const TVector3& n2, const TVector3& n3, const TVector3& colour)>;
// A named group begins; every following triangle belongs to it.
using TVrmlGroupProc = std::function<void(const std::string& path, bool lod_kept)>;

// Imports `file_name` (or `source` when not null, named `file_name`). `extent` in: the size
// below which a model is scaled up; out: the largest axis extent of what was generated.
// `scale` 0 asks for automatic scaling. False when the file cannot be opened or the reader
// flagged an error; a cancelled read returns true. The state keeps the problem counts.
bool ImportVRML(TVrmlReaderState& st, const std::string& file_name, TByteSource* source,
                float& extent, const TVrmlFacetProc& facet_proc, float scale,
                const TVrmlGroupProc& group_proc, const TVrmlProgressProc& progress,
                const TVrmlCancelFunc& cancel, const std::string& error_caption,
                const std::string& missing_inline_text);

// The walk over one parsed tree (every child of `root`, the root itself not visited), for
// tests of the generation rules.
void GenerateVRMLFacets(TVrmlReaderState& st, TNode& root, const TVrmlFacetProc& facet_proc,
                        const TVrmlGroupProc& group_proc, float scale, bool count_problems);

}  // namespace vx

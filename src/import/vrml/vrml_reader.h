// The VRML 1.0 / VRML 2.0 / Inventor loader: prepares the facet intake and the facet groups,
// runs the reader (vrml_tree.h, vrml_facets.h) and turns the result into shells of
// Files[LoadFileIndex]: one shell per named group with its assembly path, or shells split by
// connectivity when the file names at most one group. Returns how the read ended (its message in
// the read's report); data the reader had to skip is reported in one warning.
#pragma once

#include "model/byte_source.h"
#include "model/status.h"

#include <string>

namespace vx {

constexpr int kVrmlKindVRML = 1;
constexpr int kVrmlKindInventor = 2;

// Kind: kVrmlKindVRML (".wrl") or kVrmlKindInventor (".iv").
TStatus LoadVRML(const std::string& file_name, int kind);
// LoadVRML with the kind taken from the extension (".iv" is Inventor, anything else VRML).
TStatus ReadVRML(const std::string& file_name);
// The same over an open source; `file_name` gives the base name and the folder that relative
// inline file names are resolved against.
TStatus ReadVRMLFrom(TByteSource& source, const std::string& file_name, int kind = kVrmlKindVRML);

// The group procedure of the reader: a named group (assembly path) begins. With LOD levels, or
// in files whose name ends in "_a", CAD part-name endings are cleaned from the path.
void StartImportGroup(const std::string& path, bool lod_kept);

}  // namespace vx

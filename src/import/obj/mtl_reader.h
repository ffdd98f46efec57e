// Material libraries of OBJ files (.mtl): newmtl, Ns, Ka, Kd, Ks and map lines. Only a library in
// or below the OBJ file's folder is opened; a name that leads elsewhere, a missing library and
// UTF-16 text are reported and the OBJ read goes on without the library.
#pragma once

#include "model/vector_types.h"

#include <string>
#include <vector>

namespace vx {

// One material of a library; the name is in upper case as read.
struct TObjMaterial {
  std::string Name;
  TVector3 Ambient, Diffuse, Specular;
  float Shininess = 60;
};

// Reads the library named by an "mtllib" line (`mtllib_line` as written in the OBJ file) from
// `folder` (with its trailing separator; empty: the current directory) and appends its
// materials. False when a number of the library could not be read: that error is reported and
// ends the OBJ read.
bool LoadMaterialLibrary(const std::string& mtllib_line, const std::string& folder,
                         std::vector<TObjMaterial>& materials);

}  // namespace vx

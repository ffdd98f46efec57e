// The VRML 2.0 writer: one loaded file, or every loaded file, as a VRML97 text file.
//
// Layout: the header and a WorldInfo, one shared Color node ("allcolors") with the colours the
// faces use, then per file a Group ("Model=" + its name) and per shell a Group ("Shell=" + its
// assembly path and name) holding one Shape: a grey Material (with the transparency of
// transparent shells) and an IndexedFaceSet of the shell's vertex list and facets, one colour
// index per face (six to a line) and, with Smooth, the three corner normals of every face.
// Every shell is written, shown or not, with its coordinates as stored (no shell transform).
//
// Colours: for the whole scene the material table in order, for one file only the materials its
// facets use, in material order; the k-th colour listed has index k - 1. Faces whose material is
// not in the table get a grey colour of their own at the end of the list.
#pragma once

#include "publish/writers.h"

#include <string>

namespace vx {

// A name as a DEF name: trimmed; "{" and "[" become "(", "}" and "]" become ")", "\" becomes
// "/", and every character VRML97 does not allow in a name (codes 0..32, '"', '#', '\'', ',',
// '.', '[', '\\', ']', '{', '}', 127) becomes "_", as does every byte that is not UTF-8.
std::string VrmlName(const std::string& name);

// The name of a shell's group before it becomes a DEF name: its assembly path and its trimmed name,
// with "-:-" between them unless the path ends in a level mark already (a top-level shell
// "Body" gives "-:-Body", a shell "Lid" in "Group-:-" gives "Group-:-Lid").
std::string ShellPathName(const TShell& shell);

// The row's writer: request.Source File (request.FileIndex) or Scene (every file); Smooth adds
// the corner normals, ShellTransparency is the transparency of transparent shells.
TStatus WriteVRML2(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report);

}  // namespace vx

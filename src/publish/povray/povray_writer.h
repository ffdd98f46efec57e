// The POV-Ray include writer and the Moray UDO writer beside it, for one loaded file.
//
// Include file (".inc"): with colours, one "#declare P_color_m" material per entry of the
// material table (each inside "#ifndef"), then "#declare P = union" with one triangle per facet,
// every shell in order, shown or not, coordinates as stored. With smooth information a facet
// whose corner normals are not all equal is a smooth_triangle; every other facet is flat. With
// colours every facet names its material (a facet whose material is not in the table names
// none). Numbers are written as "%.7e": 1.500000E+000.
//
// UDO file (".udo"): refers to the include file by its full path and lists the file's edges for
// Moray: the vertices (numbered in the order of the shells and their vertex lists) that end an
// open edge or an edge whose two facets meet at more than the wire angle, and those edges. A UDO
// file holds at most 32751 vertices; edges beyond them are left out, and the report says how many.
//
// P, the prefix of every identifier, is "vxl_" and the include file's name cut before its first
// ".", every character other than an ASCII letter, a digit or "_" written as "_", so that any
// file name gives identifiers POV-Ray reads.
#pragma once

#include "publish/writers.h"

#include <string>

namespace vx {

// At most this many vertices (numbers 0 .. kUdoMaxVertex) go into a UDO file.
constexpr int32_t kUdoMaxVertex = 32750;

// The identifier prefix of an include file at `path`.
std::string PovIdentifierPrefix(const std::string& path);

// The include file of file request.FileIndex into `sink` (request.Target() names it).
TStatus WritePOVInclude(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                        TWriteReport& report);
// The UDO file of file `file_index` into `sink`, naming the include file `inc_path`.
TStatus WriteMorayUDO(const TSceneState& scene, int file_index, const std::string& inc_path,
                      float wire_angle, TByteSink& sink, TWriteReport& report);

// The row's writer: the include file into `sink`, then, with request.Options.WithSecondFile, the
// UDO file into request.Targets[1] (opened through request.OpenFurther).
TStatus SavePOVMorayFiles(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                          TWriteReport& report);

}  // namespace vx

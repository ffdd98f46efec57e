// The CAD import layer: reads a STEP (AP203, AP214) or IGES file with OpenCASCADE, facets every
// surface and calls back with progress texts, the assembly structure and the triangles. No
// OpenCASCADE type appears here; everything OpenCASCADE throws is caught inside ImportCAD.
//
// Messages, in this order (each a zero-terminated text; the caller matches their beginnings):
//   "Heartbeat"                       at least every 50 ms while the import runs
//   "Unitstring: mm", "Unitscale: 1"  once the file is read: the facets are in millimetres,
//                                     whatever unit the file uses
//   "contains: Surfaces: N"           when faceting starts: N faces of the parts to facet
//   "Faceting surface K (of N)"       while faceting, K of them done (estimated)
//   "Start assembly NAME", "End assembly", "Start part NAME", "End part"
//                                     the assembly tree, depth first; the facets of a part
//                                     come between its Start and End. A part placed n times
//                                     comes n times, each time at its own placement.
// Messages and facets come on the calling thread only. Reading and faceting run in the CAD
// import program, a process of its own (cad_process.h; inside it, occt_import.h does the work on
// a worker thread, faceting on all cores), while the calling thread relays its records and sends
// the heartbeats.
//
// Hostile input: the file may be anything; a file that cannot be read, whose reading throws, or
// that crashes OpenCASCADE (and with it the import program) ends with TCADImportStatus::Failed
// and a message. Dll_StopTranslation ends the import program at the next message or facet, or
// within one heartbeat when it is called from elsewhere.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// One triangle as the facet callback receives it (48 bytes): three corners in millimetres and
// the colour of its face (components 0..1; all three -1 when the file gives the face none).
struct TCADFacet {
  float X1, Y1, Z1;
  float X2, Y2, Z2;
  float X3, Y3, Z3;
  float Red, Green, Blue;
};
static_assert(sizeof(TCADFacet) == 48);

using TCADMessageCallback = void (*)(const char* text);
using TCADFacetCallback = void (*)(const TCADFacet* facet);

enum class TCADImportStatus { Done, Stopped, Failed };

struct TCADImportResult {
  TCADImportStatus Status = TCADImportStatus::Done;
  std::string Message;  // why it failed (Failed only)
  std::string Warning;  // something the user should know about a finished import, or empty
};

// Imports one file. Chord height and maximal edge length are in millimetres, the angle
// tolerance in degrees; chord height, edge length and aspect ratio 0 mean "not used".
// read_blanked 1 reads blanked (invisible) entities too; create_breps 1 sews loose faces into
// shells before faceting, so that neighbouring faces share their edges. `log` may be null and
// is not called; `message` and `facet` must not be null. Not reentrant: one import at a time.
// Defined in cad_process.cpp.
TCADImportResult ImportCAD(const char* file_name, float chord_height, float angle_tolerance,
                           float max_edge_length, float max_aspect_ratio, int32_t read_blanked,
                           int32_t create_breps, TCADMessageCallback message,
                           TCADMessageCallback log, TCADFacetCallback facet);

// Asks the running ImportCAD to stop (callable from its callbacks); the import then returns
// TCADImportStatus::Stopped without delivering further facets.
void Dll_StopTranslation();

}  // namespace vx

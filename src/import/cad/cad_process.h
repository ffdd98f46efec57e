// The program's side of the CAD import program (cad_import_main.cpp). ImportCAD (occt_bridge.h)
// runs each import in that program, so that a file which crashes OpenCASCADE ends only the
// import: the program starts it for one file, relays its records (cad_frames.h) to the callbacks
// on the calling thread, sends a heartbeat at least every 50 ms whatever the import program does,
// and turns an import program that dies, exits with a failure, breaks off a record or sends a
// record that breaks the rules into a failed import with a message.
#pragma once

#include "import/cad/cad_frames.h"
#include "import/cad/occt_bridge.h"

#include <string>

namespace vx {

// The part of the import program's standard error output that a failure's message quotes.
inline constexpr size_t kMaxQuotedErrorText = 2048;

// The import program: vx_cadimport beside the running program, else the one of the build tree
// this was built in (tests and fuzz targets run from other folders).
std::string CADImportProgramPath();

// Runs one import in `program` and relays it. `program` is started directly (no shell) with the
// arguments of CADImportArguments, standard input reading nothing, and its output and error
// output captured; a stop request (Dll_StopTranslation, from a callback or another thread) ends
// it (SIGTERM, then SIGKILL after a short grace) and returns Stopped. The program is always
// reaped before this returns. `message` and `facet` must not be null.
TCADImportResult RunCADImportProgram(const std::string& program, const TCADImportArgs& args,
                                     TCADMessageCallback message, TCADFacetCallback facet);

// The largest peak of resident memory (kilobytes) of the import programs reaped since the last
// call, which starts the count again; 0 when none ran. For the load benchmark, whose own peak
// leaves out the import program's.
int64_t TakeCADImportPeakMemoryKB();

}  // namespace vx

// The import layer's work itself, in the calling process: reads and facets a STEP or IGES file
// with OpenCASCADE as occt_bridge.h describes, with the same messages, facets and results. It
// runs only inside the CAD import program (cad_import_main.cpp), since a few damaged files crash
// OpenCASCADE in ways no check beforehand can see, and such a crash ends the process that runs
// this; the program reaches it through ImportCAD, which starts the import program.
#pragma once

#include "import/cad/occt_bridge.h"

namespace vx {

// As ImportCAD (occt_bridge.h), in this process.
TCADImportResult ImportCADInProcess(const char* file_name, float chord_height,
                                    float angle_tolerance, float max_edge_length,
                                    float max_aspect_ratio, int32_t read_blanked,
                                    int32_t create_breps, TCADMessageCallback message,
                                    TCADMessageCallback log, TCADFacetCallback facet);

// Asks the running ImportCADInProcess to stop, as Dll_StopTranslation does. Only sets an atomic
// flag, so a signal handler may call it.
void StopCADImportInProcess();

}  // namespace vx

// Helpers of the mesh export tests (VRML, 3DS, POV-Ray, Moray): small meshes with names,
// paths and colours, golden files, a writer run into memory, and the outside programs that read
// the same files.
#pragma once

#include "model/globals.h"
#include "publish/writers.h"
#include "support/mesh_fixtures.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

// A flat grid of cols x rows squares in the plane z, two triangles each (2 * cols * rows).
std::vector<TTriangle> Grid(int cols, int rows, float z = 0, float step = 1);
// A strip of n triangles in the plane z = 0, each new vertex making a new triangle (n + 2
// vertices).
std::vector<TTriangle> Strip(int n);
// A fan of n triangles around (0, 0, 0) in the plane z = 0 (an open shell of n + 2 corners when
// n is below 8).
std::vector<TTriangle> Fan(int n);

// Every facet of the shell gets material(i) for its position i in the list.
void PaintShell(TShell& shell, const std::function<int(int)>& material);

// The file tests/data/export/<name> compared with `actual`; with VX_UPDATE_GOLDEN=1 in the
// environment it is written instead.
void ExpectGolden(const std::string& name, std::string_view actual);

// A request of writer `id` for file 1 (or the whole scene) into `target`, with `options`.
TWriteRequest ExportRequest(TWriterId id, const std::string& target,
                            const TWriteOptions& options = {}, bool whole_scene = false);
// The writer's bytes in memory; `status` and `report` say how it ended. Further targets (the
// UDO file) go to `further`, one string per target, when given.
std::string WriteInMemory(const TWriteRequest& request, TStatus& status, TWriteReport& report,
                          std::vector<std::string>* further = nullptr);

// A shell command run with its standard output caught, and its standard error with it unless
// `with_errors` is false.
struct TToolRun {
  int Status = -1;  // the exit status, -1 when it did not end normally
  std::string Output;
};
TToolRun RunTool(const std::string& command, bool with_errors = true);
bool HaveTool(const char* name);
// `s` quoted for the shell.
std::string ShellQuote(const std::string& s);

}  // namespace vx::test

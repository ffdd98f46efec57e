// The libFuzzer entry of the property file: the input is read as the property editor's Load
// reads a chosen file, its lines go into the grid of a loaded assembly with every option ticked,
// and "Apply Changes" writes them into the scene, which must stay sound.
#include "elements/element_list.h"
#include "elements/property_file.h"
#include "fuzz/fuzz_load.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A cube of edge 2 at (x, y, 0).
std::string Cube(int x, int y) {
  std::string s = "Shape { geometry IndexedFaceSet { coord Coordinate { point [ ";
  for (int i = 0; i < 8; ++i) {
    s += std::to_string(x + ((i & 1) ? 1 : -1)) + " " + std::to_string(y + ((i & 2) ? 1 : -1)) +
         " " + std::to_string((i & 4) ? 1 : -1) + (i < 7 ? ", " : " ");
  }
  // The reader takes a block's kind from the line before its bracket: the index list starts a line.
  return s +
         "] }\ncoordIndex [ 0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1 ] "
         "} }\n";
}

// The assembly "Asm" with the shells "Bolt" and "Nut", and the shell "Washer" beside it: the
// names of the property file tests, whose files are the seeds.
const std::string& Model() {
  static const std::string model = "#VRML V2.0 utf8\nDEF Model=Asm Group { children [\n" +
                                   ("DEF Shell=Bolt Group { children [ " + Cube(-4, 0) + "] }\n") +
                                   ("DEF Shell=Nut Group { children [ " + Cube(4, 0) + "] }\n") +
                                   "] }\n" +
                                   ("DEF Shell=Washer Group { children [ " + Cube(0, 4) + "] }\n");
  return model;
}

struct TInput {
  std::string Bytes;
};

void ApplyInput(void* context) {
  const TInput& input = *static_cast<const TInput*>(context);
  vx::RebuildElementTree();  // as the element list does after every load
  std::vector<vx::TPropertyRow> rows = vx::BuildPropertyRows();
  if (vx::LoadPropertyLines(rows, vx::ReadPropertyFile(input.Bytes), true, true, true))
    vx::ApplyPropertyRows(rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput input{std::string(reinterpret_cast<const char*>(data), size)};
  vx::fuzz::WorkOnLoadedScene("model.wrl", Model(), ApplyInput, &input);
  return 0;
}

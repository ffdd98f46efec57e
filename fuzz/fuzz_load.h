// The fuzz targets' way into the readers. An input becomes a file (and, for formats that name
// other files, the files beside it) in a folder of this process, and is opened the way File >
// Load opens a chosen file (OpenFile): into a fresh scene, through the loader's dispatch by
// extension, the reader, welding, mesh building and the after-load steps, with every question
// answered by its default.
//
// The scene is checked afterwards, and a broken check prints what is wrong and aborts, so that a
// load that ends "successfully" with a broken scene is a finding like a crash:
// - a kept load leaves a sound scene (tests/support/scene_check.h: lists, counts, links, every
//   pool node in a list);
// - a load that was not kept leaves the scene as it found it and has said why in a message (a
//   scene file of a 2D drawing alone keeps the drawing and its 2D views, and nothing else);
// - no message quotes a sanitizer's report of the CAD import program that points into this
//   project's code (a crash inside OpenCASCADE ends only that program and fails the load).
//
// With the environment variable VX_FUZZ_VERBOSE set, each load prints what it kept and the
// messages it showed. Inputs are hostile and of any size; nothing here trusts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::fuzz {

// Which inputs a target takes, by the loader's binary test of the first bytes (for extensions
// that two readers share, such as .stl).
enum class THead { Any, Binary, Text };

struct TTarget {
  const char* FileName = "part";  // the main file's name with its extension
  THead Head = THead::Any;
  // The input may carry further files after the main file (SplitInput).
  bool SideFiles = false;
  // The main file starts with this many zero bytes, the place of scene data in a published
  // program.
  int64_t Offset = 0;
  // The open dialog's filter the file is chosen with (from 1): .dxf files go to the 3D reader
  // only with the 3D DXF filter.
  int Filter = 1;
  // The load runs as a batch load does (g.Startup.SilentMode): STEP and IGES files are faceted
  // with the default faceter options, without asking for them.
  bool Silent = false;
  // Esc is pressed (and the question to cancel answered Yes) once the load has run this many
  // milliseconds, as a user gives up on a slow import; 0: never. An input that still runs into
  // the fuzzer's time limit ignores the stop request.
  int EscAfterMs = 0;
  // Binds the readers of formats that the loader's built-in table leaves out (the native scene
  // file, bridges to outside libraries); null: none.
  void (*Bind)() = nullptr;
  // A kept load is saved as a scene file and that file loaded into a fresh scene: every file's
  // mesh must come back as it was loaded (every count, link and edge list, MeshTopology of
  // tests/support/scene_check.h). Needs the native scene readers bound.
  bool RoundTrip = false;
};

// One file of an input.
struct TInputFile {
  std::string Name;
  std::string Bytes;
};

// The line that starts each further file of an input: kSideFileMark, the file's name, a line
// feed, then its bytes up to the next mark. A name is 1 to 64 characters of A-Z a-z 0-9 . _ -,
// not starting with a dot; a part with another name, or beyond kMaxSideFiles, is dropped.
inline constexpr char kSideFileMark[] = "\n#vx-file ";
inline constexpr size_t kMaxSideFiles = 8;

// The main file (named main_name) and the side files of an input, in input order; a later file
// of the same name replaces an earlier one, and none replaces the main file.
std::vector<TInputFile> SplitInput(const std::string& main_name, const uint8_t* data, size_t size);

// Loads one input and checks the scene (aborting on a broken check). 0, or -1 for an input the
// target refuses (libFuzzer then keeps it out of the corpus).
int LoadInput(const TTarget& target, const uint8_t* data, size_t size);

// For targets whose input works on a loaded scene (a property file applied to a model): loads
// `model`, a sound file named file_name, into a fresh scene, runs `work`, checks that the scene
// is still sound (aborting on a broken check) and clears it.
void WorkOnLoadedScene(const char* file_name, const std::string& model, void (*work)(void*),
                       void* context);

}  // namespace vx::fuzz

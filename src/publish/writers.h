// The writers: one row per format the program writes, in one table. The save dialogs build
// their filter lists from it, and the save commands run a writer through its row.
//
// A writer is a function of the scene and a request. It takes its target and every choice as
// parameters (TWriteRequest), writes to the sink it is given, tells its progress through the
// report and returns its status. It never asks, never opens a box and never reads g: the save
// command asks everything before it runs (the file name, overwriting, what goes in, the options
// box), fills the request, runs the writer and shows the status once.
//
// Adding a writer:
//   1. its function, TStatus WriteXxx(const TSceneState&, const TWriteRequest&, TByteSink&,
//      TWriteReport&), in a folder of its format family under publish/;
//   2. the function in its row of kWriterRows (writers.cpp); a row without one is left out of
//      the dialogs;
//   3. the options it needs: a field in TWriteOptions, and the row's Options bits, which make
//      the save command ask for them (AskWriterOptions in save_commands.h).
// The write-and-read-back test (tests/publish/writers_test.cpp) then covers the row.
#pragma once

#include "model/state/scene_state.h"
#include "model/status.h"
#include "publish/byte_sink.h"
#include "publish/pdf3d/pdf3d_options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vx {

// The writers, numbered as the entries of the full Save As filter list; a file's SaveKind holds
// the number of the writer that last wrote (or read) it.
enum class TWriterId : int {
  None = 0,
  ViewerExe = 1,    // a copy of the viewer program with the scene block behind it
  SceneFile = 2,    // the native scene file
  StlColoured = 3,  // binary STL with a colour per triangle
  StlPlain = 4,     // binary STL, coloured only when the request says so
  Vrml2 = 5,        // VRML 2.0
  Studio3ds = 6,    // 3DS
  PovRayMoray = 7,  // POV-Ray include, and a Moray UDO file beside it
  Pdf3D = 8,        // a 3D-PDF (File > Publish 3D-PDF only)
  // The pictures of Create Picture, which no Save As list offers.
  PictureJpeg = 9,
  PictureBmp = 10,
  PictureIcon = 11,
};

// What is written: one loaded file, the whole scene, or the 2D drawing (written as a scene
// file holding only the 2D data).
enum class TWriteSource : uint8_t { File, Scene, Drawing2D };

// The viewer start settings a scene file carries.
struct TViewerStart {
  uint8_t DisplayFlags = 0;  // kPublish... bits (model/state/publish_state.h)
  std::string Message;       // start message, at most 2000 characters
  int32_t StartView = -255;  // -1 slide show, -2 2D master view, 0 3D master view, n custom view
  bool ViewOnly = false;     // the header's view-only byte
  float Background[4] = {0, 0, 0, 0};  // red, green, blue, the gradient's top
  bool BackgroundBlend = false;
  float WireAngle = 0;
  float SmoothAngle = 0;
};

// The choices the save command made for the writer; each writer reads the part it needs.
struct TWriteOptions {
  // Scene file and viewer program: which data go in, and how the viewer starts.
  bool Include2D = true;
  bool Include3D = true;
  TViewerStart Viewer;
  // Viewer program: its language (0 English, 1 German), the scene picture over its icon, the
  // result as a (password protected) zip archive.
  int Language = 0;
  bool WithIcon = false;
  std::vector<uint8_t> Icon;
  bool Zip = false;
  std::string ZipPassword;
  // With Zip the target is the archive; the entry is named by this file name.
  std::string ZipEntryName;
  // The program file a viewer copies (the save command fills it in).
  std::string ViewerProgram;
  // Mesh formats: colours per triangle, corner normals, the second file (UDO), the smoothing
  // angle.
  bool Coloured = false;
  bool Smooth = false;
  bool WithSecondFile = false;
  float SmoothAngle = 0;
  // 3DS: smoothing groups (made only with a SmoothAngle above 0), and the transparency in
  // percent of the materials of transparent shells.
  bool SmoothGroups = false;
  int32_t TransparencyPercent = 55;
  // VRML: the transparency of transparent shells (0..1).
  float ShellTransparency = 0.55f;
  // UDO: an edge between two facets is written when their normals differ by more than this
  // angle (degrees); open edges always are.
  float WireAngle = 20;
  // Pictures: the frame the command rendered before the writer runs (RGB, rows from the top),
  // and the JPEG quality (30..100). An icon file takes its image from Icon, FrameWidth pixels a
  // side.
  int FrameWidth = 0, FrameHeight = 0;
  std::vector<uint8_t> FrameRgb;
  // 3D-PDF: everything the document is made with besides the scene.
  TPdf3DOptions Pdf3D;
  int JpegQuality = 90;
};

// Opens a further target of a writer that writes more than one file (Targets[1] ...). The sink
// lives until the writer returns; null when it cannot be opened.
using TSinkOpener = std::function<TByteSink*(const std::string& path)>;

struct TWriteRequest {
  TWriterId Writer = TWriterId::None;
  TWriteSource Source = TWriteSource::File;
  int FileIndex = 0;  // the file of TWriteSource::File, 1..FileCount
  // Full paths: [0] the file the sink given to the writer writes; the rest are written beside it
  // through OpenFurther.
  std::vector<std::string> Targets;
  TWriteOptions Options;
  TSinkOpener OpenFurther;

  const std::string& Target() const;
  // The one file written, or 0 for the whole scene and the 2D drawing.
  int SavedFile() const { return Source == TWriteSource::File ? FileIndex : 0; }
};

// What a writer tells while it works: status texts, progress steps (each 5 percent of the
// bar) and warnings that do not end the write. The save command binds Text and Step to the
// window; unbound they go nowhere.
struct TWriteReport {
  std::function<void(const std::string&)> Text;
  std::function<void()> Step;
  std::vector<std::string> Warnings;  // shown after the write, each in its own box
  std::string Detail;                 // the system's reason for a failure (not shown)

  void Status(const std::string& text) const {
    if (Text) Text(text);
  }
  void ProgressStep() const {
    if (Step) Step();
  }
};

using TWriteFunction = TStatus (*)(const TSceneState& scene, const TWriteRequest& request,
                                   TByteSink& sink, TWriteReport& report);

// What the save command asks for a writer before it runs (bits of TWriterRow::Options).
enum : uint32_t {
  kAskSceneContent = 1,    // which of the 2D and 3D data go in
  kAskSmooth = 2,          // options box: "Include smooth Information"
  kAskColours = 4,         // options box: "Include Color Information"
  kAskSecondFile = 8,      // options box: "Create UDO-File", and overwriting that file
  kAskSmoothAsShown = 16,  // the smooth box starts unchecked while the view is not smooth shaded
};

struct TWriterRow {
  TWriterId Id;
  const char* Caption;    // the entry of the save dialog's filter list
  const char* Pattern;    // its pattern
  const char* Extension;  // forced on the typed name
  // A writer of two files: the second file's extension. A typed name ending in either
  // extension has it replaced by Extension.
  const char* SecondExtension;
  uint32_t Options;      // kAsk... bits
  bool WholeScene;       // can write the whole scene (else one loaded file only)
  uint8_t SaveKind;      // given to the saved file before the write (0: left as it is)
  TWriteFunction Write;  // null: not built yet, left out of the dialogs
};

// Every row, in id order.
std::span<const TWriterRow> WriterRows();
// The row of `id`, or null.
const TWriterRow* FindWriter(TWriterId id);
inline const TWriterRow* FindWriter(int id) { return FindWriter(static_cast<TWriterId>(id)); }
// True when this build has the writer.
bool WriterBuilt(TWriterId id);

// Runs the row of request.Writer over `scene` into `sink`. An exception of the writer (out of
// memory) ends it like a failed write. Refused when the writer is not built.
TStatus RunWriter(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                  TWriteReport& report);
// The same into request.Targets[0] (and the further targets the writer opens), each through a
// temporary file that replaces its target only when the writer succeeded, the first target
// first; a failed writer leaves every target as it was. report.Detail gets the system's reason
// for a failure.
TStatus RunWriter(const TSceneState& scene, const TWriteRequest& request, TWriteReport& report);

// The viewer start settings the program holds now (the last publish or native load, the
// background, the angles), as a save without the publish dialog writes them.
TViewerStart CurrentViewerStart();

}  // namespace vx

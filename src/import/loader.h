// Opening files and the loader dispatch: OpenFile (the one entry for every way a file is
// opened), LoadFile (new file record, load type by extension, reader run inside the import
// window, keep or roll back), LoadByType (the table of load types), the EXE scan for embedded
// scene data, the 2D hand-off and the after-load processing of a kept file.
//
// A failed, empty or cancelled load leaves the scene as it was: the new record and every node it
// got are given back to the pools, and the materials and palette colours taken by the read are
// returned. Readers that are not part of this build are empty entries of the load-type table;
// loading such a file says clearly that its format cannot be read yet. CAD files (IGES, STEP,
// VDA-FS, SAT, Parasolid) go to the CAD launcher of import/cad.
#pragma once

#include "model/constants.h"
#include "model/hooks.h"
#include "model/status.h"

#include <cstdint>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vx {

// Load types: the reader codes carried from a launcher through the import window.
enum : int {
  kLoadBinarySTL = 1,
  kLoadAsciiSTL = 2,
  kLoadSLP = 3,
  kLoadOBJ = 4,
  kLoadASC = 5,
  kLoadDXF3D = 6,
  kLoadSceneFile = 7,
  kLoadSLPGz = 8,
  kLoadExeDataV2 = 9,
  kLoadExeDataV3 = 10,
  kLoadExeDataV4 = 11,
  kLoadExeDataV5 = 12,
  kLoadExeDataV6 = 13,
  kLoad3DS = 15,
  kLoadVRML = 16,
  kLoadInventor = 17,
  kLoadExeDataV7 = 18,
  kLoadXGL = 19,
  kLoad2D = 100,
};

// The reader of a load type, as LoadByType runs it: how the read ended. A failed status whose
// message is not in the read's report yet is reported by LoadByType; a failed status never
// leaves the load kept.
using TLoadTypeReader = std::function<TStatus(const std::string& file_name)>;
// Binds (or with an empty function unbinds) the reader of a load type; subsystems bind their
// readers at start-up, tests bind fakes. ResetLoadTypeReaders restores the built-in table.
void SetLoadTypeReader(int load_type, TLoadTypeReader reader);
bool HasLoadTypeReader(int load_type);
void ResetLoadTypeReaders();

// The CAD import launcher (kind 1 IGES, 2 STEP, 3 VDA-FS, 4 SAT, 5 Parasolid); it runs its own
// window. Unbound (the default, and after ResetLoadTypeReaders), LoadCADFile of import/cad runs.
using TCADLauncher = std::function<void(int kind, const std::string& file_name)>;
void SetCADFileLauncher(TCADLauncher launcher);

// The open dialog's 27 filters.
const std::vector<TFileFilter>& OpenDialogFilters();
constexpr int kFilterDxf3D = 21;

// OpenFile and LoadFile read regular files only: a name that does not lead to one is refused
// with OpenErrorText, before anything is opened, and the next name goes on.
void OpenFile(bool show_dialog);
void LoadFile();
// The message of a file that cannot be read, from its FileReadProblem (model/byte_source.h).
std::string OpenErrorText(const std::string& problem);
// Loads one file the way File > Load does (without its dialog); the new file record's index, or
// 0 when nothing was kept.
int LoadSingleFile(const std::string& path);
void LoadByType(const std::string& file_name, int load_type);

// Launchers: the import window with a caption runs LoadByType for one load type.
void StartImport(const std::string& type_label, const std::string& file_name, int load_type);
void Start2DImport(const std::string& file_name);
// The 2D import as a load type: its outcome goes to the 2D state (Data2DLoaded, the drawing), so
// its status is always Ok.
TStatus Load2DFile(const std::string& file_name);
// 2D import of the 2D subsystem; unbound it says that 2D drawings cannot be read yet.
bool Import2DCADFile(const std::string& file_name);

// For the native readers when their load is cancelled: frees annotations from first_annotation
// on, the custom views the load created, and files first_file + 1 .. first_file + file_count - 1
// (every node back to the pools); Files shrinks to first_file + 1 entries. The caller restores
// FileCount.
void DiscardPartialLoad(int first_file, int file_count, int first_annotation);

// The import progress window's logic; the application shows it through Ui().RunImportWindow.
struct TImp_Form {
  std::string Caption = "Import";
  std::string TypeLabel = "Import - File";
  std::string Label1;
  bool Label1Visible = false;
  std::string La_FileName;
  int ModalResult = 0;
  static constexpr int kClientWidth = 323, kClientHeight = 103;

  void SetFile(const std::string& file_name, int load_type);
  void StartLoadRun();
  TImportWindowView View() const;
};
// The window running now, or null.
TImp_Form* Imp_Form();

struct TWindowRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
// FormShow's placement: centred over the owner, kept inside the screen (right and bottom edges
// at most the screen size, left and top at least 0).
TWindowRect ImportWindowPlacement(const TWindowRect& owner, int screen_width, int screen_height,
                                  int width, int height);

// ---- Parts of the dispatch, exposed for their tests ----

// The display name: no folder, cut before the extension; "x.slp.gz" gives "x".
std::string LoadDisplayName(const std::string& path);
// Binary when any byte at offsets 84..254 of the first 255 bytes is above 127.
bool IsBinaryHead(std::span<const uint8_t> head);
// n, or n + "__" + k with the smallest k from 1 that no loaded file is named.
std::string UniqueFileName(const std::string& name);
// True when a loaded file has exactly this name.
bool FileNameLoaded(const std::string& name);

struct TExeScan {
  bool Found = false;
  uint8_t Version = 0;  // '2'..'5' as characters, or 6, 7, 8
  uint8_t MinorVersion = 0;
  bool ViewOnly = false;
  int64_t Offset = 0;
};
constexpr int64_t kExeDataStart = 350000;
constexpr int64_t kExeScanLength = 1500000;
// Looks for "VXL", a version byte and "Start2" from kExeDataStart over kExeScanLength bytes.
TExeScan ScanExeData(const std::string& path);

// The after-load processing of the files from LoadFileIndex on (cad: a CAD launcher ran
// without a reported failure).
void AfterLoadProcessing(bool cad);

}  // namespace vx

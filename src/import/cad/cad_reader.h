// CAD files (IGES, STEP; VDA-FS, SAT and Parasolid are refused): the launcher LoadCADFile, which
// chooses the faceting values (faceter options dialog, Read All, silent mode), and the CAD
// import window's run over the import layer (cad/occt_bridge.h). The run turns the layer's
// messages into the window's progress texts, a name tree of assemblies and parts and a list of
// facet groups, hands every triangle to AddTriangle and builds the groups into shells named by
// their assembly paths. A failed or cancelled run leaves no shells; the loader then drops the
// file record.
#pragma once

#include "import/cad/occt_bridge.h"
#include "model/hooks.h"
#include "model/state/load_state.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vx {

struct TNameNode;

// Import kinds, from the extension.
enum : uint8_t {
  kCADKindIGES = 1,
  kCADKindSTEP = 2,
  kCADKindVDA = 3,
  kCADKindSAT = 4,
  kCADKindParasolid = 5,
};

// IGES and STEP; the other kinds have no reader in this build.
bool CADKindReadable(int kind);

// Loads one CAD file into the file record Files[LoadFileIndex]; the outcome is in the record and
// in LoadFailureReported (set after Cancel in the dialog, a refused kind or a failed run).
void LoadCADFile(int kind, const std::string& file_name);

// The CAD import window of one run. While it runs, g.Load.CADImportBox points to it, through
// which the layer's callbacks reach it.
struct TImp_HWLibBox {
  TCADImportWindowView View;
  uint8_t ImportKind = 0;
  int32_t SurfaceCount = 0;
  int32_t BrepCount = 0;
  int32_t SpinnerIndex = -1;
  std::chrono::steady_clock::time_point LastSpinnerStep;
  std::chrono::steady_clock::time_point LastShown;  // the window was last told of a change
  int ModalResult = mrNone;
  bool RunFailed = false;
  std::unique_ptr<TNameNode> NameTreeRoot;
  TNameNode* NameTreeCurrent = nullptr;

  TImp_HWLibBox();
  ~TImp_HWLibBox();

  // Clears the counts, stores the kind and sets the title by kind ("Import IGS - File", ...).
  void LoadImportLibrary(uint8_t kind);
  // Stores the parameters of the run and shows the file name without its folder.
  void SetFParams(const std::string& file_name, const TFacetValues& values);
  // One import run of FacetParams.FileName into Files[LoadFileIndex].
  void ReadIGSFile();
  // The window's start: the run, then the modal result OK.
  void StartImportRun();
  // Tells the window of changed texts; at most every 50 ms unless `now`.
  void Show(bool now);
};

// The callbacks the run gives to the import layer (also driven directly by tests).
void CADMessageCallback(const char* text);
void CADFacetCallback(const TCADFacet* facet);

// Replaces the names of the groups that have a name-tree node by their assembly paths, joined
// by "-:-"; a part that is the only child of an assembly below the root is named by the
// assembly's path when some group meets that rule.
void MakeCADGroupNames();

}  // namespace vx

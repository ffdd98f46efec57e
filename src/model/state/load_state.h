// The running load: which files are being read, how the read is going, what the reader found
// (facet groups, units, the version of native data).
#pragma once

#include "model/state/scene_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TReadReport;
struct TImp_Form;
struct TImp_HWLibBox;

// Bits of LoadFlags.
enum : uint8_t {
  kLoadFlagStl = 1,
  kLoadFlagSlp = 2,
  kLoadFlagNative = 4,
  kLoadFlagNativeInExe = 8,
  kLoadFlagPublished = 16,
};

// The faceting values of a CAD import, in the order the faceter options dialog shows them.
struct TFacetValues {
  float ChordHeight = 0.025f;    // millimetres
  float AngleTolerance = 15.0f;  // degrees
  float MaxEdgeLength = 0;       // millimetres; 0 = not used
  float MaxAspectRatio = 0;      // 0 = not used
  int32_t ReadBlanked = 0;       // 1 = also read blanked entities
  int32_t CreateBreps = 0;       // 1 = create B-reps where available
};

// The faceting parameters of the running CAD import.
struct TFacetParams {
  std::string FileName;  // full path
  TFacetValues Values;
};

struct TLoadState {
  int32_t LoadFileIndex = 0;
  int32_t FileCountBeforeLoad = 0;
  bool LoadingFiles = false;
  uint8_t LoadFlags = 0;
  std::vector<TSceneMaterial> ImportColors;  // colour number n is element n - 1
  std::vector<std::string> LoadFileList;
  std::string LoadFileName;
  int32_t FilesToLoad = 0;     // names of the running open command still to load
  bool ReadAllFiles = false;   // Read All was pressed in the faceter options of this command
  TFacetValues ReadAllParams;  // the values kept for Read All
  TFacetParams FacetParams;    // of the running CAD import
  // The CAD import program's limits: the memory an import may take (MB), and how long the
  // program may hear nothing from it before it is taken for frozen and ended (ms).
  int32_t CADMemoryLimitMB = 4096;
  int32_t CADSilenceLimitMs = 30000;
  TImp_HWLibBox* CADImportBox = nullptr;  // the CAD import window of the running load, or null
  int32_t OpenDialogFilterIndex = 1;      // the open dialog's last filter, from 1

  // The running read.
  bool LoadSucceeded = false;
  bool LoadFailureReported = false;
  bool LoadCancelled = false;
  bool FacetsAdded = false;
  bool EscCheckEnabled = true;
  bool ShellsPrebuilt = false;
  // The read's prebuilt shells hold no two vertices at one position (a scene file's shells, which
  // the reader welds as it reads them): edge matching numbers positions by vertex.
  bool PrebuiltVerticesDistinct = false;
  // The read's prebuilt shells have their facets linked across their edges already, exactly as
  // the edge matching would link them.
  bool PrebuiltLinks = false;
  bool KeepShellOrder = false;
  float ProgressThreshold = 5.0f;
  int64_t BytesRead = 0;
  std::string ImportFileName;  // file and load type of the running import window
  int32_t ImportLoadType = 0;
  TImp_Form* ImportForm = nullptr;    // the import window of the running load, or null
  TReadReport* ReadReport = nullptr;  // messages of the running read, shown when it ends; or null

  // Facet groups of a VRML or CAD import: entry i of the four lists describes group i; entry 0
  // is "All Facets". First and last count accepted facets from 1; last is 0 while open.
  std::vector<std::string> ImportGroupNames;
  std::vector<int32_t> ImportGroupFirst;
  std::vector<int32_t> ImportGroupLast;
  std::vector<void*> ImportGroupNodes;  // name-tree node of the group, or null
  int32_t ImportFacetCount = 0;

  uint8_t LoadedVersion = 8;  // version bytes of native data being loaded
  uint8_t LoadedMinorVersion = 5;
  float CADUnitScale = 1.0f;  // millimetres per file unit (0: unknown)
  std::string CADUnitString;
  float ImportScaleFactor = 1.0f;
  bool ViewOnlyData = false;    // the scene data of the EXE being loaded is view-only
  int64_t SceneDataOffset = 0;  // offset of the scene data found in an EXE

  // Time charged to each phase of loading (model/load_phases.h): seconds per phase, the running
  // phase and the clock reading of its start (0: not started).
  double PhaseSeconds[16] = {};
  int32_t CurrentPhase = 0;
  double PhaseMark = 0;
};

}  // namespace vx

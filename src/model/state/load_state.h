// The running load: which files are being read, how the read is going, what the reader found
// (facet groups, units, the version of native data).
#pragma once

#include "model/state/scene_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TByteSource;
struct TImp_Form;

// Bits of LoadFlags.
enum : uint8_t {
  kLoadFlagStl = 1,
  kLoadFlagSlp = 2,
  kLoadFlagNative = 4,
  kLoadFlagNativeInExe = 8,
  kLoadFlagPublished = 16,
};

struct TLoadState {
  int32_t LoadFileIndex = 0;
  int32_t FileCountBeforeLoad = 0;
  bool LoadingFiles = false;
  uint8_t LoadFlags = 0;
  std::vector<TSceneMaterial> ImportColors;  // colour number n is element n - 1
  std::vector<std::string> LoadFileList;
  std::string LoadFileName;
  int32_t FilesToLoad = 0;  // names of the running open command still to load
  bool ReadAllFiles = false;
  int32_t OpenDialogFilterIndex = 1;  // the open dialog's last filter, from 1

  // The running read.
  bool LoadSucceeded = false;
  bool LoadFailureReported = false;
  bool LoadCancelled = false;
  bool FacetsAdded = false;
  bool EscCheckEnabled = true;
  bool ShellsPrebuilt = false;
  bool KeepShellOrder = false;
  float ProgressThreshold = 5.0f;
  int64_t BytesRead = 0;
  std::string ImportFileName;  // file and load type of the running import window
  int32_t ImportLoadType = 0;
  TImp_Form* ImportForm = nullptr;  // the import window of the running load, or null

  // Facet groups of a VRML or CAD import: entry i of the four lists describes group i; entry 0
  // is "All Facets". First and last count accepted facets from 1; last is 0 while open.
  std::vector<std::string> ImportGroupNames;
  std::vector<int32_t> ImportGroupFirst;
  std::vector<int32_t> ImportGroupLast;
  std::vector<void*> ImportGroupNodes;  // name-tree node of the group, or null
  int32_t ImportFacetCount = 0;

  // Buffered byte reader of the text formats.
  TByteSource* LineReaderFile = nullptr;
  uint8_t LineBuffer[1024] = {};
  int32_t LineBufferCount = 0;
  int32_t LineBufferPos = 0;
  bool LineReaderEOF = false;
  bool LineReaderSawCR = false;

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

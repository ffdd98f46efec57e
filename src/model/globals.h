// Program-wide state: the scene, the load state, the mesh work state, the start-up state and
// the settings, in one record with one instance. Every subsystem reads and writes it directly;
// ResetProgramState() returns it to the start values (tests call it before each case).
#pragma once

#include "model/drawing2d.h"
#include "model/pool.h"
#include "model/scene.h"
#include "model/settings_values.h"
#include "model/view_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TByteSource;

// One colour of the material table or of the import colour table.
struct TSceneMaterial {
  int32_t UseCount = 0;
  int32_t ExportIndex = 0;
  float Red = 0, Green = 0, Blue = 0;
  float Alpha = 1;
};

// Shell identity kept across a re-split.
struct TOldShell {
  std::string Name;
  std::string Path;
  TFacet* FirstFacet = nullptr;
  int32_t NewIndex = 0;
  uint8_t Transparent = 0;
  uint8_t Visible = 1;
};

// Bits of LoadFlags.
enum : uint8_t {
  kLoadFlagStl = 1,
  kLoadFlagSlp = 2,
  kLoadFlagNative = 4,
  kLoadFlagNativeInExe = 8,
  kLoadFlagPublished = 16,
};

// Node pools of the scene lists; every list node of every shell comes from here.
struct TScenePools {
  TNodePool<TFacet> Facets{65536};
  TNodePool<TVertex> Vertices{131072};
  TNodePool<TMeshEdge> MeshEdges;
  TNodePool<TBadEdge> BadEdges;
  TNodePool<TSectionSegment> SectionSegments;
  TNodePool<TSectionContourNode> SectionContours;
  void Release() {
    Facets.Release();
    Vertices.Release();
    MeshEdges.Release();
    BadEdges.Release();
    SectionSegments.Release();
    SectionContours.Release();
  }
};

struct TProgramState {
  // Scene.
  std::vector<TFileSet> Files{1};  // from index 1
  int32_t FileCount = 0;
  int32_t CurrentFileIndex = 0;
  int32_t LoadFileIndex = 0;
  int32_t FileCountBeforeLoad = 0;
  bool LoadingFiles = false;
  uint8_t LoadFlags = 0;
  bool Data3DLoaded = false, Data2DLoaded = false;
  std::vector<TSceneMaterial> Materials{1};  // from index 1
  int32_t MaterialCount = 0;
  std::vector<TSceneMaterial> ImportColors;  // colour number n is element n - 1
  int32_t RandomColorIndex = 1;
  std::vector<TOldShell> OldShells;  // from index 1 while a re-split runs
  std::vector<TcView> CustomViews;
  std::vector<TAnimation> Animations;

  // Load state of the running read.
  bool LoadSucceeded = false;
  bool LoadFailureReported = false;
  bool LoadCancelled = false;
  bool FacetsAdded = false;
  bool EscCheckEnabled = true;
  bool ShellsPrebuilt = false;
  bool KeepShellOrder = false;
  float ProgressThreshold = 5.0f;
  int64_t BytesRead = 0;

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

  // Mesh work state.
  bool OperationFailed = false;
  bool MeshChecked = false;
  bool ShellsRebuilt = false;
  bool RepairMeshChanged = false;
  float MotionPercent = 0;
  bool SectionShown = false;  // the section view is on (View > Section ticked)

  // Start-up state.
  bool ViewerMode = false;
  bool ExeCarriesData = false;
  bool SilentMode = false;
  std::string OutputExeName, ZipPassword, StartMessage;
  std::string OwnExePath, HelpFileName, LogoResourceName;
  std::vector<std::string> LoadFileList;
  std::string LoadFileName;
  std::string UpdateAnswer;
  std::vector<std::string> RecentFiles;  // at most 8, most recent first
  bool TrueColorDisplay = true;
  uint8_t LocaleUnits = 1;
  bool WheelMousePresent = true;
  bool OpenGLFailed = false;
  bool ShowTips = false;

  // Settings.
  TSettingValues Settings;
  bool SettingsChanged = false;
  float PenWidths[8] = {0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f};
  uint32_t CustomColorValues[16] = {};
  bool DrawStripsActive = true;

  // ---- Element tree and typed constants ----


  // ---- Settings store and resources ----


  // ---- 2D drawing ----
  std::unique_ptr<TGeometry2D> Drawing2D;  // the loaded drawing, or empty
  // The 2D colour table, from index 1, indexed by the entities' colour numbers. Records of the
  // material layout: Red, Green, Blue, Alpha (0..1); UseCount holds the colour's print pen width
  // in thousandths of a millimetre (0 or less: not set); ExportIndex is free for use counting.
  std::vector<TSceneMaterial> Colors2D{1};
  // Advances of the outline font's glyphs by character code, recorded by the font set-up; the
  // text boxes of the drawing read CellIncX.
  TGlyphMetrics FontGlyphMetrics[256] = {};


  // ---- Scene freeing and shell edits ----


  // ---- Readers ----
  float ImportScaleFactor = 1.0f;  // applied to the file after loading (small VRML models: 1000)


  // ---- Display ----

};

// The one instance. Its node pools live beside it so a reset frees every node at once.
extern TProgramState g;
extern TScenePools gPools;

// Frees the whole scene (every node of every list) and returns every variable to its start value.
void ResetProgramState();

}  // namespace vx

// Program-wide state: the scene, the load state, the mesh work state, the start-up state and
// the settings, in one record with one instance. Every subsystem reads and writes it directly;
// ResetProgramState() returns it to the start values (tests call it before each case).
#pragma once

#include "model/constants.h"
#include "model/display_records.h"
#include "model/drawing2d.h"
#include "model/element_tree.h"
#include "model/annotations.h"
#include "model/pick_records.h"
#include "model/pool.h"
#include "model/rp_platform.h"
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
  TVirtualTree ElementTree;  // files, assemblies and shells of the element list
  // Live copies of the addresses (replaced from the machine-wide settings at start; the update
  // link later by the one the online version answer sends).
  std::string SupportMail{DefaultSupportMail};
  std::string WebAddress{DefaultWebAddress};
  std::string LanguageCode{DefaultLanguageCode};
  std::string UpdateInfoUrl{DefaultWebAddress};

  // ---- Settings store and resources ----
  std::vector<TRPPlatform> PlatformList{1};  // entry 0 the active copy, 1..N the stored ones
  std::vector<TRPPlatform> PlatformListEdit;
  // The current background, taken from the Back_ settings on a new scene and the first start.
  float BackgroundRed = 0, BackgroundGreen = 0, BackgroundBlue = 0, BackgroundTop = 0;
  bool BackgroundBlend = false;

  // ---- 2D drawing ----
  std::unique_ptr<TGeometry2D> Drawing2D;  // the loaded drawing, or empty
  // The 2D colour table, from index 1, indexed by the entities' colour numbers. Records of the
  // material layout: Red, Green, Blue, Alpha (0..1); UseCount holds the colour's print pen width
  // in thousandths of a millimetre (0 or less: not set); ExportIndex is free for use counting.
  std::vector<TSceneMaterial> Colors2D{1};
  // Advances of the outline font's glyphs by character code, recorded by the font set-up; the
  // text boxes of the drawing read CellIncX.
  TGlyphMetrics GlyphMetrics[256] = {};


  // ---- Scene freeing and shell edits ----
  // Dimensions, notes and background items in drawing order. An entry is null only between
  // FreeAnnotation and the caller's removal of the entry.
  std::vector<std::unique_ptr<TAnnotation>> Annotations;
  int32_t ActiveAnnotationIndex = -1;  // selected annotation, -1 none
  bool RepairToolActive = false;       // the repair tool is open (its menu item ticked)
  bool RPLayoutToolActive = false;     // the build-platform layout tool is open
  // Scratch of the vertex re-weld (InsertOrMatchVertex): the list it fills and the vertices that
  // lost their place to an equal one and wait for FreeReplacedVertices.
  TVertex* WeldListHead = nullptr;
  TVertex* WeldListTail = nullptr;
  std::vector<TVertex*> ReplacedVertexQueue;
  bool OpenEdgeTableBuilt = false;  // BuildOpenEdgeTable ran and no facet was freed since

  // ---- Readers ----
  int32_t FilesToLoad = 0;        // names of the running open command still to load
  bool ReadAllFiles = false;
  uint8_t LoadedVersion = 8;      // version bytes of native data being loaded
  uint8_t LoadedMinorVersion = 5;
  float CADUnitScale = 1.0f;      // millimetres per file unit (0: unknown)
  std::string CADUnitString;
  float ImportScaleFactor = 1.0f;
  std::string ImportFileName;     // file and load type of the running import window
  int32_t ImportLoadType = 0;
  int32_t OpenDialogFilterIndex = 1;  // the open dialog's last filter, from 1
  bool ViewOnlyData = false;      // the scene data of the EXE being loaded is view-only
  int64_t SceneDataOffset = 0;    // offset of the scene data found in an EXE


  // ---- Display ----
  TCamera ViewState;                  // the one camera
  TRenderState CurrentRenderState;    // what the next frame is drawn from
  TSavedView PreviousView, SavedView;
  TSavedView StandardViewStore[2];    // 0: the 3D camera kept in 2D, 1: the 2D camera kept in 3D
  bool WheelViewStored = false;
  uint8_t ZoomInMode = 0;
  TViewport Viewport;
  double AspectRatio = 1.0;           // viewport width / height
  TGLDrawState DrawFlags;
  TViewChecks ViewChecks;
  bool FullScreenActive = false;      // the full-screen window shows the scene
  int32_t InfoFileIndex = 0, InfoShellIndex = 0;  // chosen in the information tool; 0 = all
  // Picture export at a fixed scale (ExportScale 0: none), in the export's units.
  float ExportScale = 0, ExportWidth = 0, ExportUnitFactor = 1;
  TVector3 ExplodeOffset;
  // Section plane: normal and distance D, side mode (1..4) and kept side (+1 / -1).
  float SectionPlane[4] = {0, 0, 1, 0};
  uint8_t SectionSideMode = 1;
  float SectionSide = 1;
  // Context state of the main view.
  bool GLReady = false;
  bool AccumBufferAvailable = false;
  bool HardwareAccelerationUsed = false;
  float MaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  // Corner numbers of the last tessellated face, three per triangle.
  std::vector<int32_t> TessIndices;

  // ---- glyph lists ----
  // First of the 256 glyph display lists of the current context (0: none); GlyphMetrics
  // above holds their metrics. The saved pair is what the latest BuildFontLists replaced, put
  // back by DeleteFontLists.
  uint32_t FontListBase = 0;
  uint32_t SavedFontListBase = 0;
  TGlyphMetrics SavedGlyphMetrics[256] = {};


  // ---- Main window ----
  // Batch publishing options of the command line (beside SilentMode, OutputExeName,
  // ZipPassword and StartMessage above).
  bool CreateZip = false;
  uint8_t ViewerLanguage = 0;  // 0 English, 1 German
  bool ViewerStartCancelled = false;  // the user aborted the viewer's start dialog

  // ---- Shell drawing and frame paint ----
  float PaintTransparency = 0.55f;  // alpha of transparent shells: Transparency / 100
  float HighlightColour[4] = {1, 0, 0, 1};
  float FramesPerSecond = 100.0f;   // smoothed frame rate of the main view
  float SmoothedFrameTime = 0;      // twice the smoothed frame time, seconds
  bool FastMoveActive = false;      // automatic fast move in force
  bool ViewInMotion = false;        // the next frame uses the simplified display; consumed
  bool SkipPictureNotesOnce = false;
  float PixelAspect = 1.0f;
  TToolPanelState ToolPanels;
  // Element-tree nodes: the selection, the shells the transform tools highlight, the shells
  // the highlight timer blinks, and the element picked with the explode tool.
  std::vector<TVTNode*> SelectedShells, ExplodeShells, HintShells;
  TVTNode* ExplodePickedNode = nullptr;
  // The element under the mouse of the measuring tools (kind 32: a whole element).
  int32_t HoverElementKind = 0, HoverElementFile = 0, HoverElementShell = 0;
  TMatrix4 DragRotation;  // running rotation drag, about DragRotationCentre
  TVector3 DragRotationCentre;
  std::string D2D_InfoText;  // hint line of the 2D panel

  // ---- Geometry kernel ----
  // Nearest wall found so far by the wall-thickness probe (RayHitsFacetBackwards); the analysis
  // sets it to 1e35 at the start of each facet and lowers it to each nearer wall.
  float WallSearchLimit = 1e35f;

  // ---- Picking and navigation ----
  TPickSlot PickRecord[3];       // slots 1 and 2; element 0 unused
  int32_t MeasurePickCount = 1;  // the slot the measuring tool's next pick fills
  bool FacetMarksPresent = false;
  TInteractionModes Modes;
  TPickPanelState PickPanel;
  TNavigationState Nav;
  // Bumped whenever shell geometry is rebuilt or its bounds recomputed; the pick index of a
  // shell is rebuilt when it was made at another count.
  uint64_t MeshEditCount = 0;
  uint32_t FacetVisitEpoch = 0;  // TFacet::VisitStamp == this: visited by the running walk
  std::shared_ptr<TPickIndexCache> PickIndex;

  // ---- View input ----
  // The press of the view's mouse handlers (panel pixels) and what it set up; the zoom-window
  // state is ZoomInMode, the window selection Modes.RubberBandActive, the drag flags Nav's.
  int32_t InputMouseDownX = 0, InputMouseDownY = 0;
  bool MouseMovedSinceDown = false;  // left the 5-pixel square around the press
  bool ViewClick = false;            // the press was not taken by a tool
  bool HandleDragging = false;       // a part is dragged on the drag or explode panel
  int32_t AnnotationUnderMouse = -1;
  int32_t AnnotationDragPart = 0;
  int32_t RubberBandStartX = 0, RubberBandStartY = 0, RubberBandEndX = 0, RubberBandEndY = 0;
  bool Move2DStarted = false;
  int32_t Move2DStart[2] = {0, 0}, Move2DEnd[2] = {0, 0};
  uint8_t RepairPickKind = 1;  // 1 facet .. 6 connected facets
  int32_t InputCursorId = 0;   // cursor id last set
  int32_t WheelDelta = 0;      // wheel units still to apply (parts of a notch)
  float MotionScale = 1;       // scale of the running 3D-mouse event
  uint32_t LastSensorTick = 0; // 0 at rest
  float ExplodeShellsColour[4] = {1, 0, 0, 1};
  int32_t PopupPage = 0;
  float InputDragAngle = 0;    // angle of the running part rotation drag
};

// The one instance. Its node pools live beside it so a reset frees every node at once.
extern TProgramState g;
extern TScenePools gPools;

// Frees the whole scene (every node of every list) and returns every variable to its start value.
void ResetProgramState();

}  // namespace vx

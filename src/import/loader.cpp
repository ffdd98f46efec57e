#include "import/loader.h"

#include "import/common/published_program.h"

#include "import/3ds/3ds_reader.h"
#include "import/asc/asc_reader.h"
#include "import/cad/cad_reader.h"
#include "import/common/intake.h"
#include "import/common/read_report.h"
#include "import/dxf/dxf_reader.h"
#include "import/obj/obj_reader.h"
#include "import/stl/stl_reader.h"
#include "import/vrml/vrml_reader.h"
#include "import/xgl/xgl_reader.h"
#include "model/annotations.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_free.h"
#include "model/scratch.h"
#include "model/services.h"
#include "model/smoothing.h"
#include "model/strips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>

namespace vx {

namespace {

// ---- Freeing what a load created ---------------------------------------------------------------

template <class T>
void FreeList(TNodePool<T>& pool, T*& head) {
  while (head) {
    T* next = head->Next;
    pool.Free(head);
    head = next;
  }
}

void FreeShellNodes(TShell& shell) {
  FreeList(gPools.Facets, shell.Facets);
  FreeList(gPools.Vertices, shell.Vertices);
  FreeList(gPools.BadEdges, shell.BadEdges);
  FreeList(gPools.MeshEdges, shell.FeatureEdges);
  FreeList(gPools.MeshEdges, shell.CreaseEdges);
  FreeList(gPools.SectionSegments, shell.SectionSegments);
  FreeList(gPools.SectionContours, shell.SectionContours);
  shell.FacetsTail = nullptr;
  shell.VerticesTail = nullptr;
  shell.BadEdgesTail = nullptr;
  shell.FeatureEdgesTail = shell.CreaseEdgesTail = nullptr;
  shell.SectionSegmentsTail = nullptr;
  shell.FacetCount = shell.VertexCount = shell.BadEdgeCount = 0;
}

// Gives every node of a file record back to the pools and leaves it without shells.
void FreeFileNodes(TFileSet& file) {
  FreeList(gPools.Facets, file.RawFacets);
  file.RawFacetsTail = nullptr;
  FreeList(gPools.Vertices, file.RawVertices);
  for (TShell& shell : file.Shells) FreeShellNodes(shell);
  file.Shells.assign(1, TShell());
  file.ShellCount = 0;
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
}

// Removes file record `index` (its nodes already freed) and its custom-view states.
void RemoveFileRecord(int index) {
  if (index < 1 || index >= static_cast<int>(g.Scene.Files.size())) return;
  FreeFileNodes(g.Scene.Files[index]);
  g.Scene.Files.erase(g.Scene.Files.begin() + index);
  if (index <= g.Scene.FileCount) --g.Scene.FileCount;
  for (TcView& view : g.Scene.CustomViews)
    if (static_cast<int>(view.FileStates.size()) > index)
      view.FileStates.erase(view.FileStates.begin() + index);
  if (g.Scene.CurrentFileIndex > g.Scene.FileCount) g.Scene.CurrentFileIndex = g.Scene.FileCount;
}

void RemoveShell(int file_index, int shell_index) {
  TFileSet& file = g.Scene.Files[file_index];
  if (shell_index < 1 || shell_index > file.ShellCount) return;
  FreeShellNodes(file.Shells[shell_index]);
  file.Shells.erase(file.Shells.begin() + shell_index);
  --file.ShellCount;
  DropShellFromAnnotations(file_index, shell_index);
  for (TcView& view : g.Scene.CustomViews) {
    if (static_cast<int>(view.FileStates.size()) <= file_index) continue;
    auto& states = view.FileStates[file_index];
    if (static_cast<int>(states.size()) > shell_index) states.erase(states.begin() + shell_index);
  }
}

// What a load may change besides its own record, restored when the record is dropped.
struct TLoadSnapshot {
  int32_t MaterialCount = 0;
  int32_t RandomColorIndex = 1;
  bool Data3DLoaded = false;
};

void RollBack(const TLoadSnapshot& before) {
  if (g.Scene.MaterialCount > before.MaterialCount) {
    g.Scene.MaterialCount = before.MaterialCount;
    g.Scene.Materials.resize(g.Scene.MaterialCount + 1);
  }
  g.Scene.RandomColorIndex = before.RandomColorIndex;
  if (!before.Data3DLoaded) g.Scene.Data3DLoaded = false;
  g.Load.ImportColors.clear();
}

// ---- The load-type table -----------------------------------------------------------------------

// The file record values of the formats that are saved as native scene files.
void MarkNativeSaved(uint8_t source_kind) {
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  g.Load.LoadFlags = kLoadFlagStl | kLoadFlagPublished;
  file.DirectSave = 0;
  file.SaveKind = 2;
  file.SourceKind = source_kind;
}

void FinishMeshFormat(uint8_t source_kind) {
  MarkNativeSaved(source_kind);
  MakeSingleShell(g.Load.LoadFileIndex);
}

TStatus LoadOBJ(const std::string& name) {
  const TStatus status = ImportOBJ(name);
  FinishMeshFormat(5);
  return status;
}

TStatus LoadASC(const std::string& name) {
  const TStatus status = ImportASC(name);
  FinishMeshFormat(5);
  return status;
}

TStatus LoadDXF3D(const std::string& name) {
  const TStatus status = ImportDXF3D(name);
  FinishMeshFormat(2);
  return status;
}

// The XGL and 3DS readers build their shells themselves.
TStatus Load3DS(const std::string& name) {
  const TStatus status = Import3DSFile(name);
  MarkNativeSaved(5);
  return status;
}

TStatus LoadXGL(const std::string& name) {
  Ui().StatusBarText("Loading XGL File");
  const TStatus status = ImportXGL(name);
  MarkNativeSaved(5);
  EndLoadStatus();
  return status;
}

std::map<int, TLoadTypeReader>& ReaderTable() {
  static std::map<int, TLoadTypeReader> table;
  return table;
}

TCADLauncher& CADLauncher() {
  static TCADLauncher launcher;
  return launcher;
}

void BindBuiltInReaders() {
  auto& t = ReaderTable();
  t.clear();
  t[kLoadBinarySTL] = ReadBinarySTL;
  t[kLoadAsciiSTL] = ReadAsciiSTL;
  t[kLoadSLP] = ReadSLP;
  t[kLoadOBJ] = LoadOBJ;
  t[kLoadASC] = LoadASC;
  t[kLoadDXF3D] = LoadDXF3D;
  t[kLoadSLPGz] = ReadSLPGz;
  t[kLoadXGL] = LoadXGL;
  t[kLoadVRML] = [](const std::string& name) { return LoadVRML(name, kVrmlKindVRML); };
  t[kLoadInventor] = [](const std::string& name) { return LoadVRML(name, kVrmlKindInventor); };
  t[kLoad3DS] = Load3DS;
  t[kLoad2D] = Load2DFile;
}

std::map<int, TLoadTypeReader>& Readers() {
  static bool bound = false;
  if (!bound) {
    BindBuiltInReaders();
    bound = true;
  }
  return ReaderTable();
}

// Formats whose reader may still be missing, as the message names them.
const char* FormatLabel(int load_type) {
  switch (load_type) {
    case kLoadSceneFile:
      return "Vexlora";
    case kLoadExeDataV2:
    case kLoadExeDataV3:
    case kLoadExeDataV4:
    case kLoadExeDataV5:
    case kLoadExeDataV6:
    case kLoadExeDataV7:
      return "Vexlora EXE";
    case kLoad3DS:
      return "3DS";
    case kLoadVRML:
      return "VRML";
    case kLoadInventor:
      return "Inventor";
    case kLoadXGL:
      return "XGL/ZGL";
    default:
      return nullptr;
  }
}

TStatus NotReadable(const std::string& format, const std::string& file_name) {
  return LoadError(format + " Files cannot be read by this version yet:\r\n" + file_name,
                   TStatusCode::Refused);
}

}  // namespace

void SetLoadTypeReader(int load_type, TLoadTypeReader reader) {
  if (reader)
    Readers()[load_type] = std::move(reader);
  else
    Readers().erase(load_type);
}

bool HasLoadTypeReader(int load_type) { return Readers().count(load_type) > 0; }

void ResetLoadTypeReaders() {
  BindBuiltInReaders();
  CADLauncher() = nullptr;
}

void SetCADFileLauncher(TCADLauncher launcher) { CADLauncher() = std::move(launcher); }

const std::vector<TFileFilter>& OpenDialogFilters() {
  static const std::vector<TFileFilter> filters = [] {
    const std::string all =
        "*.vxl;*.stl;*.slp;*.wrl;*.igs;*.iges;*.stp;*.step;*.sat;*.vda;*.x_t;*.x_b;*.iv;*.obj;"
        "*.asc;*.xgl;*.zgl;*.3ds;*.prj;*.pli;*.slp.gz;*.exe;*.dxf;*.dwg;*.plt;*.plo;*.hpg;*.hp2;"
        "*.hgl;*.hg;*.hpgl";
    std::string no_exe = all;
    no_exe.erase(no_exe.find("*.exe;"), 6);
    return std::vector<TFileFilter>{
        {"All supported Files", all},
        {"All supported Files (except *.exe)", no_exe},
        {"3D-Files",
         "*.vxl;*.stl;*.slp;*.wrl;*.igs;*.iges;*.stp;*.step;*.sat;*.vda;*.x_t;*.x_b;*.iv;*.obj;"
         "*.asc;*.xgl;*.zgl;*.3ds;*.prj;*.pli;*.dxf;*.slp.gz;*.exe"},
        {"3D-Basic-Files",
         "*.vxl;*.stl;*.slp;*.wrl;*.iv;*.obj;*.asc;*.xgl;*.zgl;*.3ds;*.prj;*.pli;*.slp.gz;*.exe"},
        {"2D-Files", "*.dxf;*.dwg;*.plt;*.plo;*.hpg;*.hp2;*.hgl;*.hg;*.hpgl"},
        {"Vexlora-File (*.vxl)", "*.vxl"},
        {"STL-Files ascii or binary (*.stl)", "*.stl"},
        {"SLP-Files (*.slp Pro/E Render)", "*.slp"},
        {"VRML-Files (*.wrl)", "*.wrl"},
        {"VRML-Assembly Files (*_a.wrl/*_asm.wrl) (from ProE)", "*_a.wrl;*_asm.wrl"},
        {"IGS-Files (*.igs,*.iges)", "*.igs;*.iges"},
        {"STEP-Files (*.stp,*.step)", "*.stp;*.step"},
        {"SAT-Files (*.sat)", "*.sat"},
        {"VDA FS-Files (*.vda)", "*.vda"},
        {"PARASOLID-Files (*.x_t;*.x_b)", "*.x_t;*.x_b"},
        {"Inventor-Files (*.iv)", "*.iv"},
        {"Alias Wavefront (*.obj)", "*.obj"},
        {"3D-Studio (*.asc)", "*.asc"},
        {"XGL-Files(*.xgl;*.zgl)", "*.xgl;*.zgl"},
        {"3D-Studio Files (*.3ds,*.prj,*.pli)", "*.3ds;*.prj;*.pli"},
        {"DXF-Files - 3D(*.dxf)", "*.dxf"},
        {"gzip (*.slp.gz - not zip) compressed SLP-File", "*.slp.gz"},
        {"EXE-Files (created by Vexlora)", "*.exe"},
        {"DXF-Files - 2D", "*.dxf"},
        {"DWG-Files - 2D", "*.dwg"},
        {"HPGL/HPGL2-Files - 2D", "*.plt;*.plo;*.hpg;*.hp2;*.hgl;*.hg;*.hpgl"},
        {"All Files (*.*)", "*.*"},
    };
  }();
  return filters;
}

// ---- Names and tests ---------------------------------------------------------------------------

std::string LoadDisplayName(const std::string& path) {
  std::string name = BaseOf(path);
  const std::string ext = ExtensionOf(path);
  if (!ext.empty()) name = name.substr(0, name.find(ext));
  if (LowerAscii(ext) == ".gz" && name.size() >= 4 &&
      LowerAscii(name.substr(name.size() - 4)) == ".slp")
    name.resize(name.size() - 4);
  return name;
}

bool IsBinaryHead(std::span<const uint8_t> head) {
  const size_t end = std::min<size_t>(head.size(), 255);
  for (size_t i = 84; i < end; ++i)
    if (head[i] > 127) return true;
  return false;
}

bool FileNameLoaded(const std::string& name) {
  for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f)
    if (g.Scene.Files[f].Name == name) return true;
  return false;
}

std::string UniqueFileName(const std::string& name) {
  if (!FileNameLoaded(name)) return name;
  for (int k = 1;; ++k) {
    std::string candidate = name + "__" + std::to_string(k);
    if (!FileNameLoaded(candidate)) return candidate;
  }
}

TExeScan ScanExeData(const std::string& path) {
  TExeScan scan;
  TFileSource src;
  if (!src.Open(path) || src.Size() < kExeDataStart || !src.Seek(kExeDataStart)) return scan;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(kExeScanLength, src.Size())));
  size_t n = 0;
  while (n < buf.size()) {
    const size_t got = src.Read(buf.data() + n, buf.size() - n);
    if (got == 0) break;
    n += got;
  }
  for (size_t p = 0; p + 10 < n; ++p) {
    if (buf[p] != 'V' || buf[p + 1] != 'X' || buf[p + 2] != 'L') continue;
    const uint8_t v = buf[p + 3];
    const bool version_ok = (v >= '2' && v <= '5') || v == 6 || v == 7 || v == 8;
    if (!version_ok || std::memcmp(&buf[p + 4], NativeStartTag, 6) != 0) continue;
    scan.Found = true;
    scan.Version = v;
    scan.Offset = kExeDataStart + static_cast<int64_t>(p);
    scan.MinorVersion = buf[p + 10];
    // The view-only byte may lie just past the bytes read; it then counts as not set.
    const uint8_t view_only = p + 11 < n ? buf[p + 11] : 0;
    scan.ViewOnly = (v == 6 || v == 7 || v == 8) && view_only == 1;
    break;
  }
  return scan;
}

TWindowRect ImportWindowPlacement(const TWindowRect& owner, int screen_width, int screen_height,
                                  int width, int height) {
  TWindowRect r{owner.Left + owner.Width / 2 - width / 2, owner.Top + owner.Height / 2 - height / 2,
                width, height};
  if (r.Left + r.Width > screen_width) r.Left = screen_width - r.Width;
  if (r.Top + r.Height > screen_height) r.Top = screen_height - r.Height;
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  return r;
}

// ---- The import window and the launchers -------------------------------------------------------

TImp_Form* Imp_Form() { return g.Load.ImportForm; }

void TImp_Form::SetFile(const std::string& file_name, int load_type) {
  g.Load.ImportFileName = file_name;
  La_FileName = BaseOf(file_name);
  g.Load.ImportLoadType = load_type;
}

TImportWindowView TImp_Form::View() const {
  return TImportWindowView{TypeLabel, Label1, Label1Visible, La_FileName};
}

void TImp_Form::StartLoadRun() {
  Ui().ProcessMessages();
  // The readers' tables are gone; their memory is kept for the mesh passes, which give it back
  // when they are done (or the failed load, below).
  LoadByType(g.Load.ImportFileName, g.Load.ImportLoadType);
  ModalResult = mrOk;
}

void StartImport(const std::string& type_label, const std::string& file_name, int load_type) {
  TImp_Form form;
  if (load_type == kLoad3DS) {
    form.Label1 = "3D Studio reader after the published 3DS chunk notes";
    form.Label1Visible = true;
  }
  form.TypeLabel = type_label;
  form.SetFile(file_name, load_type);
  TImp_Form* outer = g.Load.ImportForm;
  g.Load.ImportForm = &form;
  Ui().RunImportWindow(form.View(), [&form] { form.StartLoadRun(); });
  g.Load.ImportForm = outer;
}

void Start2DImport(const std::string& file_name) {
  StartImport("Import 2D - File", file_name, kLoad2D);
}

void LoadByType(const std::string& file_name, int load_type) {
  Ui().StatusBusy();
  // The reader's messages are shown once it has returned, in the order it found them.
  TReadReportScope messages;
  TStatus status = TStatus::Error(TStatusCode::Refused, "");  // no reader for the type
  try {
    auto& table = Readers();
    auto it = table.find(load_type);
    if (it != table.end()) {
      status = it->second(file_name);
    } else if (const char* label = FormatLabel(load_type)) {
      status = NotReadable(label, file_name);
    }
  } catch (const std::bad_alloc& e) {
    // A reader that throws (out of memory, a bug) ends its load like a failed read.
    status = LoadError("Error while loading File: " + file_name + "\r\n" + e.what(),
                       TStatusCode::OutOfMemory);
  } catch (const std::exception& e) {
    status = LoadError("Error while loading File: " + file_name + "\r\n" + e.what(),
                       TStatusCode::Failed);
  } catch (...) {
    status = LoadError("Error while loading File: " + file_name, TStatusCode::Failed);
  }
  if (!status.Ok()) {
    g.Load.LoadSucceeded = false;
    if (!status.Message.empty() && !messages.Report().EndingError())
      ReportLoadError(status.Message, 0, status.Code);
  }
  messages.Show();
  if (g.Load.ImportForm) g.Load.ImportForm->ModalResult = mrOk;
}

bool Import2DCADFile(const std::string& file_name) {
  if (Services().Import2DCADFile) return Services().Import2DCADFile(file_name);
  ReportReadError("2D drawings (DXF, DWG, HPGL) cannot be read by this version yet:\r\n" +
                  file_name);
  return false;
}

TStatus Load2DFile(const std::string& file_name) {
  TSceneServices& sv = Services();
  if (AskService(sv.Drawing2DExists, false)) {
    // The drawing loaded now is replaced only once the new one has been read.
    if (AskDuringRead("Create new 2D-Drawing and delete used 2D-Data?", TMsgDlgType::Confirmation,
                      mbYes | mbNo) != mrYes)
      return TStatus::Success();
  }
  Ui().StatusBusy();
  Ui().StatusBarText("Loading 2D File");
  if (Import2DCADFile(file_name)) {
    Ui().CalcStatusBar();
    CallService(sv.AddRecentFile, "2" + file_name);
    if (AskService(sv.Drawing2DExists, false)) {
      const std::string name = BaseOf(file_name);
      const std::string ext = ExtensionOf(file_name);
      CallService(sv.NameDrawing2D, ShortString(name.substr(0, name.size() - ext.size())),
                  ShortString(FolderOf(file_name)));
    }
  }
  Ui().StatusBarText("");
  Ui().SetMouseCursor(0);
  Ui().StatusReady();
  if (AskService(sv.Drawing2DExists, false)) CallService(sv.ShowDrawing2D);
  Ui().StatusBarText("");
  return TStatus::Success();
}

void DiscardPartialLoad(int first_file, int file_count, int first_annotation) {
  RemoveAnnotationsFrom(first_annotation);
  for (int i = static_cast<int>(g.Scene.CustomViews.size()); i-- > 0;) {
    if (!g.Scene.CustomViews[i].CreatedByLoad) continue;
    if (Services().DeleteCustomView)
      Services().DeleteCustomView(i);
    else
      g.Scene.CustomViews.erase(g.Scene.CustomViews.begin() + i);
  }
  g.Load.LoadFileIndex = first_file;
  for (int f = first_file + 1; f <= first_file + file_count - 1; ++f)
    if (f < static_cast<int>(g.Scene.Files.size())) FreeFileNodes(g.Scene.Files[f]);
  if (static_cast<int>(g.Scene.Files.size()) > first_file + 1) g.Scene.Files.resize(first_file + 1);
}

// ---- After-load processing ---------------------------------------------------------------------

namespace {

// Uniform scaling of a file's shells about the origin.
void ScaleFileAboutOrigin(int file_index, float factor) {
  TFileSet& file = g.Scene.Files[file_index];
  for (int s = 1; s <= file.ShellCount; ++s) {
    for (TVertex* v = file.Shells[s].Vertices; v; v = v->Next) {
      v->X = static_cast<float>(static_cast<long double>(v->X) * factor);
      v->Y = static_cast<float>(static_cast<long double>(v->Y) * factor);
      v->Z = static_cast<float>(static_cast<long double>(v->Z) * factor);
    }
  }
  RecalcShellBounds(file_index, 0);
  CalcShellVolumeArea(file_index, 0);
  RecalcFileBounds(file_index);
}

}  // namespace

void AfterLoadProcessing(bool cad) {
  TSceneServices& sv = Services();
  CallService(sv.AddRecentFile, "1" + g.Load.LoadFileName);
  CallService(sv.Switch2D3D, true, true);
  Ui().ProcessMessages();
  if (g.Load.ShellsPrebuilt) {
    for (int f = g.Load.LoadFileIndex; f <= g.Scene.FileCount; ++f)
      for (int s = g.Scene.Files[f].ShellCount; s >= 1; --s)
        if (!g.Scene.Files[f].Shells[s].Facets) RemoveShell(f, s);
  }
  int f = g.Load.LoadFileIndex;
  while (f <= g.Scene.FileCount) {
    TFileSet& file = g.Scene.Files[f];
    if (!file.RawFacets && !g.Load.ShellsPrebuilt && file.SourceKind != 5) {
      RemoveFileRecord(f);
      continue;
    }
    g.Scene.CurrentFileIndex = f;
    g.Scene.OldShells.clear();
    for (TFacet* fc = file.RawFacets; fc; fc = fc->Next) fc->WallThickness = 0;
    BuildMesh(f);
    if (!g.Startup.ViewerMode) {
      if (LowerAscii(file.Extension) == ".wrl" && file.SourceKind == 5)
        for (int s = 1; s <= file.ShellCount; ++s) file.Shells[s].Selected = 1;
      if (cad) {
        CallService(sv.AutoOrientFacets, f);
        BuildBadEdgeLists(f, 0);
        BuildEdgeLists(f, 0);
      }
      const int units = g.Settings.Units;
      const float scale = g.Load.CADUnitScale;
      if (scale != 0 &&
          ((units == 1 && scale != 1.0f) || (units == 2 && std::nearbyint(scale * 10.0) != 254))) {
        const float factor = units == 1 ? scale : static_cast<float>(scale / 25.4);
        CallService(sv.RebuildElementTree);
        bool yes = g.Startup.SilentMode;
        if (!yes) {
          const std::string question = units == 1 ? "Convert the imported File to mm?"
                                                  : "Convert the imported File to inch?";
          yes = AskDuringRead("The Units of File: " + file.Name + " are " + g.Load.CADUnitString +
                                  "\r\n" + question,
                              TMsgDlgType::Information, mbYes | mbNo) == mrYes;
        }
        if (yes) ScaleFileAboutOrigin(f, factor);
      }
      if (g.Load.ImportScaleFactor > 1.0f) {
        CallService(sv.RebuildElementTree);
        ScaleFileAboutOrigin(f, g.Load.ImportScaleFactor);
        g.Load.ImportScaleFactor = 1.0f;
      }
    }
    CallService(sv.UpdateSceneRadius);
    if ((g.Load.LoadFlags & kLoadFlagStl) && !(g.Load.LoadFlags & kLoadFlagPublished))
      CalcSmoothNormals(f, false);
    const uint8_t kinds = kLoadFlagStl | kLoadFlagSlp;
    const uint8_t excluded = kLoadFlagNative | kLoadFlagNativeInExe | kLoadFlagPublished;
    if (g.Settings.SortShellsOnLoad != 0 && (g.Load.LoadFlags & kinds) &&
        !(g.Load.LoadFlags & excluded) && file.ShellCount > 1 && !g.Load.KeepShellOrder) {
      CallService(sv.RebuildElementTree);
      CallService(sv.SortElementTree, f, 0, g.Settings.SortShellsOnLoad,
                  g.Load.ShellsPrebuilt ? 0 : 1, g.Settings.SortShellsOnLoadDirection);
    }
    // The names as this file gives them: the property editor's original names.
    for (int s = 1; s <= file.ShellCount; ++s) {
      TShell& shell = file.Shells[static_cast<size_t>(s)];
      shell.LoadedName = shell.Name;
      shell.LoadedPath = shell.Path;
    }
    ++f;
  }
  g.Load.LoadFileIndex = f;
  BuildTriangleStrips();
  g.Load.LoadingFiles = false;
  TrimScratch();  // the passes' arrays are no longer needed
  if (AskService(sv.Is3DDisplay, true) && sv.AnimatedRefit)
    sv.AnimatedRefit();
  else
    CallService(sv.FitToScreen);
  CallService(sv.EnableToolCommands, true);
  Ui().DisableShellNumberButtons();
  if (g.Load.LoadedVersion == NativeVersion && g.Load.LoadedMinorVersion > NativeMinorVersion &&
      !g.Startup.SilentMode) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "This File is saved with a newer minor Version of Vexlora V%d.\r\nSome elements "
                  "could not be loaded.\r\n\r\nYou can download the newest version form ",
                  NativeVersion);
    ReportReadNote(text + g.Startup.WebAddress);
    Ui().RedrawView();
  }
}

// ---- LoadFile ----------------------------------------------------------------------------------

namespace {

// The annotations a file brings are to be seen: the display of annotations goes on (its button
// with it, or, while a tool holds the button up, when the tool closes), unless the explosion is
// shown, which excludes them.
void ShowLoadedAnnotations() {
  TUiState& u = g.UiState;
  if (u.Display.Annotations || u.Display.Explode) return;
  u.Display.Annotations = true;
  u.ToggleButtons.AnnotationsMemory = true;
  if (u.Enabled[TCommandId::ShowAnnotationsButton]) u.ToggleButtons.AnnotationsDown = true;
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// The EXE road of the dispatch: refuse view-only data outside the viewer, then start the native
// reader of the data's version.
void LoadExeData(const std::string& path, const TExeScan& scan) {
  g.Load.SceneDataOffset = scan.Offset;
  g.Load.ViewOnlyData = scan.ViewOnly;
  g.Load.LoadedMinorVersion = scan.MinorVersion;
  const bool v6 = scan.Version == 6;
  if (g.Load.ViewOnlyData && !g.Startup.ViewerMode) {
    ReportLoadError(v6 ? "This EXE File is protected.\r\nYou cannot load it back into Vexlora now!"
                       : "This EXE File is protected.\r\nYou cannot load it back into Vexlora!");
    return;
  }
  if (g.Load.ViewOnlyData && !g.Startup.ExeCarriesData) {
    ReportReadNote(v6 ? "This EXE File is protected.\r\nMeasurement and Analysis functions will "
                        "be diabled now!"
                      : "This EXE File is protected.\r\nMeasurement and Analysis functions will "
                        "be diabled!");
    CallService(Services().HideAnalysisTools);
  }
  int type = 0;
  switch (scan.Version) {
    case '2':
      type = kLoadExeDataV2;
      break;
    case '3':
      type = kLoadExeDataV3;
      break;
    case '4':
      type = kLoadExeDataV4;
      break;
    case '5':
      type = kLoadExeDataV5;
      break;
    case 6:
      type = kLoadExeDataV6;
      break;
    default:
      type = kLoadExeDataV7;
      break;
  }
  if (type == kLoadExeDataV7 && !g.Startup.SilentMode && !g.Startup.ExeCarriesData)
    CallService(Services().ViewerOpenFile, path, kExeDataStart);
  StartImport("Load Vexlora File", path, type);
}

// Scene data found by the search of the old layout (from kExeDataStart on).
void LoadExeFile(const std::string& path) {
  g.Mesh.OperationFailed = false;
  const TExeScan scan = ScanExeData(path);
  g.Mesh.OperationFailed = !scan.Found;
  if (!scan.Found) {
    ReportLoadError("This EXE File is not supported.");
    return;
  }
  LoadExeData(path, scan);
}

// A published viewer, known by its trailer whatever its name: its block is where the trailer
// says. A damaged one is refused with what is wrong, and the scene stays as it was.
void LoadPublishedFile(const std::string& path) {
  g.Mesh.OperationFailed = true;
  const TTrailerCheck check = ReadPublishedTrailer(path);
  if (check.State != TTrailerState::Valid) {
    ReportLoadError(check.Problem);
    return;
  }
  TExeScan scan;
  uint8_t head[kPublishedBlockHeadSize] = {};
  TFileSource src;
  const bool read = src.Open(path) && src.Seek(static_cast<int64_t>(check.Trailer.ProgramBytes)) &&
                    src.Read(head, sizeof head) == sizeof head;
  if (!read || std::memcmp(head, "VXL", 3) != 0 || (head[3] != 7 && head[3] != 8) ||
      std::memcmp(head + 4, NativeStartTag, 6) != 0) {
    ReportLoadError(std::string(kPublishedDamaged));
    return;
  }
  g.Mesh.OperationFailed = false;
  scan.Found = true;
  scan.Version = head[3];
  scan.MinorVersion = head[10];
  scan.ViewOnly = head[11] == 1;
  scan.Offset = static_cast<int64_t>(check.Trailer.ProgramBytes);
  LoadExeData(path, scan);
}

// CAD files go to the CAD launcher (import/cad) unless a test bound another.
void RunCADLauncher(int kind, const std::string& path, bool& cad) {
  if (CADLauncher())
    CADLauncher()(kind, path);
  else
    LoadCADFile(kind, path);
  if (!g.Load.LoadFailureReported) cad = true;
}

}  // namespace

std::string OpenErrorText(const std::string& problem) {
  return "I/O error while opening a File\r\n" + problem;
}

void LoadFile() {
  TSceneServices& sv = Services();
  // Only regular files are read: a FIFO or a device would block the read or never end it.
  if (const std::string problem = FileReadProblem(g.Load.LoadFileName); !problem.empty()) {
    ReportReadError(OpenErrorText(problem));
    return;
  }
  g.Load.ShellsPrebuilt = false;
  g.Load.PrebuiltVerticesDistinct = false;
  g.Load.PrebuiltLinks = false;
  g.Load.KeepShellOrder = false;
  g.Load.CADUnitScale = g.Settings.Units == 1 ? 1.0f : 25.4f;
  g.Load.ImportScaleFactor = 1.0f;
  bool cad = false;
  g.Load.FacetsAdded = false;
  g.Load.LoadFailureReported = false;
  const std::string path = g.Load.LoadFileName;

  std::string name = LoadDisplayName(path);
  if (FileNameLoaded(name)) {
    uint8_t head[4] = {0, 0, 0, 0};
    TFileSource probe;
    const bool read = probe.Open(path) && probe.Read(head, 4) == 4;
    if (read && std::memcmp(head, "VXL", 3) == 0 && head[3] >= 4 && head[3] <= 7) {
      g.Load.LoadedVersion = head[3];
      g.Load.LoadedMinorVersion = 0;
    } else {
      name = UniqueFileName(name);
      if (!g.Startup.SilentMode &&
          AskDuringRead(
              "A File with this name is already loaded.\r\nOK : Load and Rename as new File: " +
                  name + "\r\n" + "Cancel : Cancel loading",
              TMsgDlgType::Confirmation, mbOK | mbCancel) != mrOk)
        return;
    }
  }

  TLoadSnapshot before;
  before.MaterialCount = g.Scene.MaterialCount;
  before.RandomColorIndex = g.Scene.RandomColorIndex;
  before.Data3DLoaded = g.Scene.Data3DLoaded;
  const int files_before = g.Scene.FileCount;
  const size_t annotations_before = g.Scene.Annotations.size();

  ++g.Scene.FileCount;
  g.Load.LoadFileIndex = g.Scene.FileCount;
  g.Scene.Files.resize(g.Scene.FileCount + 1);
  Ui().DisableShellNumberButtons();
  for (TcView& view : g.Scene.CustomViews)
    if (view.Kind != kViewKind2D &&
        static_cast<int>(view.FileStates.size()) < g.Scene.FileCount + 1)
      view.FileStates.resize(g.Scene.FileCount + 1);
  {
    TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
    file = TFileSet();
    file.Folder = ShortString(FolderOf(path));
    file.Extension = ShortString(ExtensionOf(path));
    file.Name = ShortString(name);
    file.FullPath = path;
    file.Modified = 1;
  }
  g.Load.LoadingFiles = true;
  g.Load.LoadSucceeded = false;

  uint8_t head[255];
  size_t head_count = 0;
  {
    TFileSource probe;
    if (probe.Open(path)) head_count = probe.Read(head, sizeof head);
  }
  const bool binary = IsBinaryHead(std::span<const uint8_t>(head, head_count));

  Ui().EscPressedSinceLastQuery();
  g.Load.EscCheckEnabled = true;
  bool handled = true;
  const std::string e = LowerAscii(ExtensionOf(path));
  if (HasPublishedMark(path))
    LoadPublishedFile(path);
  else if (e == ".slp")
    StartImport("Import SLP - File", path, kLoadSLP);
  else if (e == ".wrl")
    StartImport("Import VRML - File", path, kLoadVRML);
  else if (e == ".iv")
    StartImport("Import IV - File", path, kLoadInventor);
  else if (e == ".gz") {
    if (EndsWith(LowerAscii(path), ".slp.gz"))
      StartImport("Import SLP.GZ - File", path, kLoadSLPGz);
  } else if (e == ".igs" || e == ".iges")
    RunCADLauncher(1, path, cad);
  else if (e == ".stp" || e == ".step")
    RunCADLauncher(2, path, cad);
  else if (e == ".vda")
    RunCADLauncher(3, path, cad);
  else if (e == ".sat")
    RunCADLauncher(4, path, cad);
  else if (e == ".x_t" || e == ".x_b")
    RunCADLauncher(5, path, cad);
  else if (e == ".obj")
    StartImport("Import OBJ - File", path, kLoadOBJ);
  else if (e == ".asc")
    StartImport("Import ASC - File", path, kLoadASC);
  else if (e == ".dxf")
    StartImport("Import DXF - File", path, kLoadDXF3D);
  else if (e == ".3ds" || e == ".prj" || e == ".mli")
    StartImport("Import 3DS - File", path, kLoad3DS);
  else if (e == ".xgl" || (e == ".zgl" && binary))
    StartImport("Import XGL - File", path, kLoadXGL);
  else if (e == ".stl" && binary)
    StartImport("Import STL - File", path, kLoadBinarySTL);
  else if (e == ".stl")
    StartImport("Import STL - File", path, kLoadAsciiSTL);
  else if (e == ".vxl")
    StartImport("Load Vexlora File", path, kLoadSceneFile);
  else if (e == ".exe")
    LoadExeFile(path);
  else
    handled = false;

  if (!handled) {
    ReportReadError(path + " is not a valid File Type.");
  } else if (!g.Load.FacetsAdded && !g.Load.LoadFailureReported && !g.Load.LoadCancelled) {
    // (A read the user cancelled before its first facet has nothing to report.)
    if (e == ".dxf") {
      if (AskDuringRead("No Facets found in File: " + path + "\r\n" + "Load DXF-File as 2D-File?",
                        TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
        Start2DImport(path);
    } else {
      ReportReadError("No Facets found in File: " + path);
    }
  }

  const bool flag_2d = g.Scene.Data2DLoaded && g.Load.LoadSucceeded;
  if (g.Load.LoadFileIndex >= 1 && g.Load.LoadFileIndex < static_cast<int>(g.Scene.Files.size())) {
    const TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
    if (!file.RawFacets && file.ShellCount == 0) g.Load.LoadSucceeded = false;
  } else {
    g.Load.LoadSucceeded = false;
  }
  if (g.Load.LoadSucceeded && !g.Load.LoadCancelled && g.Scene.Data3DLoaded) {
    AfterLoadProcessing(cad);
    if (g.Scene.Annotations.size() > annotations_before) ShowLoadedAnnotations();
  } else {
    if (g.Load.LoadCancelled) g.Load.FilesToLoad = 0;
    // Every record this load created goes, with every node it got.
    while (g.Scene.FileCount > files_before) RemoveFileRecord(g.Scene.FileCount);
    if (static_cast<int>(g.Scene.Files.size()) > g.Scene.FileCount + 1)
      g.Scene.Files.resize(g.Scene.FileCount + 1);
    RollBack(before);
    TrimScratch();
    if (flag_2d) CallService(sv.AddRecentFile, "1" + g.Load.LoadFileName);
    g.Load.LoadingFiles = false;
    Ui().DisableShellNumberButtons();
  }

  CallService(sv.FillViewCombo, -1);
  CallService(sv.RebuildElementTree);
  CallService(sv.RefreshElementList);
  if (g.Scene.FileCount > 0) CallService(sv.ShowFileInList, g.Scene.FileCount);
  Ui().RedrawView();
}

int LoadSingleFile(const std::string& path) {
  const int before = g.Scene.FileCount;
  g.Load.LoadFileName = path;
  g.Load.LoadingFiles = true;
  g.Load.FileCountBeforeLoad = before;
  LoadFile();
  g.Load.LoadingFiles = false;
  return g.Scene.FileCount > before ? g.Scene.FileCount : 0;
}

// ---- OpenFile ----------------------------------------------------------------------------------

void OpenFile(bool show_dialog) {
  TSceneServices& sv = Services();
  g.Load.LoadedVersion = NativeVersion;
  g.Load.LoadedMinorVersion = NativeMinorVersion;
  g.Load.ReadAllFiles = false;
  g.Load.FileCountBeforeLoad = g.Scene.FileCount;
  std::vector<std::string> names;
  bool go = true;
  if (show_dialog) {
    TOpenDialogRequest request;
    request.Title = "File Open";
    request.Filters = OpenDialogFilters();
    request.FilterIndex = g.Load.OpenDialogFilterIndex;
    request.MultiSelect = !g.Startup.ViewerMode;
    int index = g.Load.OpenDialogFilterIndex;
    go = Ui().OpenFileDialog(request, names, index);
    if (go) g.Load.OpenDialogFilterIndex = index;
  } else {
    names = g.Load.LoadFileList;
  }
  if (go) {
    Ui().StatusBusy();
    if (g.UiState.SectionShown) CallService(sv.SectionOff);
    g.Load.FilesToLoad = static_cast<int32_t>(names.size());
    for (const std::string& name : names) {
      if (g.Load.FilesToLoad <= 0) break;
      g.Load.LoadFlags = 0;
      g.Load.FileCountBeforeLoad = g.Scene.FileCount;
      g.Load.LoadingFiles = false;
      CallService(sv.PaintScene);
      g.Load.LoadingFiles = true;
      g.Load.LoadFileName = name;
      --g.Load.FilesToLoad;
      if (const std::string problem = FileReadProblem(name); !problem.empty()) {
        ReportReadError(OpenErrorText(problem));
        continue;
      }
      const bool rp_layout = AskService(sv.RPLayoutActive, false);
      if (!rp_layout && AskService(sv.Is3DDisplay, true)) CallService(sv.RestoreElementListPanel);
      const std::string e = LowerAscii(ExtensionOf(name));
      if ((e == ".dxf" && g.Load.OpenDialogFilterIndex != kFilterDxf3D) || e == ".dwg" ||
          e == ".hgl" || e == ".hpg" || e == ".hg" || e == ".hp2" || e == ".hpgl" || e == ".plo" ||
          e == ".plt") {
        Start2DImport(name);
        g.Load.LoadingFiles = false;
        Ui().StatusReady();
        return;
      }
      LoadFile();
      if (rp_layout && g.Scene.FileCount > 0)
        CallService(sv.RPLayoutFileLoaded, g.Scene.Files[g.Scene.FileCount].Name);
    }
  }
  g.Load.LoadingFiles = false;
  Ui().StatusReady();
  if (g.Startup.ViewerMode) CallService(sv.ApplyViewerStartSettings);
}

}  // namespace vx

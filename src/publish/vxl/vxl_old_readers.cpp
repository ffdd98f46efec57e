// The readers of versions 1 to 6 of the native scene file, the native-file loader and the
// binding of every native reader into the loader's dispatch.
#include "import/common/intake.h"
#include "import/common/read_report.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/services.h"
#include "model/unique_file_name.h"
#include "publish/vxl/vxl_format.h"
#include "publish/vxl/vxl_read_support.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/vxl/vxl_records.h"

#include <cstring>

namespace vx {

using namespace vxl;

namespace {

// The bytes after the header: the rest of a plain file, or the inflated stream of a published
// program's data. False with a message when they cannot be had.
bool OldBody(const std::string& file_name, bool in_program, size_t header,
             std::vector<uint8_t>& file, TSectionBytes& body, size_t& body_start,
             std::string& error) {
  if (!ReadWholeFile(file_name, file)) {
    error = "The File cannot be read.";
    return false;
  }
  const size_t start =
      in_program ? static_cast<size_t>(std::max<int64_t>(0, g.Load.SceneDataOffset)) : 0;
  if (start + header > file.size()) {
    error = "The File ends before its data.";
    return false;
  }
  if (!in_program) {
    body_start = start + header;
    return true;
  }
  const std::span<const uint8_t> packed(file.data() + start + header, file.size() - start - header);
  if (!InflateSection(packed, SectionInflateCap(packed.size()), body, error)) return false;
  body_start = 0;
  return true;
}

// Facet records handed to AddTriangle; material numbers of the file become colour indexes.
class TOldFacets {
 public:
  TOldFacets(int material_count, int64_t total) : materials_(material_count), total_(total) {}
  // One record; false when it is malformed (the reader failed) or the user cancelled.
  bool Read(TByteReader& r, bool kind3_allowed, bool& accepted) {
    accepted = false;
    const uint8_t kind = r.U8();
    if (!r.Ok()) return false;
    if (kind != 1 && kind != 2 && !(kind == 3 && kind3_allowed)) {
      r.Fail("A triangle record of this File has an unknown kind.");
      return false;
    }
    const int32_t m = r.I32();
    TVector3 n[3];
    if (kind == 2)
      for (TVector3& v : n) v = r.Point();
    TImportFacet f;
    f.Vertex1 = r.Point();
    f.Vertex2 = r.Point();
    f.Vertex3 = r.Point();
    if (!r.Ok()) return false;
    g.Load.LoadFlags |= kind == 1 ? 1 : 2;
    int index;
    if (m >= 1 && m <= materials_) {
      index = g.Scene.MaterialCount + m;
    } else {
      ++BadMaterials;
      if (default_index_ == 0) {
        TSceneMaterial c;
        c.Red = 0.7f;
        c.Green = c.Blue = 0.825f;
        Extra.push_back(c);
        default_index_ = g.Scene.MaterialCount + materials_ + static_cast<int>(Extra.size());
      }
      index = default_index_;
    }
    accepted = AddTriangle(kind, f, n[0], n[1], n[2], index);
    if (g.Load.LoadCancelled) return false;
    if (total_ > 0 &&
        static_cast<double>(++done_) / static_cast<double>(total_) * 100.0 > threshold_) {
      Ui().ProgressStep();
      threshold_ += 5.0f;
    }
    return true;
  }
  int BadMaterials = 0;
  std::vector<TSceneMaterial> Extra;  // the default colour of bad material numbers

 private:
  int materials_;
  int64_t total_;
  int64_t done_ = 0;
  float threshold_ = 5.0f;
  int default_index_ = 0;
};

bool ReadMaterials(TByteReader& r, int32_t count, std::vector<TSceneMaterial>& out) {
  if (count < 0 || static_cast<uint64_t>(count) * 16 > r.Remaining()) {
    r.Fail("The File gives more colours than it holds.");
    return false;
  }
  out.resize(static_cast<size_t>(count));
  for (TSceneMaterial& m : out) {
    m.Red = r.F32();
    m.Green = r.F32();
    m.Blue = r.F32();
    m.Alpha = r.F32();
  }
  return r.Ok();
}

void AppendMaterials(const std::vector<TSceneMaterial>& materials,
                     const std::vector<TSceneMaterial>& extra) {
  for (const auto* list : {&materials, &extra}) {
    for (const TSceneMaterial& m : *list) {
      g.Scene.Materials.resize(g.Scene.MaterialCount + 1);
      g.Scene.Materials.push_back(m);
      ++g.Scene.MaterialCount;
    }
  }
}

// Cuts each file's raw facet list into its shells by their facet counts.
void DistributeFacets(int file_index) {
  TFileSet& file = g.Scene.Files[file_index];
  if (file.ShellCount <= 0) return;  // the mesh build splits the raw list into shells
  TFacet* f = file.RawFacets;
  for (int s = 1; s <= file.ShellCount; ++s) {
    TShell& shell = file.Shells[s];
    shell.Facets = shell.FacetsTail = nullptr;
    int32_t taken = 0;
    while (f && taken < shell.FacetCount) {
      TFacet* next = f->Next;
      f->Next = nullptr;
      if (shell.Facets)
        shell.FacetsTail->Next = f;
      else
        shell.Facets = f;
      shell.FacetsTail = f;
      f = next;
      ++taken;
    }
    shell.FacetCount = taken;
  }
  // Facets beyond the stored counts belong to the last shell.
  if (f) {
    TShell& last = file.Shells[file.ShellCount];
    while (f) {
      TFacet* next = f->Next;
      f->Next = nullptr;
      if (last.Facets)
        last.FacetsTail->Next = f;
      else
        last.Facets = f;
      last.FacetsTail = f;
      ++last.FacetCount;
      f = next;
    }
  }
  file.RawFacets = file.RawFacetsTail = nullptr;
}

// Viewer settings of an old published program (background only when no 3D data are loaded).
void ReadOldViewerSettings(TByteReader& r, bool with_start_view) {
  const uint8_t flags = r.U8();
  const std::string message = r.CountedString();
  float back[4];
  for (float& c : back) c = r.F32();
  const uint8_t blend = r.U8();
  const int32_t start_view = with_start_view ? r.I32() : g.Publish.PublishStartView;
  if (!r.Ok()) return;
  g.Publish.PublishDisplayFlags = flags;
  g.Publish.PublishedMessage = message.substr(0, 2000);
  if (!g.Scene.Data3DLoaded) {
    g.Display.BackgroundRed = back[0];
    g.Display.BackgroundGreen = back[1];
    g.Display.BackgroundBlue = back[2];
    g.Display.BackgroundTop = back[3];
    g.Display.BackgroundBlend = blend != 0;
  }
  g.Publish.PublishStartView = start_view;
  Ui().EscPressedSinceLastQuery();  // a key pressed before does not cancel
}

// One warning for what the file refers to but does not hold.
void ReportMissingReferences(int bad_materials, int bad_notes = 0) {
  std::string lines;
  if (bad_notes > 0)
    lines += "\r\n" + std::to_string(bad_notes) +
             " annotation(s) attached to a part the file does not hold: not loaded";
  if (bad_materials > 0)
    lines += "\r\n" + std::to_string(bad_materials) +
             " triangle(s) with a colour the file does not hold: given the default colour";
  if (lines.empty()) return;
  ReportReadWarning("Some data of this File refer to data it does not hold:" + lines);
}

void GiveNewShellsViewStates(int file_index) {
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind != kViewKind3D) continue;
    for (int s = 1; s <= g.Scene.Files[file_index].ShellCount; ++s)
      InitViewShellState(view, file_index, s, g.Settings.CView_LoadShow);
  }
}

// Versions 1 to 3. Any error gives "Error while loading!" and leaves nothing.
TStatus ReadV1ToV3(uint8_t version, bool in_program, const std::string& file_name) {
  g.Load.LoadedVersion = version;
  g.Load.LoadCancelled = false;
  g.Load.LoadSucceeded = false;
  const int file_index = g.Load.LoadFileIndex;
  if (in_program) {
    g.Load.LoadFlags = kLoadFlagNativeInExe;
    TFileSet& f = g.Scene.Files[file_index];
    f.DirectSave = 0;
    f.SaveKind = 2;
    f.SourceKind = 2;
  }
  std::vector<uint8_t> file;
  TSectionBytes inflated;
  size_t start = 0;
  std::string error;
  const size_t header = in_program ? 10 : 4;
  if (!OldBody(file_name, in_program, header, file, inflated, start, error)) {
    return LoadError("Error while loading!\r\n" + error);
  }
  const std::span<const uint8_t> body = in_program ? std::span<const uint8_t>(inflated)
                                                   : std::span<const uint8_t>(file).subspan(start);
  TByteReader r(body, "File");
  const int32_t material_count = r.I32();
  int32_t shell_count = 0;
  if (version >= 2) shell_count = r.I32();
  const int32_t facet_count = r.I32();
  if (in_program) {
    ReadOldViewerSettings(r, false);
    if (version == 3) r.Skip(4 + 4 + 92);
  }
  std::vector<TSceneMaterial> materials;
  ReadMaterials(r, material_count, materials);
  TFileSet& f = g.Scene.Files[file_index];
  if (version >= 2) {
    const size_t rec_size = version == 2 ? 72 : 128;
    if (shell_count < 0 || static_cast<uint64_t>(shell_count) * rec_size > r.Remaining()) {
      r.Fail("The File gives more parts than it holds.");
    } else {
      f.Shells.assign(static_cast<size_t>(shell_count) + 1, TShell());
      f.ShellCount = shell_count;
      for (int32_t s = 1; s <= shell_count; ++s) {
        const uint8_t* rec = r.Take(rec_size);
        if (!rec) break;
        if (version == 2)
          ReadShellRecord72({rec, rec_size}, f.Shells[s]);
        else
          ReadShellRecord128({rec, rec_size}, f.Shells[s]);
        f.Shells[s].VertexCount = 0;
      }
    }
  }
  if (!r.Ok()) {
    return LoadError("Error while loading!\r\n" + r.Error());
  }
  InitVertexHash();
  TOldFacets facets(material_count, facet_count);
  const bool exact = in_program;  // published data hold exactly facet_count records
  for (int64_t k = 0; exact ? k < facet_count : !r.AtEnd(); ++k) {
    bool accepted = false;
    if (!facets.Read(r, false, accepted)) break;
  }
  FreeVertexHash();
  if (g.Load.LoadCancelled) return TStatus::Cancel();
  if (!r.Ok()) {
    return LoadError("Error while loading!\r\n" + r.Error());
  }
  // Facets keep their colour numbers: the colours go behind the materials now.
  std::vector<TSceneMaterial> kept = materials;
  const int material_base = g.Scene.MaterialCount;
  AppendMaterials(kept, facets.Extra);
  if (version >= 2) {
    DistributeFacets(file_index);
    if (version == 2 && !in_program) {
      for (int s = 1; s <= f.ShellCount; ++s)
        for (TFacet* fc = f.Shells[s].Facets; fc; fc = fc->Next)
          if (fc->Material > material_base && fc->Material <= g.Scene.MaterialCount &&
              g.Scene.Materials[fc->Material].Alpha < 1.0f)
            f.Shells[s].Transparent = 1;
    }
    g.Load.ShellsPrebuilt = true;
    GiveNewShellsViewStates(file_index);
    if (in_program) CalcShellVolumeArea(file_index, 0);
  }
  ReportMissingReferences(facets.BadMaterials);
  g.Load.LoadSucceeded = true;
  return TStatus::Success();
}

}  // namespace

TStatus ReadSceneV1(const std::string& file_name) { return ReadV1ToV3(1, false, file_name); }

TStatus ReadPlainSceneV2(uint8_t version, const std::string& file_name) {
  return ReadV1ToV3(version, false, file_name);
}

TStatus ReadSceneV2(uint8_t version, const std::string& file_name) {
  return ReadV1ToV3(version, true, file_name);
}

TStatus ReadSceneV4(uint8_t load_kind, uint8_t version, const std::string& file_name) {
  const bool in_program = load_kind == kLoadFlagNativeInExe;
  g.Load.LoadedVersion = version;
  g.Load.LoadCancelled = false;
  g.Load.LoadSucceeded = false;
  g.Load.LoadFlags = load_kind;
  const int first = g.Load.LoadFileIndex;
  const int annotations_before = static_cast<int>(g.Scene.Annotations.size());
  const std::string slot_name = g.Scene.Files[first].Name;
  g.Scene.Files[first].Name.clear();
  {
    TFileSet& f = g.Scene.Files[first];
    f.DirectSave = 0;
    f.SaveKind = 2;
    f.SourceKind = 2;
  }
  // Gives back what the read made; an empty reason: the user cancelled.
  auto fail = [&](const std::string& why, int file_count) {
    if (file_count > 0) DiscardPartialLoad(first, file_count, annotations_before);
    if (first < static_cast<int>(g.Scene.Files.size())) g.Scene.Files[first].Name = slot_name;
    const TStatus status = why.empty()
                               ? TStatus::Cancel()
                               : LoadError("Error while loading File: " + file_name + "\r\n" + why);
    Ui().ProgressSet(0);
    Ui().StatusBarText("");
    return status;
  };
  std::vector<uint8_t> file;
  TSectionBytes inflated;
  size_t start = 0;
  std::string error;
  const size_t header = in_program ? (version == 6 ? 11 : 10) : 4;
  if (!OldBody(file_name, in_program, header, file, inflated, start, error)) {
    return fail(error, 0);
  }
  const std::span<const uint8_t> body = in_program ? std::span<const uint8_t>(inflated)
                                                   : std::span<const uint8_t>(file).subspan(start);
  TByteReader r(body, "File");
  const int32_t file_count = r.Count(kFileEntrySize, "files");
  const int32_t total_facets = r.I32();
  if (in_program) {
    ReadOldViewerSettings(r, version == 6);
    r.Skip(8 + (version == 6 ? 108 : 92));
  }
  const int32_t material_count = r.I32();
  std::vector<TSceneMaterial> materials;
  ReadMaterials(r, material_count, materials);
  if (!r.Ok() || file_count < 1) {
    return fail(r.Ok() ? std::string("The File holds no parts.") : r.Error(), 0);
  }
  g.Scene.Files.resize(std::max<size_t>(g.Scene.Files.size(), first + file_count));
  std::vector<TOldNote> notes;
  std::vector<int> note_files;
  const size_t shell_size = version == 6 ? 136 : 128;
  for (int32_t k = 0; k < file_count && r.Ok(); ++k) {
    const int index = first + k;
    const uint8_t* e = r.Take(kFileEntrySize);
    if (!e) break;
    TFileSet& f = g.Scene.Files[index];
    if (k > 0) f = TFileSet();
    const std::string stored(reinterpret_cast<const char*>(e + 1), std::min<size_t>(e[0], 255));
    f.Name = ShortString(MakeUniqueFileName(stored, index, true));
    f.Folder = ShortString(FolderOf(file_name));
    f.Extension = ShortString(ExtensionOf(file_name));
    f.FullPath = file_name;
    f.SaveKind = f.SourceKind = e[256];
    int32_t shells;
    std::memcpy(&shells, e + 260, 4);
    if (shells < 0 || static_cast<uint64_t>(shells) * shell_size > r.Remaining()) {
      r.Fail("The File gives more parts than it holds.");
      break;
    }
    f.ShellCount = shells;
    f.Shells.assign(static_cast<size_t>(shells) + 1, TShell());
    for (int32_t s = 1; s <= shells; ++s) {
      const uint8_t* rec = r.Take(shell_size);
      if (!rec) break;
      if (version == 6)
        ReadShellRecord136({rec, shell_size}, f.Shells[s]);
      else
        ReadShellRecord128({rec, shell_size}, f.Shells[s]);
      f.Shells[s].VertexCount = 0;
    }
    if (version >= 5) {
      const size_t note_size = version == 6 ? 156 : 148;
      const int32_t n = r.Count(note_size, "notes");
      for (int32_t i = 0; i < n && r.Ok(); ++i) {
        notes.push_back(ReadOldNote(r, note_size));
        notes.back().File = index;
      }
    }
    f.Modified = 0;
  }
  std::vector<TParsedView> views;
  if (version == 6 && r.Ok()) {
    int shells = 0;
    for (int32_t k = 0; k < file_count; ++k) shells += g.Scene.Files[first + k].ShellCount;
    const int32_t n = r.Count(kViewEntryOldSize, "views");
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
      TParsedView v;
      v.Stored = ReadViewEntryOld(r, g.Settings.AniTime, true);
      r.I32();
      const size_t bytes = v.Stored.View.Kind == kViewKind3D ? shells : file_count;
      if (const uint8_t* p = r.Take(bytes)) v.Visible.assign(p, p + bytes);
      views.push_back(std::move(v));
    }
  }
  if (!r.Ok()) {
    return fail(r.Error(), file_count);
  }
  // The facet records, shell by shell and file by file.
  InitVertexHash();
  TOldFacets facets(material_count, total_facets);
  int f_index = first, s_index = 1, in_shell = 0;
  auto advance = [&] {
    while (f_index < first + file_count &&
           (s_index > g.Scene.Files[f_index].ShellCount ||
            in_shell >= g.Scene.Files[f_index].Shells[s_index].FacetCount)) {
      if (s_index <= g.Scene.Files[f_index].ShellCount &&
          in_shell >= g.Scene.Files[f_index].Shells[s_index].FacetCount) {
        ++s_index;
        in_shell = 0;
        continue;
      }
      ++f_index;
      s_index = 1;
      in_shell = 0;
      if (f_index < first + file_count) {
        ClearVertexHash();
        g.Load.LoadFileIndex = f_index;
      }
    }
  };
  g.Load.LoadFileIndex = first;
  advance();
  for (int64_t k = 0; k < total_facets && f_index < first + file_count; ++k) {
    bool accepted = false;
    if (!facets.Read(r, true, accepted)) break;
    if (accepted)
      ++in_shell;
    else
      --g.Scene.Files[f_index].Shells[s_index].FacetCount;
    advance();
  }
  FreeVertexHash();
  g.Load.LoadFileIndex = first;
  if (g.Load.LoadCancelled || !r.Ok()) {
    return fail(g.Load.LoadCancelled ? std::string() : r.Error(), file_count);
  }
  AppendMaterials(materials, facets.Extra);
  for (int32_t k = 0; k < file_count; ++k) {
    DistributeFacets(first + k);
    GiveNewShellsViewStates(first + k);
    CalcShellVolumeArea(first + k, 0);
  }
  // Files without a single facet are dropped by the loader ("No Facets found"): then nothing of
  // the file is added, so no note or view is left attached to files that are gone.
  bool any_facets = false;
  for (int32_t k = 0; k < file_count; ++k)
    for (int s = 1; s <= g.Scene.Files[first + k].ShellCount; ++s)
      any_facets |= g.Scene.Files[first + k].Shells[s].Facets != nullptr;
  int bad_notes = 0;
  if (any_facets) {
    for (const TOldNote& note : notes) {
      if (note.Shell > g.Scene.Files[note.File].ShellCount) {
        ++bad_notes;
        continue;
      }
      g.Scene.Annotations.push_back(NoteFromOldRecord(note));
      g.Scene.ActiveAnnotationIndex = static_cast<int>(g.Scene.Annotations.size()) - 1;
    }
    for (TcView& v : g.Scene.CustomViews) v.CreatedByLoad = 0;
    AddStoredViews(views, first, file_count, nullptr);
  }
  g.Scene.Files[first].DirectSave =
      !in_program && file_count == 1 && g.Scene.Files[first].Name == slot_name;
  g.Load.ShellsPrebuilt = true;
  g.Scene.FileCount += file_count - 1;
  ReportMissingReferences(facets.BadMaterials, bad_notes);
  g.Load.LoadSucceeded = true;
  Ui().ProgressSet(0);
  Ui().StatusBarText("");
  return TStatus::Success();
}

TStatus LoadSceneFile(const std::string& file_name) {
  g.Load.LoadFlags = kLoadFlagNative;
  Ui().StatusBarText("Loading Vexlora File");
  TFileSet& slot = g.Scene.Files[g.Load.LoadFileIndex];
  slot.DirectSave = 1;
  slot.SaveKind = 2;
  slot.SourceKind = 2;
  uint8_t head[4] = {0, 0, 0, 0};
  {
    TFileSource src;
    if (!src.Open(file_name) || src.Read(head, 4) != 4) std::memset(head, 0, 4);
  }
  const uint8_t version = head[3];
  g.Load.LoadedVersion = version;
  g.Load.LoadedMinorVersion = 0;
  TStatus status;
  if (std::memcmp(head, kMagic, 3) != 0 || version == 0 || version > kWrittenVersion) {
    status = LoadError("Wrong File version! Abort loading!\r\nCheck on-line at " +
                       g.Startup.WebAddress + " for a newer version!");
  } else if (version == 1) {
    status = ReadSceneV1(file_name);
  } else if (version <= 3) {
    status = ReadPlainSceneV2(version, file_name);
  } else if (version <= 6) {
    status = ReadSceneV4(kLoadFlagNative, version, file_name);
  } else {
    // The file is read once: a version 8 file's viewer settings come from the same bytes as its
    // scene.
    std::vector<uint8_t> data;
    status = ReadSceneFileBytes(file_name, data);
    if (status.Ok()) {
      bool view_only = false;
      if (version == 8 && !g.Startup.SilentMode && !g.Startup.ExeCarriesData &&
          ReadViewerStartSettings(data, 0, view_only))
        CallService(Services().ViewerOpenFile, file_name, int64_t{0});
      status = ReadSceneV7Bytes(kLoadFlagNative, data, 0, file_name);
    }
  }
  Ui().ProgressSet(0);
  Ui().StatusBarText("");
  return status;
}

void BindNativeSceneReaders() {
  SetLoadTypeReader(kLoadSceneFile, LoadSceneFile);
  SetLoadTypeReader(kLoadExeDataV2, [](const std::string& f) { return ReadSceneV2(2, f); });
  SetLoadTypeReader(kLoadExeDataV3, [](const std::string& f) { return ReadSceneV2(3, f); });
  SetLoadTypeReader(kLoadExeDataV4,
                    [](const std::string& f) { return ReadSceneV4(kLoadFlagNativeInExe, 4, f); });
  SetLoadTypeReader(kLoadExeDataV5,
                    [](const std::string& f) { return ReadSceneV4(kLoadFlagNativeInExe, 5, f); });
  SetLoadTypeReader(kLoadExeDataV6,
                    [](const std::string& f) { return ReadSceneV4(kLoadFlagNativeInExe, 6, f); });
  SetLoadTypeReader(kLoadExeDataV7,
                    [](const std::string& f) { return ReadSceneV7(kLoadFlagNativeInExe, f); });
}

}  // namespace vx

#include "publish/save_commands.h"

#include "model/byte_source.h"
#include "model/element_tree.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "publish/publish_choices.h"
#include "publish/viewer/archive.h"
#include "publish/viewer/viewer_writer.h"
#include "publish/write_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vx {

namespace {

// The one way a save command asks (or tells, in the middle of its questions).
int Ask(const std::string& text, TMsgDlgType type, uint32_t buttons) {
  return CenteredMessageDlg(text, type, buttons);
}

// The one way a save command reports how it ended: the failure's message, then the writer's
// warnings. Nothing for success or a cancel.
void ShowSaveStatus(const TStatus& status, const TWriteReport& report) {
  std::vector<std::pair<std::string, TMsgDlgType>> boxes;
  if (!status.Ok() && !status.Message.empty())
    boxes.emplace_back(status.Message, TMsgDlgType::Error);
  for (const std::string& w : report.Warnings) boxes.emplace_back(w, TMsgDlgType::Warning);
  for (const auto& [text, type] : boxes) CenteredMessageDlg(text, type, mbOK);
}

std::string Format1(const char* format, const std::string& arg) {
  std::vector<char> buf(std::string(format).size() + arg.size() + 1);
  std::snprintf(buf.data(), buf.size(), format, arg.c_str());
  return buf.data();
}

std::string OverwriteQuestion(const std::string& path) {
  return Format1("File %s exists! Do you want to overwrite it?", BaseOf(path));
}

// The dialog's entries for the wanted writers that this build has; writers[k] is the writer of
// entry k + 1.
struct TDialogFilters {
  std::vector<TFileFilter> Filters;
  std::vector<TWriterId> Writers;
  int EntryOf(TWriterId writer) const {
    for (size_t k = 0; k < Writers.size(); ++k)
      if (Writers[k] == writer) return static_cast<int>(k) + 1;
    return 1;
  }
  TWriterId WriterOf(int entry) const {
    return entry >= 1 && entry <= static_cast<int>(Writers.size()) ? Writers[entry - 1]
                                                                   : TWriterId::None;
  }
};

TDialogFilters Filters(std::initializer_list<TWriterId> writers) {
  TDialogFilters d;
  for (TWriterId w : writers) {
    const TWriterRow* row = FindWriter(w);
    if (!row || !row->Write) continue;
    d.Filters.push_back({row->Caption, row->Pattern});
    d.Writers.push_back(w);
  }
  return d;
}

// The program's own file name may not be chosen.
bool RefusedProgramName(const std::string& path) {
  const std::string name = LowerAscii(BaseOf(path));
  if (name == "vexlora.exe") return true;
  return !g.Startup.OwnExePath.empty() && name == LowerAscii(BaseOf(g.Startup.OwnExePath));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The writability probe: an existing regular file opened for writing, or a new file created and
// removed again.
bool CanWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return ::access(FolderOf(path).empty() ? "." : FolderOf(path).c_str(), W_OK) == 0;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}

bool NameLoadedExcept(const std::string& name, int except) {
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    if (f != except && g.Scene.Files[f].Name == name) return true;
  return false;
}

// The path a quick save of a file writes: where it was loaded or last saved, when that path
// still names it; else its folder, name and the extension.
std::string QuickSavePath(const TFileSet& f, const std::string& ext) {
  if (!f.FullPath.empty() && LowerAscii(ExtensionOf(f.FullPath)) == ext &&
      SaveBaseName(f.FullPath) == f.Name)
    return f.FullPath;
  return f.Folder + f.Name + ext;
}

// The dialog's common checks of a typed name: the program's own name is refused, an existing
// file is overwritten only when the user says so. False: the dialog opens again.
bool NameAccepted(const std::string& target) {
  if (RefusedProgramName(target)) {
    Ask("File Name Vexlora.exe is not allowed!", TMsgDlgType::Error, mbOK);
    return false;
  }
  return true;
}

bool OverwriteAccepted(const std::string& target) {
  return !FileExists(target) ||
         Ask(OverwriteQuestion(target), TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
}

// The choices of the publish dialog; false when it was not confirmed. Fills the publish state
// (message, display flags, start view) and the request's options.
bool AskPublishDialog(TWriteRequest& request, bool& view_only) {
  TPublishDialogView v;
  v.DataOnly = request.Writer != TWriterId::ViewerExe;
  v.FileName = request.Target();
  v.Has3D = g.Scene.Data3DLoaded;
  v.Has2D = g.Scene.Data2DLoaded;
  for (const TcView& view : g.Scene.CustomViews) v.CustomViews.push_back({view.Name, view.Kind});
  v.MenuShadeWithEdges = g.UiState.Display.RenderMode == kModeShadedEdges;
  v.MenuBackFaces = g.UiState.Display.BackFaces;
  if (!g.Settings.ShortMessageFile.empty()) {
    TFileSource src;
    std::vector<uint8_t> bytes(kMessageFileReadBytes);
    if (src.Open(g.Settings.ShortMessageFile)) {
      bytes.resize(src.Read(bytes.data(), bytes.size()));
      bool too_long = false;
      v.PresetMessage = MessageFromFileBytes(bytes, too_long);
      v.HasPresetMessage = true;
    }
  }
  const int answer = RunPublishDialog(v);
  TWriteOptions& o = request.Options;
  if (answer == mrOk) {
    g.Publish.PublishedMessage = v.IncludeMessage ? CutUtf8(v.Message, kMessageMaxBytes) : "";
    g.Publish.PublishDisplayFlags = PublishDisplayFlagsOf(v, g.UiState.Display.Smooth);
    g.Publish.PublishStartView = PublishStartViewOf(v);
    view_only = !v.DataOnly && v.ViewOnly;
    o.Include2D = v.Save2D;
    o.Include3D = v.Save3D;
    o.Zip = v.Zip;
    o.ZipPassword = v.ZipPassword;
    o.Language = v.DataOnly ? 0 : v.Language;
    o.WithIcon = !v.DataOnly && v.CreateIcon && !v.Icon.empty();
    if (o.WithIcon) o.Icon = v.Icon;
  }
  WipeSecret(v.ZipPassword);
  return answer == mrOk;
}

// What the scene file or viewer program holds and how the viewer starts: in batch publishing
// what the command line said, when publishing what the publish dialog says, else the 2D data in
// 2D mode, the 3D data in 3D mode, and for the whole scene the questions about the other half.
// False when the user stopped the save.
bool AskSceneContent(TWriteRequest& request, bool publish, bool& view_only) {
  TWriteOptions& o = request.Options;
  if (publish && g.Startup.SilentMode) {
    o.Zip = g.Startup.CreateZip;
    o.ZipPassword = g.Startup.ZipPassword;
    o.Include2D = g.Scene.Data2DLoaded;
    o.Include3D = g.Scene.Data3DLoaded;
    o.WithIcon = false;
    o.Language = g.Startup.ViewerLanguage;
    g.Publish.PublishedMessage = g.Startup.StartMessage;
    g.Publish.PublishDisplayFlags = kPublishSmooth;
    g.Publish.PublishStartView = -1;
    view_only = false;
    return true;
  }
  if (publish) return AskPublishDialog(request, view_only);
  o.Include2D = g.Scene.Data2DLoaded && !Is3DMode();
  o.Include3D = g.Scene.Data3DLoaded && Is3DMode();
  if (request.Source != TWriteSource::Scene) return true;
  if (Is3DMode() && !g.Scene.Data3DLoaded) {
    o.Include2D = Ask("There are no 3D-Data loaded.\r\n\r\nSave only 2D-Data?",
                      TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
    return o.Include2D;
  }
  if (!Is3DMode() && !g.Scene.Data2DLoaded) {
    o.Include3D = Ask("There are no 2D-Data loaded.\r\n\r\nSave only 3D-Data?",
                      TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
    return o.Include3D;
  }
  if (!Is3DMode() && g.Scene.Data3DLoaded)
    o.Include3D = Ask("All 2D-Data will be saved to a single File.\r\n\r\nSave 3D-Data in the same "
                      "File also?",
                      TMsgDlgType::Information, mbYes | mbNo) == mrYes;
  if (Is3DMode() && g.Scene.Data2DLoaded)
    o.Include2D = Ask("All 3D-Data will be saved to a single File.\r\n\r\nSave 2D-Data in the same "
                      "File also?",
                      TMsgDlgType::Information, mbYes | mbNo) == mrYes;
  return true;
}

// A zipped save writes the archive beside the typed name, whose file name becomes the entry's.
// False (with the message, or none after a No) when the archive is not to be written.
TStatus AskArchive(TWriteRequest& request) {
  TWriteOptions& o = request.Options;
  if (!o.Zip) return TStatus::Success();
  const std::string typed = request.Target();
  const std::string archive = ArchiveNameFor(typed);
  if (!g.Startup.SilentMode && FileExists(archive) &&
      Ask(OverwriteQuestion(archive), TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return TStatus::Error(TStatusCode::Refused, "");
  if (!CanWrite(archive)) return TStatus::Error(TStatusCode::Refused, kCannotOpenForWriting);
  o.ZipEntryName = BaseOf(typed);
  request.Targets[0] = archive;
  return TStatus::Success();
}

// The second file of a two-file writer: the target's stem with the second extension.
std::string SecondTarget(const TWriterRow& row, const std::string& target) {
  const size_t cut = target.size() >= 4 ? target.size() - 4 : 0;
  return target.substr(0, cut) + row.SecondExtension;
}

}  // namespace

std::string ForceSaveExtension(const std::string& typed, int writer_index) {
  const TWriterRow* row = FindWriter(writer_index);
  if (!row || row->Id == TWriterId::None) return typed;
  const std::string ext = row->Extension;
  const std::string have = LowerAscii(ExtensionOf(typed));
  if (row->SecondExtension) {
    if (have == ext || have == row->SecondExtension)
      return typed.substr(0, typed.size() - have.size()) + ext;
    return typed + ext;
  }
  return have == ext ? typed : typed + ext;
}

std::string SaveBaseName(const std::string& path) {
  const std::string base = BaseOf(path);
  const std::string ext = ExtensionOf(base);
  if (ext.empty()) return base;
  return base.substr(0, base.find(ext));
}

TWriteRequest MakeSaveRequest(int file_index, TWriterId writer, const std::string& target,
                              bool force_coloured) {
  TWriteRequest r;
  r.Writer = writer;
  r.Source = file_index > 0   ? TWriteSource::File
             : file_index < 0 ? TWriteSource::Drawing2D
                              : TWriteSource::Scene;
  r.FileIndex = file_index > 0 ? file_index : 0;
  r.Targets = {target};
  r.Options.Coloured =
      (writer == TWriterId::StlColoured && g.Settings.SaveColored) || force_coloured;
  r.Options.SmoothAngle = g.Settings.Smooth_Angle;
  r.Options.SmoothGroups = g.Settings.Create3DSSmoothGroups;
  r.Options.TransparencyPercent = g.Settings.Transparency;
  r.Options.ShellTransparency = g.Display.PaintTransparency;
  r.Options.WireAngle = g.Settings.Wire_Angle;
  return r;
}

bool AskWriterOptions(const TWriterRow& row, TWriteRequest& request) {
  constexpr uint32_t kBoxes = kAskSmooth | kAskColours | kAskSecondFile;
  if (!(row.Options & kBoxes)) return true;
  TOptionsDialogView view;
  view.Caption = "Save options";
  view.Shown[0] = (row.Options & kAskSmooth) != 0;
  view.Shown[1] = (row.Options & kAskColours) != 0;
  view.Shown[2] = (row.Options & kAskSecondFile) != 0;
  if ((row.Options & kAskSmoothAsShown) && !g.UiState.Display.Smooth) view.Checked[0] = false;
  if (Ui().OptionsDialog(view) != mrOk) return false;
  TWriteOptions& o = request.Options;
  if (view.Shown[0]) o.Smooth = view.Checked[0];
  if (view.Shown[1]) o.Coloured = view.Checked[1];
  if (view.Shown[2]) {
    o.WithSecondFile = view.Checked[2];
    request.Targets.resize(1);
    const std::string second = SecondTarget(row, request.Target());
    // A second file that cannot be written is refused with the target (AskBeforeWriting), not
    // asked about.
    if (o.WithSecondFile && FileExists(second) && CanWrite(second) &&
        Ask(OverwriteQuestion(second), TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      o.WithSecondFile = false;
    if (o.WithSecondFile) request.Targets.push_back(second);
  }
  return true;
}

TStatus AskBeforeWriting(TWriteRequest& request, bool publish) {
  if (!CanWrite(request.Target()))
    return TStatus::Error(TStatusCode::Refused, kCannotOpenForWriting);
  const TWriterRow* row = FindWriter(request.Writer);
  if (!row || !row->Write) return TStatus::Error(TStatusCode::Refused, kWriterNotBuilt);
  const bool one_file = request.Source == TWriteSource::File && g.Scene.Data3DLoaded &&
                        request.FileIndex >= 1 && request.FileIndex <= g.Scene.FileCount;
  // A writer of one loaded file writes nothing for the whole scene.
  if (!row->WholeScene && !one_file) return TStatus::Error(TStatusCode::Refused, "");
  if (row->Options & kAskSceneContent) {
    bool view_only = g.Load.ViewOnlyData;
    if (!AskSceneContent(request, publish, view_only))
      return TStatus::Error(TStatusCode::Refused, "");
    if (!publish) g.Publish.PublishDisplayFlags |= kPublishNoViewerSettings;
    request.Options.Viewer = CurrentViewerStart();
    request.Options.Viewer.ViewOnly = view_only;
    if (request.Writer == TWriterId::ViewerExe)
      request.Options.ViewerProgram = ViewerProgramPath(request.Options.Language);
    if (TStatus s = AskArchive(request); !s.Ok()) return s;
  }
  if (!AskWriterOptions(*row, request)) return TStatus::Error(TStatusCode::Refused, "");
  // The files written beside the target are probed as the target was.
  for (size_t i = 1; i < request.Targets.size(); ++i)
    if (!CanWrite(request.Targets[i]))
      return TStatus::Error(TStatusCode::Refused, kCannotOpenForWriting);
  return TStatus::Success();
}

TStatus SaveFileByType(TWriteRequest request, bool publish) {
  TWriteReport report;
  TStatus status = AskBeforeWriting(request, publish);
  if (status.Ok()) {
    const int index = request.SavedFile();
    TFileSet* file = g.Scene.Data3DLoaded && index >= 1 && index <= g.Scene.FileCount
                         ? &g.Scene.Files[index]
                         : nullptr;
    // A file saved as native or STL file once is saved without its dialog from the next save on.
    const bool direct_after = file && (file->SaveKind == 2 || file->SaveKind == 3);
    const TWriterRow& row = *FindWriter(request.Writer);
    if (file && row.SaveKind != 0) file->SaveKind = row.SaveKind;
    Ui().StatusBusy();
    report.Text = [](const std::string& text) { Ui().StatusBarText(text); };
    report.Step = [] { Ui().ProgressStep(); };
    status = RunWriter(g.Scene, request, report);
    Ui().ProgressSet(0);
    Ui().StatusBarText("");
    if (status.Ok()) {
      if (file) {
        file->Modified = 0;
        if (direct_after) file->DirectSave = 1;
        file->FullPath = request.Target();
      } else if ((row.Options & kAskSceneContent) && request.Options.Include3D) {
        for (int f = 1; f <= g.Scene.FileCount; ++f) g.Scene.Files[f].Modified = 0;
      }
    } else if (file) {
      file->Modified = 1;
    }
  }
  WipeSecret(request.Options.ZipPassword);
  Ui().StatusReady();
  ShowSaveStatus(status, report);
  return status;
}

TStatus SaveCurrentFile() {
  if (!Is3DMode()) return SaveFileAs(-1);
  TStatus status;
  for (int i = 1; i <= g.Scene.FileCount; ++i) {
    TFileSet& f = g.Scene.Files[i];
    if (!f.DirectSave) {
      status = SaveFileAs(i);
    } else if (!(f.SaveKind == 3 && !f.Modified)) {
      const std::string ext = f.SaveKind == 3 ? ".stl" : f.SaveKind == 2 ? ".vxl" : "";
      status = SaveFileByType(
          MakeSaveRequest(i, static_cast<TWriterId>(f.SaveKind), QuickSavePath(f, ext)), false);
    }
    // A save that did not start (a target that cannot be written, a No) goes on with the next
    // file; a cancelled dialog or a failed writer stops the save.
    if (!status.Ok() && status.Code != TStatusCode::Refused) break;
  }
  return status;
}

TStatus SaveFileAs(int file_index) {
  const bool is_2d = file_index < 0;
  if (!is_2d && (file_index < 1 || file_index > g.Scene.FileCount)) return TStatus::Cancel();
  TSaveDialogRequest dialog;
  TDialogFilters filters;
  if (!is_2d) {
    const TFileSet& f = g.Scene.Files[file_index];
    filters = Filters({TWriterId::ViewerExe, TWriterId::SceneFile, TWriterId::StlColoured,
                       TWriterId::StlPlain, TWriterId::Vrml2, TWriterId::Studio3ds,
                       TWriterId::PovRayMoray});
    dialog.Title = "3D File Save as: " + f.Name;
    dialog.InitialDir = f.Folder;
    dialog.FilterIndex = filters.EntryOf(static_cast<TWriterId>(f.SaveKind));
    dialog.FileName = f.Name;
  } else {
    filters = Filters({TWriterId::ViewerExe, TWriterId::SceneFile});
    dialog.Title = "2D File Save";
  }
  dialog.Filters = filters.Filters;
  TWriterId writer = TWriterId::None;
  std::string target, base;
  for (;;) {
    std::string typed;
    int entry = dialog.FilterIndex;
    if (!Ui().SaveFileDialog(dialog, typed, entry)) {
      Ui().StatusReady();
      return TStatus::Cancel();
    }
    dialog.FileName = typed;
    dialog.FilterIndex = entry;
    writer = filters.WriterOf(entry);
    if (writer == TWriterId::None) continue;
    target = ForceSaveExtension(typed, static_cast<int>(writer));
    if (!NameAccepted(target)) continue;
    base = SaveBaseName(target);
    if (!is_2d && NameLoadedExcept(base, file_index)) {
      int n = 1;
      while (NameLoadedExcept(base + "__" + std::to_string(n), 0)) ++n;
      base += "__" + std::to_string(n);
      if (Ask("A File with this name is already loaded.\r\nOK : Load and Rename as new File: " +
                  base + "\r\nCancel : Cancel saving",
              TMsgDlgType::Confirmation, mbOK | mbCancel) != mrOk)
        continue;
    }
    if (!OverwriteAccepted(target)) continue;
    break;
  }
  if (g.Scene.Data3DLoaded && file_index > 0) {
    TFileSet& f = g.Scene.Files[file_index];
    if (base != f.Name) {
      f.Name = ShortString(base);
      f.Modified = 1;
    }
    f.Folder = ShortString(FolderOf(target));
    if (TVTNode* node = g.Scene.ElementTree.FindByIndex(file_index, 0)) node->Name = f.Name;
    CallService(Services().RefreshElementList);
  }
  return SaveFileByType(
      MakeSaveRequest(file_index, writer, target, writer == TWriterId::StlColoured), false);
}

bool PublishFileDialog(bool publish, int filter_index) {
  if (!publish) --filter_index;
  // The complete save offers the native file and VRML as entries 1 and 2.
  const TDialogFilters filters = publish ? Filters({TWriterId::ViewerExe, TWriterId::SceneFile})
                                         : Filters({TWriterId::SceneFile, TWriterId::Vrml2});
  TSaveDialogRequest dialog;
  dialog.Filters = filters.Filters;
  dialog.Title = publish ? "Publish File" : "Save Complete";
  dialog.FilterIndex = filters.EntryOf(
      static_cast<TWriterId>(publish ? filter_index : (filter_index >= 1 ? filter_index + 1 : 2)));
  if (g.Scene.FileCount == 1) {
    dialog.InitialDir = g.Scene.Files[1].Folder;
    dialog.FileName = g.Scene.Files[1].Name;
  }
  TWriterId writer = TWriterId::None;
  std::string target;
  if (g.Startup.SilentMode) {
    target = !g.Startup.OutputExeName.empty()
                 ? g.Startup.OutputExeName
                 : (g.Scene.FileCount >= 1 ? g.Scene.Files[1].Folder + g.Scene.Files[1].Name
                                           : std::string("viewer"));
    writer = TWriterId::ViewerExe;
  } else {
    for (;;) {
      std::string typed;
      int entry = dialog.FilterIndex;
      if (!Ui().SaveFileDialog(dialog, typed, entry)) {
        Ui().StatusReady();
        return false;
      }
      dialog.FileName = typed;
      dialog.FilterIndex = entry;
      writer = filters.WriterOf(entry);
      if (writer == TWriterId::None) continue;
      target = ForceSaveExtension(typed, static_cast<int>(writer));
      if (!NameAccepted(target) || !OverwriteAccepted(target)) continue;
      break;
    }
  }
  return SaveFileByType(MakeSaveRequest(0, writer, target), publish).Ok();
}

}  // namespace vx

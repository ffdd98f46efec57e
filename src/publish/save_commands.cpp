#include "publish/save_commands.h"

#include "model/element_tree.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "publish/stl/stl_writer.h"
#include "publish/vxl/vxl_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vx {

namespace {

struct TWriterEntry {
  const char* Description;
  const char* Pattern;
  const char* Extension;
};

// Filter entries of the writers, by writer index.
constexpr TWriterEntry kWriters[8] = {
    {"", "", ""},
    {"Executable *.exe", "*.exe", ".exe"},
    {"Vexlora Format *.vxl", "*.vxl", ".vxl"},
    {"Colored STL binary-Format *.stl", "*.stl", ".stl"},
    {"STL binary-Format *.stl (without colors)", "*.stl", ".stl"},
    {"VRML 2.0 *.wrl", "*.wrl", ".wrl"},
    {"3D-Studio *.3ds", "*.3ds", ".3ds"},
    {"POV-Ray (inc), Moray (udo)", "*.inc", ".inc"},
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string BaseOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string base = BaseOf(path);
  const size_t p = base.find_last_of('.');
  return p == std::string::npos ? std::string() : base.substr(p);
}

bool Is3DMode() { return !g.UiState.ViewChecks.Mode2D; }

int Ask(const std::string& text, TMsgDlgType type, uint32_t buttons) {
  return CenteredMessageDlg(text, type, buttons);
}

std::string Format1(const char* format, const std::string& arg) {
  std::vector<char> buf(std::string(format).size() + arg.size() + 1);
  std::snprintf(buf.data(), buf.size(), format, arg.c_str());
  return buf.data();
}

// The dialog's entries for the wanted writers that this build has; writers[k] is the writer of
// entry k + 1.
struct TDialogFilters {
  std::vector<TFileFilter> Filters;
  std::vector<int> Writers;
  int EntryOf(int writer) const {
    for (size_t k = 0; k < Writers.size(); ++k)
      if (Writers[k] == writer) return static_cast<int>(k) + 1;
    return 1;
  }
  int WriterOf(int entry) const {
    return entry >= 1 && entry <= static_cast<int>(Writers.size()) ? Writers[entry - 1] : 0;
  }
};

TDialogFilters Filters(std::initializer_list<int> writers) {
  TDialogFilters d;
  for (int w : writers) {
    if (!SaveWriterAvailable(w)) continue;
    d.Filters.push_back({kWriters[w].Description, kWriters[w].Pattern});
    d.Writers.push_back(w);
  }
  return d;
}

// The program's own file name may not be chosen.
bool RefusedProgramName(const std::string& path) {
  const std::string name = Lower(BaseOf(path));
  if (name == "vexlora.exe") return true;
  return !g.Startup.OwnExePath.empty() && name == Lower(BaseOf(g.Startup.OwnExePath));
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
  if (!f.FullPath.empty() && Lower(ExtensionOf(f.FullPath)) == ext &&
      SaveBaseName(f.FullPath) == f.Name)
    return f.FullPath;
  return f.Folder + f.Name + ext;
}

}  // namespace

bool SaveWriterAvailable(int writer_index) { return writer_index >= 2 && writer_index <= 4; }

std::string ForceSaveExtension(const std::string& typed, int writer_index) {
  if (writer_index < 1 || writer_index > 7) return typed;
  const std::string ext = kWriters[writer_index].Extension;
  const std::string have = Lower(ExtensionOf(typed));
  if (writer_index == 7) {
    if (have == ".inc" || have == ".udo") return typed.substr(0, typed.size() - 4) + ".inc";
    return typed + ".inc";
  }
  return have == ext ? typed : typed + ext;
}

std::string SaveBaseName(const std::string& path) {
  const std::string base = BaseOf(path);
  const std::string ext = ExtensionOf(base);
  if (ext.empty()) return base;
  return base.substr(0, base.find(ext));
}

void SaveCurrentFile() {
  g.Publish.SaveFailed = false;
  if (!Is3DMode()) {
    SaveFileAs(-1);
    return;
  }
  for (int i = 1; i <= g.Scene.FileCount; ++i) {
    TFileSet& f = g.Scene.Files[i];
    if (!f.DirectSave) {
      SaveFileAs(i);
    } else if (!(f.SaveKind == 3 && !f.Modified)) {
      const std::string ext = f.SaveKind == 3 ? ".stl" : f.SaveKind == 2 ? ".vxl" : "";
      g.Publish.ExportFileName = QuickSavePath(f, ext);
      SaveFileByType(i, f.SaveKind, false, false);
    }
    if (g.Publish.SaveFailed) break;
  }
}

void SaveFileAs(int file_index) {
  const bool is_2d = file_index < 0;
  if (!is_2d && (file_index < 1 || file_index > g.Scene.FileCount)) {
    g.Publish.SaveFailed = true;
    return;
  }
  TSaveDialogRequest request;
  TDialogFilters filters;
  if (!is_2d) {
    const TFileSet& f = g.Scene.Files[file_index];
    filters = Filters({1, 2, 3, 4, 5, 6, 7});
    request.Title = "3D File Save as: " + f.Name;
    request.InitialDir = f.Folder;
    request.FilterIndex = filters.EntryOf(f.SaveKind);
    request.FileName = f.Name;
  } else {
    filters = Filters({1, 2});
    request.Title = "2D File Save";
  }
  request.Filters = filters.Filters;
  int writer = 0;
  std::string base;
  for (;;) {
    std::string typed;
    int entry = request.FilterIndex;
    if (!Ui().SaveFileDialog(request, typed, entry)) {
      g.Publish.SaveFailed = true;
      Ui().StatusReady();
      return;
    }
    request.FileName = typed;
    request.FilterIndex = entry;
    writer = filters.WriterOf(entry);
    if (writer == 0) continue;
    g.Publish.ExportFileName = ForceSaveExtension(typed, writer);
    if (RefusedProgramName(g.Publish.ExportFileName)) {
      Ask("File Name Vexlora.exe is not allowed!", TMsgDlgType::Error, mbOK);
      continue;
    }
    base = SaveBaseName(g.Publish.ExportFileName);
    if (!is_2d && NameLoadedExcept(base, file_index)) {
      int n = 1;
      while (NameLoadedExcept(base + "__" + std::to_string(n), 0)) ++n;
      base += "__" + std::to_string(n);
      if (Ask("A File with this name is already loaded.\r\nOK : Load and Rename as new File: " +
                  base + "\r\nCancel : Cancel saving",
              TMsgDlgType::Confirmation, mbOK | mbCancel) != mrOk)
        continue;
    }
    if (FileExists(g.Publish.ExportFileName) &&
        Ask(Format1("File %s exists! Do you want to overwrite it?",
                    BaseOf(g.Publish.ExportFileName)),
            TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      continue;
    break;
  }
  if (g.Scene.Data3DLoaded && file_index > 0) {
    TFileSet& f = g.Scene.Files[file_index];
    if (base != f.Name) {
      f.Name = ShortString(base);
      f.Modified = 1;
    }
    f.Folder = ShortString(FolderOf(g.Publish.ExportFileName));
    if (TVTNode* node = g.Scene.ElementTree.FindByIndex(file_index, 0)) node->Name = f.Name;
    CallService(Services().RefreshElementList);
  }
  SaveFileByType(file_index, writer, false, writer == 3);
}

bool PublishFileDialog(bool publish, int filter_index) {
  if (!publish) --filter_index;
  // The complete save offers the native file and VRML (writer 5) as entries 1 and 2.
  const TDialogFilters filters = publish ? Filters({1, 2}) : Filters({2, 5});
  TSaveDialogRequest request;
  request.Filters = filters.Filters;
  request.Title = publish ? "Publish File" : "Save Complete";
  request.FilterIndex =
      filters.EntryOf(publish ? filter_index : (filter_index >= 1 ? filter_index + 1 : 2));
  if (g.Scene.FileCount == 1) {
    request.InitialDir = g.Scene.Files[1].Folder;
    request.FileName = g.Scene.Files[1].Name;
  }
  int writer = 0;
  if (g.Startup.SilentMode) {
    g.Publish.ExportFileName =
        !g.Startup.OutputExeName.empty()
            ? g.Startup.OutputExeName
            : (g.Scene.FileCount >= 1 ? g.Scene.Files[1].Folder + g.Scene.Files[1].Name + ".exe"
                                      : std::string(".exe"));
    writer = 1;
  } else {
    for (;;) {
      std::string typed;
      int entry = request.FilterIndex;
      if (!Ui().SaveFileDialog(request, typed, entry)) {
        Ui().StatusReady();
        return false;
      }
      request.FileName = typed;
      request.FilterIndex = entry;
      writer = filters.WriterOf(entry);
      if (writer == 0) continue;
      g.Publish.ExportFileName = ForceSaveExtension(typed, writer);
      if (RefusedProgramName(g.Publish.ExportFileName)) {
        Ask("File Name Vexlora.exe is not allowed!", TMsgDlgType::Error, mbOK);
        continue;
      }
      if (FileExists(g.Publish.ExportFileName) &&
          Ask(Format1("File %s exists! Do you want to overwrite it?",
                      BaseOf(g.Publish.ExportFileName)),
              TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
        continue;
      break;
    }
  }
  return SaveFileByType(0, writer, publish, false);
}

bool SaveFileByType(int file_index, int writer_index, bool publish, bool force_coloured) {
  const std::string& target = g.Publish.ExportFileName;
  if (!CanWrite(target)) {
    Ask("Cannot open File for writing!", TMsgDlgType::Error, mbOK);
    Ui().StatusReady();
    return false;
  }
  const bool one_file = g.Scene.Data3DLoaded && file_index > 0 && file_index <= g.Scene.FileCount;
  const bool direct_after = one_file && (g.Scene.Files[file_index].SaveKind == 2 ||
                                         g.Scene.Files[file_index].SaveKind == 3);
  bool written = false;
  if (!SaveWriterAvailable(writer_index)) {
    Ask("Files of this kind cannot be written by this version yet.", TMsgDlgType::Error, mbOK);
  } else if (writer_index == 2) {
    bool include_2d = g.Scene.Data2DLoaded && !Is3DMode();
    bool include_3d = g.Scene.Data3DLoaded && Is3DMode();
    bool go = true;
    if (publish && !g.Startup.SilentMode) {
      // The publish dialog decides what a publish carries; this build has none to show.
      go = false;
    } else if (file_index == 0) {
      bool asked = false;
      if (Is3DMode() && !g.Scene.Data3DLoaded) {
        asked = true;
        go = Ask("There are no 3D-Data loaded.\r\n\r\nSave only 2D-Data?",
                 TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
        include_2d = go;
      } else if (!Is3DMode() && !g.Scene.Data2DLoaded) {
        asked = true;
        go = Ask("There are no 2D-Data loaded.\r\n\r\nSave only 3D-Data?",
                 TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
        include_3d = go;
      }
      if (!asked && !Is3DMode() && g.Scene.Data3DLoaded) {
        include_3d =
            Ask("All 2D-Data will be saved to a single File.\r\n\r\nSave 3D-Data in the same "
                "File also?",
                TMsgDlgType::Information, mbYes | mbNo) == mrYes;
      }
      if (!asked && Is3DMode() && g.Scene.Data2DLoaded) {
        include_2d =
            Ask("All 3D-Data will be saved to a single File.\r\n\r\nSave 2D-Data in the same "
                "File also?",
                TMsgDlgType::Information, mbYes | mbNo) == mrYes;
      }
    }
    if (go) {
      if (!publish) g.Publish.PublishDisplayFlags |= kPublishNoViewerSettings;
      Ui().StatusBusy();
      written = WriteSceneFile(4, file_index < 0 ? 0 : file_index, target, include_2d, include_3d);
      if (written && file_index <= 0 && include_3d)
        for (int f = 1; f <= g.Scene.FileCount; ++f) g.Scene.Files[f].Modified = 0;
    }
  } else if (one_file) {
    Ui().StatusBusy();
    const bool coloured = (writer_index == 3 && g.Settings.SaveColored) || force_coloured;
    written = WriteBinarySTL(file_index, target, coloured);
  }
  if (written && one_file) {
    TFileSet& f = g.Scene.Files[file_index];
    f.Modified = 0;
    if (direct_after) f.DirectSave = 1;
    f.FullPath = target;
  }
  Ui().StatusReady();
  return written;
}

}  // namespace vx

#include "publish/pdf3d/pdf3d_writer.h"

#include "publish/pdf3d/idtf_writer.h"
#include "publish/pdf3d/pdf_document.h"
#include "publish/pdf3d/pdf_encrypt.h"
#include "publish/pdf3d/u3d_writer.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace vx {

extern const char kToolbarScriptText[];
extern const size_t kToolbarScriptSize;

namespace {

// The U3D stream is packed as the PDF's other streams are (zlib, level 6).
constexpr int kU3DPackLevel = 6;

bool PackZlib(const std::vector<uint8_t>& data, std::vector<uint8_t>& packed) {
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(
      libdeflate_alloc_compressor(kU3DPackLevel), libdeflate_free_compressor);
  if (!c) return false;
  packed.resize(libdeflate_zlib_compress_bound(c.get(), data.size()));
  const size_t n =
      libdeflate_zlib_compress(c.get(), data.data(), data.size(), packed.data(), packed.size());
  packed.resize(n);
  return n > 0;
}

std::string BaseName(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The camera over every shell of the scene, shown or not.
TPdfCamera CameraOfScene(const TSceneState& scene) {
  TVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int f = 1; f <= scene.FileCount && f < static_cast<int>(scene.Files.size()); ++f) {
    const TFileSet& file = scene.Files[static_cast<size_t>(f)];
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& shell = file.Shells[static_cast<size_t>(s)];
      if (shell.FacetCount <= 0) continue;
      lo = {std::min(lo.X, shell.BoxMin.X), std::min(lo.Y, shell.BoxMin.Y),
            std::min(lo.Z, shell.BoxMin.Z)};
      hi = {std::max(hi.X, shell.BoxMax.X), std::max(hi.Y, shell.BoxMax.Y),
            std::max(hi.Z, shell.BoxMax.Z)};
    }
  }
  return PdfCameraOfBox(lo, hi);
}

// A target that exists and cannot be written (read-only, not a regular file) is refused;
// renaming a new file over it would replace it all the same. A file nobody may write counts
// as read-only for a user whom the system lets write it anyway.
bool TargetRefused(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

}  // namespace

std::string_view ToolbarScript() { return {kToolbarScriptText, kToolbarScriptSize}; }

std::string Pdf3DStartScript(const std::string& scene_lines, int language, int control_flags) {
  std::string script = scene_lines + PdfScriptSettings(language, control_flags);
  script += ToolbarScript();
  return script;
}

TStatus WritePdf3D(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report) {
  return WritePdf3D(scene, request, sink, report, nullptr);
}

TStatus WritePdf3D(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report, TPdf3DStageTimes* times) {
  TPdf3DStageTimes unused;
  TPdf3DStageTimes& t = times ? *times : unused;
  auto start = std::chrono::steady_clock::now();
  auto lap = [&start](double& ms) {
    const auto now = std::chrono::steady_clock::now();
    ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
  };
  const TPdf3DOptions& options = request.Options.Pdf3D;
  std::string idtf;
  TIdtfReport idtf_report;
  TIdtfOptions idtf_options;
  idtf_options.ProgressStep = [&report] { report.ProgressStep(); };
  TStatus status = WriteIDTF(scene, idtf_options, idtf, idtf_report);
  lap(t.IdtfMs);
  if (!status.Ok()) {
    report.Detail = "IDTF: " + status.Message;
    return TStatus::Error(TStatusCode::Failed, kCannotCreatePdf);
  }
  std::vector<uint8_t> u3d;
  status = ConvertIDTFToU3D(idtf, u3d);
  std::string().swap(idtf);
  lap(t.U3dMs);
  if (!status.Ok()) {
    report.Detail = "U3D: " + status.Message;
    return TStatus::Error(TStatusCode::Failed, kCannotCreatePdf);
  }
  std::vector<uint8_t> packed;
  const bool packed_ok = PackZlib(u3d, packed);
  std::vector<uint8_t>().swap(u3d);
  if (!packed_ok) {
    report.Detail = "U3D: cannot pack the stream";
    return TStatus::Error(TStatusCode::OutOfMemory, kCannotCreatePdfOpened);
  }

  TPdfContent content;
  content.Title = BaseName(request.Target());
  content.DeflatedU3D = packed;
  content.Script =
      Pdf3DStartScript(idtf_report.ScriptPrefix, options.Language, options.ControlFlags);
  for (const TExportNode& n : idtf_report.Nodes) {
    if (n.ShellIndex <= 0 || n.FileIndex < 1 || n.FileIndex > scene.FileCount) continue;
    const TFileSet& file = scene.Files[static_cast<size_t>(n.FileIndex)];
    if (n.ShellIndex < static_cast<int>(file.Shells.size()) &&
        file.Shells[static_cast<size_t>(n.ShellIndex)].Transparent)
      content.TransparentNodes.push_back(n.Name);
  }
  TPdf3DOptions chosen = options;
  if (!(chosen.Camera.Size > 0)) chosen.Camera = CameraOfScene(scene);

  std::vector<uint8_t> pdf;
  status = WritePDFDocument(chosen, content, pdf, report.Detail);
  chosen.Password.Wipe();
  if (!status.Ok()) return status;
  const bool written = sink.Write(pdf);
  lap(t.PdfMs);
  if (!written) {
    report.Detail = sink.Error();
    return TStatus::Error(TStatusCode::IoError, kCannotCreatePdfOpened);
  }
  return TStatus::Success();
}

TStatus Export3DPDF(const TSceneState& scene, const TWriteRequest& request, TWriteReport& report) {
  if (TargetRefused(request.Target())) {
    report.Detail = "the target cannot be written";
    return TStatus::Error(TStatusCode::IoError, kCannotCreatePdfOpened);
  }
  TStatus status = RunWriter(scene, request, report);
  if (!status.Ok() && status.Message != kCannotCreatePdf) status.Message = kCannotCreatePdfOpened;
  return status;
}

}  // namespace vx

#include "publish/viewer/viewer_writer.h"

#include "import/common/published_program.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "publish/viewer/archive.h"
#include "publish/vxl/vxl_writer.h"
#include "publish/write_status.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace vx {

namespace {

std::string OwnProgramFolder() {
  if (!g.Startup.OwnExePath.empty()) return FolderOf(g.Startup.OwnExePath);
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return FolderOf(std::string(buf, static_cast<size_t>(n)));
}

// Copies the program file into `sink`; false with the message of a missing or unreadable file.
TStatus CopyProgram(const std::string& path, TByteSink& sink) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return TStatus::Error(TStatusCode::Refused, kViewerProgramMissing);
  TFileSource src;
  if (!src.Open(path)) return TStatus::Error(TStatusCode::Refused, kViewerProgramUnreadable);
  std::vector<uint8_t> buf(size_t{1} << 20);
  uint64_t copied = 0;
  for (;;) {
    const size_t n = src.Read(buf.data(), buf.size());
    if (n == 0) break;
    if (!sink.Write(buf.data(), n)) return IoErrorWhileSaving();
    copied += n;
  }
  if (src.Failed() || copied != static_cast<uint64_t>(src.Size()))
    return TStatus::Error(TStatusCode::Refused, kViewerProgramUnreadable);
  return TStatus::Success();
}

// The published file itself: program, block, icon, trailer.
TStatus WritePublished(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                       TWriteReport& report) {
  const TWriteOptions& o = request.Options;
  if (TStatus s = CopyProgram(o.ViewerProgram, sink); !s.Ok()) return s;
  TPublishedTrailer trailer;
  trailer.ProgramBytes = sink.Size();
  trailer.Language = o.Language == 0 ? 0 : 1;
  TSceneWriteOptions options;
  options.FileIndex = request.SavedFile();
  options.Include2D = o.Include2D;
  options.Include3D = o.Include3D;
  options.ViewOnly = o.Viewer.ViewOnly;
  std::vector<uint8_t> block;
  AppendSceneBlock(block, scene, options, o.Viewer, &report);
  trailer.BlockBytes = block.size();
  const bool icon = o.WithIcon && !o.Icon.empty();
  if (icon) {
    trailer.IconOffset = trailer.ProgramBytes + trailer.BlockBytes;
    trailer.IconBytes = static_cast<uint32_t>(o.Icon.size());
  }
  const auto tail = EncodePublishedTrailer(
      trailer, block, icon ? std::span<const uint8_t>(o.Icon) : std::span<const uint8_t>());
  if (!sink.Write(block) || (icon && !sink.Write(o.Icon)) || !sink.Write(tail.data(), tail.size()))
    return IoErrorWhileSaving();
  return TStatus::Success();
}

}  // namespace

std::string ViewerProgramPath(int /*language*/) {
  if (!g.Startup.ViewerProgramFile.empty()) return g.Startup.ViewerProgramFile;
  return OwnProgramFolder() + kViewerProgramName;
}

TStatus WriteViewerProgram(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                           TWriteReport& report) {
  const TWriteOptions& o = request.Options;
  const bool one = request.Source == TWriteSource::File && request.FileIndex > 0 &&
                   request.FileIndex <= scene.FileCount &&
                   request.FileIndex < static_cast<int>(scene.Files.size());
  const std::string published =
      o.Zip && !o.ZipEntryName.empty() ? o.ZipEntryName : request.Target();
  report.Status("Save executable Viewer: " +
                (one ? scene.Files[request.FileIndex].Name : BaseOf(published)));
  if (!o.Zip) return WritePublished(scene, request, sink, report);
  // Zipped: the published file is made in memory; only a complete one goes into the archive.
  TMemorySink memory;
  if (TStatus s = WritePublished(scene, request, memory, report); !s.Ok()) return s;
  return WriteMaybeZipped(memory.Bytes(), request, sink, report);
}

}  // namespace vx

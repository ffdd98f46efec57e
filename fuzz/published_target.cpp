// The libFuzzer entry of published viewers: the input is the scene block of a published program
// (or, when it ends in the trailer's mark, the whole file). A block is put behind a stand-in for
// the program with a trailer that fits it, so the fuzzer works past the trailer's checks. The
// file's carried start settings are read as the viewer reads them at its start, then it is
// loaded as the full program loads a published file: by its trailer.
#include "fuzz/fuzz_load.h"
#include "import/common/published_program.h"
#include "publish/viewer/carried_settings.h"
#include "publish/vxl/vxl_reader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kProgramBytes = 4096;

std::vector<uint8_t> PublishedFile(const uint8_t* data, size_t size) {
  const bool whole = size >= 8 && std::memcmp(data + size - 8, "VXVIEWR1", 8) == 0;
  if (whole) return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> file(kProgramBytes, 'P');
  file.insert(file.end(), data, data + size);
  vx::TPublishedTrailer t;
  t.ProgramBytes = kProgramBytes;
  t.BlockBytes = size;
  const auto tail = vx::EncodePublishedTrailer(t, std::span<const uint8_t>(data, size), {});
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vx::fuzz::TTarget target{
      .FileName = VX_FUZZ_FILE,
      .Bind = vx::BindNativeSceneReaders,
  };
  const std::vector<uint8_t> file = PublishedFile(data, size);
  // The start settings, from a file of this process.
  static const std::string path =
      "/tmp/vx_fuzz_published_" + std::to_string(static_cast<long>(getpid()));
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    std::fclose(f);
    if (written) {
      const vx::TCarriedSettings c = vx::ReadCarriedSettings(path, 350000);
      if (c.Read && c.StartMessage.size() > 2000) __builtin_trap();
    }
    std::remove(path.c_str());
  }
  return vx::fuzz::LoadInput(target, file.data(), file.size());
}

// The libFuzzer entry of the IDTF text: the input is converted as the 3D-PDF export converts the
// text it wrote. A text it refuses leaves no stream; a stream it makes holds whole blocks, starts
// with its file header and names its own size.
#include "publish/pdf3d/u3d_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

uint32_t At(const std::vector<uint8_t>& b, size_t i) {
  return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> u3d;
  const vx::TStatus status =
      vx::ConvertIDTFToU3D(std::string_view(reinterpret_cast<const char*>(data), size), u3d);
  if (!status.Ok()) {
    if (!u3d.empty() || status.Message.empty()) std::abort();
    return 0;
  }
  if (u3d.size() < 36 || u3d.size() % 4 != 0 || At(u3d, 0) != 0x00443355) std::abort();
  uint64_t file_size = At(u3d, 24) | static_cast<uint64_t>(At(u3d, 28)) << 32;
  if (file_size != u3d.size()) std::abort();
  // Block headers chain up to the end exactly.
  size_t at = 0;
  while (at < u3d.size()) {
    if (at + 12 > u3d.size()) std::abort();
    const uint64_t next = at + 12 + (static_cast<uint64_t>(At(u3d, at + 4)) + 3) / 4 * 4 +
                          (static_cast<uint64_t>(At(u3d, at + 8)) + 3) / 4 * 4;
    if (next > u3d.size()) std::abort();
    at = static_cast<size_t>(next);
  }
  return 0;
}

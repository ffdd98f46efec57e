// The libFuzzer entry of one loader target. fuzz/CMakeLists.txt builds it once per target, with
// the target's file name and options given as definitions (vx_fuzz_target).
#include "fuzz/fuzz_load.h"

#ifdef VX_FUZZ_BIND_HEADER
#include VX_FUZZ_BIND_HEADER
#endif

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vx::fuzz::TTarget target{
      .FileName = VX_FUZZ_FILE,
      .Head = vx::fuzz::THead::VX_FUZZ_HEAD,
      .SideFiles = VX_FUZZ_SIDE_FILES != 0,
      .Offset = VX_FUZZ_OFFSET,
      .Filter = VX_FUZZ_FILTER,
      .Silent = VX_FUZZ_SILENT != 0,
      .EscAfterMs = VX_FUZZ_ESC_AFTER_MS,
      .Bind = VX_FUZZ_BIND,
      .RoundTrip = VX_FUZZ_ROUND_TRIP != 0,
  };
  return vx::fuzz::LoadInput(target, data, size);
}

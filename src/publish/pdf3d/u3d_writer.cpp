#include "publish/pdf3d/u3d_writer.h"

namespace vx {

TStatus ConvertIDTFToU3D(std::string_view idtf, std::vector<uint8_t>& u3d) {
  (void)idtf;
  u3d.clear();
  return TStatus::Error(TStatusCode::Refused, "The U3D conversion is not built yet.");
}

}  // namespace vx

#include "publish/stl/stl_writer.h"

#include "model/helpers.h"
#include "publish/vxl/vxl_format.h"
#include "publish/write_status.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

void PutFloat(uint8_t* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

uint16_t ComponentBits(float c) {
  return static_cast<uint16_t>(std::clamp(vxl::RoundHalfEven(c * 31.0), 0, 31));
}

}  // namespace

uint16_t StlColorWord(float red, float green, float blue) {
  return static_cast<uint16_t>(ComponentBits(red) | ComponentBits(green) << 5 |
                               ComponentBits(blue) << 10);
}

TStatus WriteBinarySTL(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                       TWriteReport& report) {
  const int file_index = request.FileIndex;
  if (request.Source != TWriteSource::File || file_index < 1 || file_index > scene.FileCount ||
      file_index >= static_cast<int>(scene.Files.size()))
    return TStatus::Error(TStatusCode::Refused, "");
  const TFileSet& file = scene.Files[file_index];
  const bool coloured = request.Options.Coloured;
  report.Status("Save STL file: " + file.Name);
  float threshold = 5.0f;

  uint8_t header[84];
  std::memset(header, ' ', 80);
  const std::string& file_name = request.Target();
  const std::string base = BaseOf(file_name);
  std::memcpy(header, base.data(), std::min<size_t>(base.size(), 76));
  if (coloured) std::memcpy(header + 70, "COLOR=", 6);
  std::memset(header + 76, 0xFF, 4);
  const uint32_t count = static_cast<uint32_t>(std::max(file.FacetTotal, 0));
  for (int i = 0; i < 4; ++i) header[80 + i] = static_cast<uint8_t>(count >> (8 * i));

  bool ok = sink.Write(header, sizeof header);
  const auto& materials = scene.Materials;
  int64_t written = 0;
  uint8_t rec[50];
  for (int s = 1; ok && s <= file.ShellCount; ++s) {
    for (const TFacet* f = file.Shells[s].Facets; ok && f; f = f->Next) {
      if (file.FacetTotal > 0 &&
          static_cast<double>(written) / file.FacetTotal * 100.0 > threshold) {
        report.ProgressStep();
        threshold += 5.0f;
      }
      PutFloat(rec, f->Normal.X);
      PutFloat(rec + 4, f->Normal.Y);
      PutFloat(rec + 8, f->Normal.Z);
      for (int c = 0; c < 3; ++c) {
        PutFloat(rec + 12 + 12 * c, f->Vertex[c]->X);
        PutFloat(rec + 16 + 12 * c, f->Vertex[c]->Y);
        PutFloat(rec + 20 + 12 * c, f->Vertex[c]->Z);
      }
      uint16_t word = 0;
      if (coloured && f->Material >= 1 && f->Material <= scene.MaterialCount &&
          f->Material < static_cast<int32_t>(materials.size())) {
        const TSceneMaterial& m = materials[f->Material];
        word = StlColorWord(m.Red, m.Green, m.Blue);
      }
      rec[48] = static_cast<uint8_t>(word);
      rec[49] = static_cast<uint8_t>(word >> 8);
      ok = sink.Write(rec, sizeof rec);
      ++written;
    }
  }
  if (!ok) return IoErrorWhileSaving();
  if (written != static_cast<int64_t>(count)) {
    report.Detail = "the file's facet lists do not hold its facet total";
    return TStatus::Error(TStatusCode::Failed, kIoErrorWhileSaving);
  }
  return TStatus::Success();
}

}  // namespace vx

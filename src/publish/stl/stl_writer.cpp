#include "publish/stl/stl_writer.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "publish/safe_file.h"
#include "publish/vxl/vxl_format.h"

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

bool WriteBinarySTL(int file_index, const std::string& file_name, bool coloured) {
  TFileSet& file = g.Scene.Files[file_index];
  Ui().StatusBarText("Save STL file: " + file.Name);
  file.SaveKind = 3;
  float threshold = 5.0f;

  uint8_t header[84];
  std::memset(header, ' ', 80);
  const size_t slash = file_name.find_last_of('/');
  const std::string base = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  std::memcpy(header, base.data(), std::min<size_t>(base.size(), 76));
  if (coloured) std::memcpy(header + 70, "COLOR=", 6);
  std::memset(header + 76, 0xFF, 4);
  const uint32_t count = static_cast<uint32_t>(std::max(file.FacetTotal, 0));
  for (int i = 0; i < 4; ++i) header[80 + i] = static_cast<uint8_t>(count >> (8 * i));

  TAtomicFile out;
  bool ok = out.Open(file_name) && out.Write(header, sizeof header);
  const auto& materials = g.Scene.Materials;
  int64_t written = 0;
  uint8_t rec[50];
  for (int s = 1; ok && s <= file.ShellCount; ++s) {
    for (const TFacet* f = file.Shells[s].Facets; ok && f; f = f->Next) {
      if (file.FacetTotal > 0 &&
          static_cast<double>(written) / file.FacetTotal * 100.0 > threshold) {
        Ui().ProgressStep();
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
      if (coloured && f->Material >= 1 && f->Material <= g.Scene.MaterialCount &&
          f->Material < static_cast<int32_t>(materials.size())) {
        const TSceneMaterial& m = materials[f->Material];
        word = StlColorWord(m.Red, m.Green, m.Blue);
      }
      rec[48] = static_cast<uint8_t>(word);
      rec[49] = static_cast<uint8_t>(word >> 8);
      ok = out.Write(rec, sizeof rec);
      ++written;
    }
  }
  // The count in the header must describe the records: a file whose totals disagree with its
  // lists is not written.
  ok = ok && written == static_cast<int64_t>(count) && out.Commit();
  if (!ok) {
    out.Discard();
    Ui().StatusReady();
    g.Publish.SaveFailed = true;
    CenteredMessageDlg("I/O error while saving a File", TMsgDlgType::Error, mbOK);
    file.Modified = 1;
  }
  Ui().ProgressSet(0);
  Ui().StatusBarText("");
  return ok;
}

}  // namespace vx

#include "publish/viewer/carried_settings.h"

#include "import/common/published_program.h"
#include "model/byte_source.h"
#include "model/state/publish_state.h"
#include "model/text_utils.h"
#include "publish/vxl/vxl_format.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace vx {

using namespace vxl;

namespace {

constexpr int64_t kScanLength = 1500000;

std::vector<uint8_t> ReadRange(TFileSource& src, int64_t offset, size_t n) {
  std::vector<uint8_t> bytes(n);
  if (offset < 0 || !src.Seek(offset)) return {};
  size_t got = 0;
  while (got < n) {
    const size_t k = src.Read(bytes.data() + got, n - got);
    if (k == 0) break;
    got += k;
  }
  bytes.resize(got);
  return bytes;
}

TCarriedSettings Damaged(const std::string& why) {
  TCarriedSettings c;
  c.Problem = std::string(kPublishedDamaged) + "\r\n" + why;
  return c;
}

}  // namespace

bool ParseSettingsSection(std::span<const uint8_t> raw, TCarriedSettings& out,
                          std::string& problem) {
  TByteReader r(raw, "viewer settings");
  out.Flags = r.U8();
  const int32_t length = r.I32();
  if (!r.Ok() || length < 0 || static_cast<size_t>(length) > r.Remaining()) {
    problem = "The start message is longer than its section.";
    return false;
  }
  std::string message(static_cast<size_t>(length), '\0');
  r.Raw(message.data(), message.size());
  out.StartMessage = CutUtf8(message, 2000);
  if (!(out.Flags & kPublishNoViewerSettings)) {
    for (float& c : out.Background) c = r.F32();
    out.BackgroundBlend = r.U8() != 0;
    out.StartView = r.I32();
    out.WireAngle = r.F32();
    out.SmoothAngle = r.F32();
    if (!r.Ok()) {
      problem = "The start settings are cut off.";
      return false;
    }
    for (float v : {out.Background[0], out.Background[1], out.Background[2], out.Background[3],
                    out.WireAngle, out.SmoothAngle})
      if (!std::isfinite(v)) {
        problem = "A start setting is not a number.";
        return false;
      }
  }
  out.HasSettings = true;
  return true;
}

TCarriedSettings ReadCarriedSettings(const std::string& file, int64_t offset) {
  TCarriedSettings c;
  TFileSource src;
  if (!src.Open(file)) return c;
  const int64_t size = src.Size();
  bool old_layout = false;
  if (HasPublishedMark(file)) {
    const TTrailerCheck check = ReadPublishedTrailer(file);
    if (check.State != TTrailerState::Valid)
      return Damaged(check.Problem.substr(std::strlen(kPublishedDamaged) + 2));
    c.DataStart = static_cast<int64_t>(check.Trailer.ProgramBytes);
    const std::vector<uint8_t> head = ReadRange(src, c.DataStart, kHeaderSize);
    if (head.size() != kHeaderSize || std::memcmp(head.data(), kMagic, 3) != 0 ||
        (head[3] != 7 && head[3] != 8) || std::memcmp(&head[4], "Start2", 6) != 0)
      return Damaged("The scene's header is damaged.");
  } else {
    if (offset < 0 || offset > size) return c;
    const std::vector<uint8_t> buf =
        ReadRange(src, offset, static_cast<size_t>(std::min(kScanLength, size - offset)));
    bool found = false;
    for (size_t p = 0; p + 10 < buf.size(); ++p) {
      if (buf[p] != 'V' || buf[p + 1] != 'X' || buf[p + 2] != 'L') continue;
      const uint8_t v = buf[p + 3];
      if (v != 7 && v != 8) continue;
      const bool tag = std::memcmp(&buf[p + 4], "Start2", 6) == 0;
      if (v == 8 && !tag) continue;
      found = true;
      c.DataStart = offset + static_cast<int64_t>(p);
      old_layout = v == 7 && buf[p + 4] != 'S';
      break;
    }
    if (!found) return c;
  }
  if (old_layout) {
    c.Read = true;
    return c;
  }
  const std::vector<uint8_t> head = ReadRange(src, c.DataStart, kHeaderSize);
  if (head.size() != kHeaderSize) return Damaged("The scene's header is cut off.");
  c.MinorVersion = head[10];
  c.ViewOnly = head[11] == 1;
  const int count = head[12];
  const std::vector<uint8_t> dir =
      ReadRange(src, c.DataStart + static_cast<int64_t>(kHeaderSize), count * kDirEntrySize);
  if (dir.size() != count * kDirEntrySize) return Damaged("The scene's directory is cut off.");
  TByteReader d(dir, "directory");
  int64_t section = 0, section_size = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t tag = d.U8();
    const int32_t o = d.I32();
    const int32_t s = d.I32();
    if (tag == kTagSettings && o > 0) {
      section = o;
      section_size = s;
    }
  }
  if (section == 0) {
    // No settings section: nothing but the start dialog follows.
    c.Read = true;
    return c;
  }
  const int64_t left = size - c.DataStart;
  if (section_size <= 0 || section > left || section_size > left - section)
    return Damaged("The start settings lie outside the file.");
  const std::vector<uint8_t> packed =
      ReadRange(src, c.DataStart + section, static_cast<size_t>(section_size));
  if (packed.size() != static_cast<size_t>(section_size))
    return Damaged("The start settings cannot be read.");
  TSectionBytes raw;
  std::string error;
  if (!InflateSection(packed, SectionInflateCap(packed.size()), raw, error))
    return Damaged("The start settings are damaged.");
  std::string problem;
  if (!ParseSettingsSection(raw, c, problem)) return Damaged(problem);
  c.Read = true;
  return c;
}

}  // namespace vx

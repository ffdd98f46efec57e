#include "support/film_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vx::test {

namespace {

std::string FourCC(const std::vector<uint8_t>& b, uint64_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

bool ReadChildren(const std::vector<uint8_t>& b, uint64_t from, uint64_t end, TRiffChunk& parent,
                  std::string& error) {
  uint64_t at = from;
  while (at + 8 <= end) {
    TRiffChunk c;
    c.Id = FourCC(b, at);
    c.Size = Le32(b, at + 4);
    c.DataAt = at + 8;
    if (c.DataAt + c.Size > end) {
      error = "chunk " + c.Id + " at " + std::to_string(at) + " runs past its parent";
      return false;
    }
    if (c.Id == "LIST") {
      if (c.Size < 4) {
        error = "a LIST without a type at " + std::to_string(at);
        return false;
      }
      c.List = FourCC(b, c.DataAt);
      if (!ReadChildren(b, c.DataAt + 4, c.DataAt + c.Size, c, error)) return false;
    }
    at = c.DataAt + c.Size + (c.Size & 1);
    parent.Children.push_back(std::move(c));
  }
  if (at != end && at != end + 1) {
    error = "bytes left over at " + std::to_string(at);
    return false;
  }
  return true;
}

// The standard output of a command line, and its exit status.
std::string Run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  status = pclose(p);
  return out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

uint32_t Le32(const std::vector<uint8_t>& b, uint64_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool ReadRiff(const std::vector<uint8_t>& b, TRiffChunk& root, std::string& error) {
  root = TRiffChunk();
  if (b.size() < 12 || FourCC(b, 0) != "RIFF") {
    error = "no RIFF header";
    return false;
  }
  root.Id = "RIFF";
  root.Size = Le32(b, 4);
  root.DataAt = 8;
  root.List = FourCC(b, 8);
  if (root.Size + 8 != b.size()) {
    error = "the RIFF size " + std::to_string(root.Size) + " does not match the file's " +
            std::to_string(b.size()) + " bytes";
    return false;
  }
  return ReadChildren(b, 12, b.size(), root, error);
}

const TRiffChunk* FindChunk(const TRiffChunk& c, const std::string& id) {
  for (const TRiffChunk& child : c.Children) {
    if (child.Id == id || (child.Id == "LIST" && child.List == id)) return &child;
    if (const TRiffChunk* found = FindChunk(child, id)) return found;
  }
  return nullptr;
}

bool HaveFfmpeg() {
  return std::system("command -v ffprobe > /dev/null 2>&1 && command -v ffmpeg > /dev/null 2>&1") ==
         0;
}

bool ProbeFilm(const std::string& path, TFilmProbe& probe, std::string& output) {
  int status = 0;
  output =
      Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of "
          "default=noprint_wrappers=1 " +
              Quoted(path) + " 2>&1",
          status);
  if (status != 0) return false;
  std::istringstream lines(output);
  std::string line;
  bool any = false;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    any = true;
    if (key == "codec_name") probe.Codec = value;
    if (key == "width") probe.Width = std::atoi(value.c_str());
    if (key == "height") probe.Height = std::atoi(value.c_str());
    if (key == "r_frame_rate") probe.Rate = value;
    if (key == "nb_read_frames") probe.Frames = std::atoi(value.c_str());
  }
  return any;
}

std::string DecodeComplaints(const std::string& path) {
  int status = 0;
  std::string out = Run("ffmpeg -nostdin -v error -i " + Quoted(path) + " -f null - 2>&1", status);
  if (status != 0 && out.empty()) out = "ffmpeg failed";
  return out;
}

bool DecodeFilm(const std::string& path, int width, int height,
                std::vector<std::vector<uint8_t>>& frames) {
  frames.clear();
  int status = 0;
  const std::string raw = Run(
      "ffmpeg -nostdin -v error -i " + Quoted(path) + " -f rawvideo -pix_fmt rgb24 - 2>/dev/null",
      status);
  const size_t frame_bytes = static_cast<size_t>(width) * height * 3;
  if (status != 0 || frame_bytes == 0 || raw.size() % frame_bytes != 0) return false;
  for (size_t at = 0; at < raw.size(); at += frame_bytes)
    frames.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(at),
                        raw.begin() + static_cast<std::ptrdiff_t>(at + frame_bytes));
  return true;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0) return 1000;
  const double mse = sum / static_cast<double>(a.size());
  return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace vx::test

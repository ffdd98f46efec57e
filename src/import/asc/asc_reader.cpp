#include "import/asc/asc_reader.h"

#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/text_input.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/text_utils.h"

#include <vector>

namespace vx {

namespace {

constexpr float kDefaultRed = 0.7f, kDefaultGreen = 0.825f, kDefaultBlue = 0.825f;

// The text between `from` (after it) and `to` (before it; npos: the end), trimmed.
std::string Between(const std::string& line, size_t from, size_t to) {
  if (from == std::string::npos || from > line.size()) return std::string();
  return Trim(line.substr(from, to == std::string::npos ? to : to - from));
}

// "AMB_DIFF r g b ...": the colour only when a fourth word follows blue.
bool ReadColour(const std::string& line, int64_t line_number, TVector3& colour, bool& failed) {
  colour = {kDefaultRed, kDefaultGreen, kDefaultBlue};
  std::string rest = line.substr(line.find(' ') + 1);
  size_t b = rest.find(' ');
  if (b == std::string::npos) return true;
  const std::string red = rest.substr(0, b);
  rest = rest.substr(b + 1);
  b = rest.find(' ');
  if (b == std::string::npos) return true;
  const std::string green = rest.substr(0, b);
  rest = Trim(rest.substr(b + 1));
  b = rest.find(' ');
  if (b == std::string::npos) return true;
  const std::string blue = rest.substr(0, b);
  for (const std::string* s : {&red, &green, &blue}) {
    float v = 0;
    if (!ParseFloat(*s, v)) {
      ReportLoadError(NumberErrorText(*s, line), line_number);
      failed = true;
      return false;
    }
  }
  ParseFloat(red, colour.X);
  ParseFloat(green, colour.Y);
  ParseFloat(blue, colour.Z);
  return true;
}

}  // namespace

TStatus ImportASCFrom(TByteSource& source) {
  TTextRead read(source, "Loading ASC File");
  if (read.Refused()) return read.Run().Outcome();
  TLineReaderBinding& lines = read.Lines();
  const int64_t size = read.Size();
  std::vector<TVector3> vertices;
  size_t object_base = 0;  // first vertex of the current object
  bool material_set = false;
  bool failed = false;
  const TVector3 zero{};
  while (!lines.LineReaderEOF() && !failed) {
    if (!read.Run().Continue(size)) return read.Run().Outcome();
    std::string line;
    lines.ReadTextLine(false, line);
    const int64_t number = lines.LineNumber();
    if (line.empty() || line[0] == '#') continue;
    line = UpperCase(line);
    const size_t blank = line.find(' ');
    const std::string keyword = blank == std::string::npos ? std::string() : line.substr(0, blank);
    if (keyword == "AMB_DIFF") {
      TVector3 c;
      if (!ReadColour(line, number, c, failed)) break;
      AddMaterial(c.X, c.Y, c.Z, 1.0f);
      material_set = true;
    } else if (keyword == "NAMED" || keyword == "TRI-MESH,") {
      object_base = vertices.size();
    } else if (keyword == "VERTEX" && line.find("X:") != std::string::npos) {
      const size_t x = line.find("X:"), y = line.find("Y:"), z = line.find("Z:");
      const size_t u = line.find("U:");
      const std::string xs = Between(line, x + 2, y);
      const std::string ys = Between(line, y == std::string::npos ? y : y + 2, z);
      const std::string zs = Between(line, z == std::string::npos ? z : z + 2, u);
      TVector3 p;
      for (auto [s, v] : {std::pair{&xs, &p.X}, std::pair{&ys, &p.Y}, std::pair{&zs, &p.Z}}) {
        if (!ParseFloat(*s, *v)) {
          ReportLoadError(NumberErrorText(*s, line), number);
          failed = true;
          break;
        }
      }
      if (!failed) vertices.push_back(p);
    } else if (keyword == "FACE" && line.find("A:") != std::string::npos) {
      std::string f = line.substr(line.find("A:"));
      const size_t ab = f.find(" AB:");
      if (ab != std::string::npos) f = f.substr(0, ab);
      const size_t b = f.find("B:"), c = f.find("C:");
      const std::string as = Between(f, 2, b);
      const std::string bs = Between(f, b == std::string::npos ? b : b + 2, c);
      const std::string cs = Between(f, c == std::string::npos ? c : c + 2, std::string::npos);
      int64_t corner[3] = {0, 0, 0};
      const std::string* texts[3] = {&as, &bs, &cs};
      for (int k = 0; k < 3 && !failed; ++k) {
        if (!ParseInt(*texts[k], corner[k])) {
          ReportLoadError(NumberErrorText(*texts[k], line), number);
          failed = true;
        }
      }
      if (failed) break;
      const int64_t count = static_cast<int64_t>(vertices.size() - object_base);
      bool inside = true;
      for (int64_t n : corner) inside = inside && n >= 0 && n < count;
      if (!inside) continue;
      if (!material_set) {
        AddMaterial(kDefaultRed, kDefaultGreen, kDefaultBlue, 1.0f);
        material_set = true;
      }
      TImportFacet facet;
      facet.Vertex1 = vertices[object_base + corner[0]];
      facet.Vertex2 = vertices[object_base + corner[1]];
      facet.Vertex3 = vertices[object_base + corner[2]];
      AddTriangle(kFacetFlat, facet, zero, zero, zero, g.Scene.MaterialCount);
    }
  }
  if (!failed) g.Load.LoadSucceeded = true;
  return read.Run().Outcome();
}

TStatus ImportASC(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return LoadError("Error while loading File!", TStatusCode::IoError);
  }
  return ImportASCFrom(src);
}

}  // namespace vx

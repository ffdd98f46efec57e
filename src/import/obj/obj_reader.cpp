#include "import/obj/obj_reader.h"

#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/polygon_split.h"
#include "import/common/text_input.h"
#include "import/obj/mtl_reader.h"
#include "model/globals.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/text_utils.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vx {

namespace {

struct TModel {
  std::vector<TVector3> Vertices;  // OBJ numbers from 1 are index + 1
  // Per vertex: the scene vertex its position welded to in this read, null until a face uses it.
  std::vector<TVertex*> Welded;
  std::vector<TVector3> Normals;
  std::vector<TObjMaterial> Materials;
  bool MaterialSet = false;
  // Scratch of the face lines, kept so that a face allocates nothing.
  std::vector<TVector3> Points, PointNormals;
  std::vector<int64_t> Corners, NormalNumbers;
  std::string Number;
};

// Carries a conversion failure out of the line handlers.
struct TReadState {
  bool Failed = false;
  int SkippedFaces = 0;
  int64_t Line = 0;  // the line being read, from 1
};

bool Fail(TReadState& st, const std::string& value, const std::string& line) {
  if (!st.Failed) ReportLoadError(NumberErrorText(value, line), st.Line);
  st.Failed = true;
  return false;
}

// Three numbers: x up to the first blank, y up to the second, z up to the third or the end.
bool ParseThree(const std::string& text, const std::string& line, TVector3& out, TReadState& st) {
  const size_t b1 = text.find(' ');
  const size_t b2 = b1 == std::string::npos ? b1 : text.find(' ', b1 + 1);
  const size_t b3 = b2 == std::string::npos ? b2 : text.find(' ', b2 + 1);
  const std::string xs = text.substr(0, b1);
  const std::string ys = b1 == std::string::npos ? "" : text.substr(b1 + 1, b2 - b1 - 1);
  const std::string zs = b2 == std::string::npos
                             ? ""
                             : text.substr(b2 + 1, b3 == std::string::npos ? b3 : b3 - b2 - 1);
  if (!ParseFloat(xs, out.X)) return Fail(st, xs, line);
  if (!ParseFloat(ys, out.Y)) return Fail(st, ys, line);
  if (!ParseFloat(zs, out.Z)) return Fail(st, zs, line);
  return true;
}

std::string AfterFirstBlank(const std::string& line) {
  const size_t b = line.find(' ');
  return b == std::string::npos ? std::string() : Trim(line.substr(b + 1));
}

// Tabs separate like blanks; runs become one blank, and no blank leads or trails.
void CollapseBlanks(std::string& s) {
  size_t out = 0;
  for (char c : s) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (out == 0 || s[out - 1] == ' ')) continue;
    s[out++] = c;
  }
  while (out > 0 && s[out - 1] == ' ') --out;
  s.resize(out);
}

int AppendSceneMaterial(float r, float gr, float b) { return AddMaterial(r, gr, b, 1.0f); }

// OBJ number n (negative: counted back from the end) to a 0-based index; -1 when outside.
int64_t ResolveIndex(int64_t n, size_t count) {
  if (n < 1) n += static_cast<int64_t>(count) + 1;
  if (n < 1 || n > static_cast<int64_t>(count)) return -1;
  return n - 1;
}

float Quantise(float c) { return static_cast<float>(std::nearbyint(127.0 * c) / 127.0); }

// A triangle face: AddTriangle's steps, with each corner welded once per OBJ vertex.
void AddTriangleFace(uint8_t kind, TModel& model, int color_index) {
  PumpLoadMessages();
  TImportFacet facet;
  facet.Vertex1 = model.Points[0];
  facet.Vertex2 = model.Points[1];
  facet.Vertex3 = model.Points[2];
  TPreparedTriangle t;
  PrepareTriangle(facet, t);
  if (!t.Accepted) return;
  TVertex** const known[3] = {&model.Welded[model.Corners[0]], &model.Welded[model.Corners[1]],
                              &model.Welded[model.Corners[2]]};
  const std::vector<TVector3>& n = model.PointNormals;
  CommitTriangleKnown(t, known, kind, n[0], n[1], n[2], color_index);
}

void ReadFace(const std::string& line, TModel& model, TReadState& st) {
  if (!model.MaterialSet) {
    AppendSceneMaterial(0.7f, 0.825f, 0.825f);
    model.MaterialSet = true;
  }
  const size_t blank = line.find(' ');
  std::vector<TVector3>& points = model.Points;
  std::vector<TVector3>& normals = model.PointNormals;
  std::vector<int64_t>& normal_numbers = model.NormalNumbers;
  points.clear();
  normal_numbers.clear();
  model.Corners.clear();
  bool last_has_normal = false;
  bool bad_index = false;
  // The corners: the text after the first blank, one blank between tokens (the line is trimmed
  // and its blank runs collapsed).
  size_t pos = blank == std::string::npos ? line.size() : blank + 1;
  std::string& number = model.Number;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    const size_t token = pos, token_end = end;
    pos = end + 1;
    if (token == token_end) continue;
    // Each corner is split on its own slashes: v, v/t, v//n or v/t/n.
    size_t s1 = line.find('/', token);
    if (s1 >= token_end) s1 = std::string::npos;
    number.assign(line, token, (s1 == std::string::npos ? token_end : s1) - token);
    int64_t v = 0, nn = 0;
    bool has_normal = false;
    if (!ParseInt(number, v)) {
      Fail(st, number, line);
      return;
    }
    if (s1 != std::string::npos) {
      size_t s2 = line.find('/', s1 + 1);
      if (s2 < token_end) {
        number.assign(line, s2 + 1, token_end - s2 - 1);
        if (!ParseInt(number, nn)) {
          Fail(st, number, line);
          return;
        }
        has_normal = true;
      }
    }
    const int64_t vi = ResolveIndex(v, model.Vertices.size());
    if (vi < 0) {
      bad_index = true;
    } else {
      points.push_back(model.Vertices[vi]);
      model.Corners.push_back(vi);
    }
    normal_numbers.push_back(has_normal ? nn : 0);
    last_has_normal = has_normal;
  }
  if (bad_index) {
    ++st.SkippedFaces;
    return;
  }
  const bool face_normals = !model.Normals.empty() && last_has_normal;
  normals.assign(points.size(), TVector3{});
  if (face_normals) {
    for (size_t k = 0; k < points.size(); ++k) {
      if (normal_numbers[k] == 0) continue;  // corner without a normal number: zero normal
      const int64_t ni = ResolveIndex(normal_numbers[k], model.Normals.size());
      if (ni < 0) {
        ++st.SkippedFaces;
        return;
      }
      const TVector3& src = model.Normals[ni];
      normals[k] = {Quantise(src.X), Quantise(src.Y), Quantise(src.Z)};
    }
  }
  const uint8_t kind = face_normals ? kFacetForcedSmooth : kFacetFlat;
  if (points.size() == 3) {
    AddTriangleFace(kind, model, g.Scene.MaterialCount);
    return;
  }
  int added = 0;
  AddFacePolygon(kind, points, normals, g.Scene.MaterialCount, added);
}

void UseMaterial(const std::string& line, TModel& model) {
  const std::string name = AfterFirstBlank(line);
  for (const TObjMaterial& m : model.Materials) {
    if (m.Name != name) continue;
    AppendSceneMaterial(m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z);
    model.MaterialSet = true;
  }
}

}  // namespace

void ImportOBJFrom(TByteSource& source, const std::string& folder) {
  TPhaseScope phase(kPhaseRead);
  TTextRead read(source, "Loading OBJ File");
  if (read.Refused()) return;
  TLineReaderBinding& lines = read.Lines();
  const int64_t size = read.Size();
  TModel model;
  TReadState st;
  std::string line, original, nums;
  size_t weld_room = 0;  // vertices the weld table was sized for
  while (!lines.LineReaderEOF()) {
    if (!read.Run().Continue(size)) return;
    lines.ReadTextLine(false, line);
    st.Line = lines.LineNumber();
    while (!line.empty() && line.back() == '\\' && line[0] != '#' && !lines.LineReaderEOF()) {
      std::string more;
      lines.ReadTextLine(false, more);
      line = line.substr(0, line.size() - 1) + " " + Trim(more);
    }
    if (line.empty() || line[0] == '#') continue;
    CollapseBlanks(line);
    original = line;  // file names keep their case
    for (char& c : line)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (line[0]) {
      case 'F':
        // Faces weld the vertices read so far: the table is sized for them once they double.
        if (model.Vertices.size() > 2 * weld_room) {
          weld_room = model.Vertices.size();
          ReserveWeld(weld_room);
        }
        ReadFace(line, model, st);
        break;
      case 'M':
        if (line.compare(0, 6, "MTLLIB") == 0 &&
            !LoadMaterialLibrary(original, folder, model.Materials))
          st.Failed = true;
        break;
      case 'U':
        if (line.compare(0, 6, "USEMTL") == 0) UseMaterial(line, model);
        break;
      case 'V':
        if (line.size() > 1 && (line[1] == ' ' || line[1] == 'N')) {
          TVector3 p;
          nums.clear();
          if (line.size() > 2) nums = Trim(original.substr(2));
          if (ParseThree(nums, original, p, st)) {
            if (line[1] == ' ') {
              model.Vertices.push_back(p);
              model.Welded.push_back(nullptr);
            } else {
              model.Normals.push_back(p);
            }
          }
        }
        break;
      default:
        break;
    }
    if (st.Failed) break;
  }
  if (!st.Failed) {
    if (st.SkippedFaces > 0) {
      ReportReadWarning(std::to_string(st.SkippedFaces) +
                        " faces refer to vertices or normals that do not exist and were not "
                        "loaded.");
    }
    g.Load.LoadSucceeded = true;
  }
}

void ImportOBJ(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    ReportLoadError("Error while loading File!");
    return;
  }
  const std::filesystem::path p(file_name);
  std::string folder = p.parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  ImportOBJFrom(src, folder);
}

}  // namespace vx

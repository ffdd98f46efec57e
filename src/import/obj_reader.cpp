#include "import/obj_reader.h"

#include "import/intake.h"
#include "import/line_reader.h"
#include "import/polygon_split.h"
#include "import/text_input.h"
#include "model/globals.h"
#include "model/hooks.h"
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

struct TMaterial {
  std::string Name;  // upper case as read
  TVector3 Ambient, Diffuse, Specular;
  float Shininess = 60;
};

struct TModel {
  std::vector<TVector3> Vertices;  // OBJ numbers from 1 are index + 1
  // Per vertex: the scene vertex its position welded to in this read, null until a face uses it.
  std::vector<TVertex*> Welded;
  std::vector<TVector3> Normals;
  std::vector<TMaterial> Materials;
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
};

bool Fail(TReadState& st, const std::string& value, const std::string& line) {
  if (!st.Failed) ReportLoadError(NumberErrorText(value, line));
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
  for (const TMaterial& m : model.Materials) {
    if (m.Name != name) continue;
    AppendSceneMaterial(m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z);
    model.MaterialSet = true;
  }
}

// Windows-written files name libraries with either separator and often in another case than the
// file on disk: an exact match wins, else the one entry of the folder that differs only in case.
std::filesystem::path FindCaseInsensitive(const std::filesystem::path& dir,
                                          const std::filesystem::path& rel) {
  std::filesystem::path full = dir / rel;
  std::error_code ec;
  if (std::filesystem::exists(full, ec)) return full;
  const std::filesystem::path parent = full.parent_path();
  const std::string want = UpperCase(full.filename().string());
  for (std::filesystem::directory_iterator it(parent.empty() ? "." : parent, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (UpperCase(it->path().filename().string()) == want) return it->path();
  }
  return full;
}

bool ReadMaterialLibrary(const std::string& path_text, const std::string& line_text, TModel& model,
                         TReadState& st);

void LoadMaterialLibrary(const std::string& original_line, const std::string& folder, TModel& model,
                         TReadState& st) {
  std::string name = AfterFirstBlank(original_line);
  while (name.size() >= 2 && (name[0] == '.' || name[0] == '\\' || name[0] == '/'))
    name.erase(0, 1);
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::filesystem::path rel = std::filesystem::path(name).lexically_normal();
  const std::string shown = folder + name;
  // The library must be a file in or below the OBJ file's folder.
  const auto first = rel.begin();
  if (name.empty() || rel.is_absolute() || rel.has_root_name() ||
      (first != rel.end() && *first == "..")) {
    CenteredMessageDlg("Cannot find the Material File : " + shown +
                           "\r\nThe name leads outside the folder of the OBJ File.",
                       TMsgDlgType::Information, mbOK);
    return;
  }
  const std::filesystem::path dir =
      folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  const std::filesystem::path full = FindCaseInsensitive(dir, rel);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    CenteredMessageDlg("Cannot find the Material File : " + shown, TMsgDlgType::Information, mbOK);
    return;
  }
  ReadMaterialLibrary(full.string(), shown, model, st);
}

// "K? r [g b]": a single value is a grey; a spectral or CIE XYZ colour is left alone.
bool ParseKColour(const std::string& line, TVector3& out, TReadState& st) {
  const std::string text = Trim(line.substr(2));
  if (text.compare(0, 8, "SPECTRAL") == 0 || text.compare(0, 3, "XYZ") == 0) return true;
  const size_t b1 = text.find(' ');
  const size_t b2 = b1 == std::string::npos ? b1 : text.find(' ', b1 + 1);
  const std::string rs = text.substr(0, b1);
  if (!ParseFloat(rs, out.X)) return Fail(st, rs, line);
  if (b1 == std::string::npos) {
    out.Y = out.Z = out.X;
    return true;
  }
  const std::string gs = text.substr(b1 + 1, b2 == std::string::npos ? b2 : b2 - b1 - 1);
  const std::string bs = b2 == std::string::npos ? "" : text.substr(b2 + 1);
  if (!ParseFloat(gs, out.Y)) return Fail(st, gs, line);
  if (!ParseFloat(bs, out.Z)) return Fail(st, bs, line);
  return true;
}

bool ReadMaterialLibrary(const std::string& path, const std::string& shown, TModel& model,
                         TReadState& st) {
  TFileSource file;
  if (!file.Open(path)) {
    CenteredMessageDlg("Cannot find the Material File : " + shown, TMsgDlgType::Information, mbOK);
    return false;
  }
  TTextSource text(file);
  if (text.IsUtf16()) {
    CenteredMessageDlg(std::string(kUtf16Message) + "\r\n" + shown, TMsgDlgType::Information, mbOK);
    return false;
  }
  TMaterial* current = nullptr;
  for (;;) {
    std::string line;
    ReadTextFileLine(text, line);
    if (line.empty()) {
      if (text.Ended()) break;
      continue;
    }
    if (line[0] == '#') continue;
    line = UpperCase(line);
    if (line.compare(0, 6, "NEWMTL") == 0) {
      model.Materials.emplace_back();
      current = &model.Materials.back();
      current->Name = line.size() > 6 ? Trim(line.substr(6)) : std::string();
      continue;
    }
    if (!current) continue;
    if (line[0] == 'N' && line.size() > 1 && line[1] == 'S') {
      const std::string v = Trim(line.substr(2));
      if (!ParseFloat(v, current->Shininess)) return Fail(st, v, line);
    } else if (line[0] == 'K' && line.size() > 1) {
      TVector3* target = line[1] == 'A'   ? &current->Ambient
                         : line[1] == 'D' ? &current->Diffuse
                         : line[1] == 'S' ? &current->Specular
                                          : nullptr;
      if (target && !ParseKColour(line, *target, st)) return false;
    } else if (line[0] == 'M') {
      current->Diffuse = {0.8f, 0.8f, 0.8f};
    }
  }
  return true;
}

}  // namespace

void ImportOBJFrom(TByteSource& source, const std::string& folder) {
  TPhaseScope phase(kPhaseRead);
  TTextRead read(source, "Loading OBJ File");
  if (read.Refused()) return;
  const int64_t size = read.Size();
  TModel model;
  TReadState st;
  std::string line, original, nums;
  size_t weld_room = 0;  // vertices the weld table was sized for
  while (!g.Load.LineReaderEOF) {
    StepByteProgress(g.Load.BytesRead, size, g.Load.ProgressThreshold);
    if (g.Load.LoadCancelled) {
      FreeVertexHash();
      EndLoadStatus();
      return;
    }
    ReadTextLine(false, line);
    while (!line.empty() && line.back() == '\\' && line[0] != '#' && !g.Load.LineReaderEOF) {
      std::string more;
      ReadTextLine(false, more);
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
        if (line.compare(0, 6, "MTLLIB") == 0) LoadMaterialLibrary(original, folder, model, st);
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
  FreeVertexHash();
  if (!st.Failed) {
    if (st.SkippedFaces > 0) {
      CenteredMessageDlg(std::to_string(st.SkippedFaces) +
                             " faces refer to vertices or normals that do not exist and were "
                             "not loaded.",
                         TMsgDlgType::Warning, mbOK);
    }
    g.Load.LoadSucceeded = true;
  }
  EndLoadStatus();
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

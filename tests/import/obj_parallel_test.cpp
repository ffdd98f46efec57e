// The parallel OBJ parse against a direct rendering of the line-by-line reader: every line kind,
// lines that cannot be read and cancels, with chunk ends falling at every place of the text.
#include "import_support.h"

#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/polygon_split.h"
#include "import/common/read_report.h"
#include "import/common/text_input.h"
#include "import/obj/mtl_reader.h"
#include "import/obj/obj_reader.h"
#include "model/byte_source.h"
#include "model/facet_fields.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/text_utils.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// ---- The line-by-line reader: one line after another through the line reader, each face welded
// and added as it is read.

struct TModel {
  // Vertices and Welded grow together, one entry each per vertex line, so one index serves both.
  std::vector<TVector3> Vertices;  // OBJ numbers from 1 are index + 1
  // Per vertex: the scene vertex its position welded to in this read, null until a face uses it.
  std::vector<TVertex*> Welded;
  // Normals are numbered on their own, apart from the vertices.
  std::vector<TVector3> Normals;
  std::vector<TObjMaterial> Materials;
  // Stays false until a material has been appended to the scene; the first face that finds it
  // false appends a default one.
  bool MaterialSet = false;
  // Scratch of the face lines, kept so that a face allocates nothing.
  std::vector<TVector3> Points, PointNormals;
  // Corners holds resolved 0-based vertex indices, while NormalNumbers keeps the numbers as
  // written, with 0 for a corner that has none.
  std::vector<int64_t> Corners, NormalNumbers;
  std::string Number;
};

// Carries a conversion failure out of the line handlers.
struct TReadState {
  // Once set, the read loop ends and LoadSucceeded is not set.
  bool Failed = false;
  int SkippedFaces = 0;
  int64_t Line = 0;  // the line being read, from 1
};

// Reports only the first failure, with the number of the line being read. The result is always
// false, so a parser can return it directly.
bool Fail(TReadState& st, const std::string& value, const std::string& line) {
  if (!st.Failed) ReportLoadError(NumberErrorText(value, line), st.Line);
  st.Failed = true;
  return false;
}

// Three numbers: x up to the first blank, y up to the second, z up to the third or the end.
bool ParseThree(const std::string& text, const std::string& line, TVector3& out, TReadState& st) {
  // A blank that is not found passes npos on to the later searches, so missing numbers become
  // empty strings. "1 2" gives x "1", y "2" and an empty z; in "1 2 3 1" the third blank ends z at
  // "3" and the fourth number is ignored.
  const size_t b1 = text.find(' ');
  const size_t b2 = b1 == std::string::npos ? b1 : text.find(' ', b1 + 1);
  const size_t b3 = b2 == std::string::npos ? b2 : text.find(' ', b2 + 1);
  const std::string xs = text.substr(0, b1);
  const std::string ys = b1 == std::string::npos ? "" : text.substr(b1 + 1, b2 - b1 - 1);
  const std::string zs = b2 == std::string::npos
                             ? ""
                             : text.substr(b2 + 1, b3 == std::string::npos ? b3 : b3 - b2 - 1);
  // The numbers are converted in order, so the error names the first one that cannot be read. By
  // then out may already hold the earlier ones.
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
  // Packs the text in place: out never runs ahead of the character being read. In " \tv  1 " the
  // two leading blanks are dropped because out is 0, one of the two inner blanks is kept, and the
  // loop at the end removes the trailing one, which leaves "v 1".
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
  // With 5 vertices, -1 becomes 5 and gives index 4, and -5 becomes 1 and gives index 0. Both 0
  // (which becomes 6) and -6 (which becomes 0) are outside.
  if (n < 1) n += static_cast<int64_t>(count) + 1;
  if (n < 1 || n > static_cast<int64_t>(count)) return -1;
  return n - 1;
}

// Rounds to the nearest multiple of 1/127. In the default rounding mode ties go to the even
// number: 0.5 gives 63.5, then 64, so the result is 64/127, about 0.504.
float Quantise(float c) { return static_cast<float>(std::nearbyint(127.0 * c) / 127.0); }

// A triangle face: AddTriangle's steps, with each corner welded once per OBJ vertex.
void AddTriangleFace(uint8_t kind, TModel& model, int color_index) {
  // Pumps before the triangle is examined, so a triangle that is not accepted has its turn as
  // well.
  PumpLoadMessages();
  TImportFacet facet;
  facet.Vertex1 = model.Points[0];
  facet.Vertex2 = model.Points[1];
  facet.Vertex3 = model.Points[2];
  TPreparedTriangle t;
  PrepareTriangle(facet, t);
  if (!t.Accepted) return;
  // The addresses of the slots are passed, not the vertices in them, so that a slot still null can
  // be filled for later faces. A face that names one vertex twice passes the same slot twice.
  TVertex** const known[3] = {&model.Welded[model.Corners[0]], &model.Welded[model.Corners[1]],
                              &model.Welded[model.Corners[2]]};
  const std::vector<TVector3>& n = model.PointNormals;
  CommitTriangleKnown(t, known, kind, n[0], n[1], n[2], color_index);
}

// Vertices are resolved corner by corner, but normals only after the whole line is split, because
// the last corner decides whether the face uses them. Expects a line that is already upper case
// with its blanks collapsed. Nothing but the default material reaches the scene before all numbers
// have been checked.
void ReadFace(const std::string& line, TModel& model, TReadState& st) {
  // Happens before the corners are read, so even a face that is skipped later leaves the default
  // material behind.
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
    // The search does not stop at the token: for the corner "1" in "1 2/3" it finds the slash of
    // the next corner, which must not count here.
    if (s1 >= token_end) s1 = std::string::npos;
    number.assign(line, token, (s1 == std::string::npos ? token_end : s1) - token);
    int64_t v = 0, nn = 0;
    bool has_normal = false;
    // Text that is not a number ends the whole read, whereas a number out of range only skips this
    // face.
    if (!ParseInt(number, v)) {
      Fail(st, number, line);
      return;
    }
    if (s1 != std::string::npos) {
      size_t s2 = line.find('/', s1 + 1);
      // Also false when there is no second slash, since npos is larger than any token end. "7/1/3"
      // gives normal 3, "7//3" as well, and "7/1" gives none.
      if (s2 < token_end) {
        number.assign(line, s2 + 1, token_end - s2 - 1);
        if (!ParseInt(number, nn)) {
          Fail(st, number, line);
          return;
        }
        has_normal = true;
      }
    }
    // Counts only the vertices read so far: a negative number counts back from this line, and a
    // vertex defined further down is outside.
    const int64_t vi = ResolveIndex(v, model.Vertices.size());
    if (vi < 0) {
      // The loop goes on, so a later corner that is not a number still fails the read instead of
      // being hidden by the skipped face.
      bad_index = true;
    } else {
      points.push_back(model.Vertices[vi]);
      model.Corners.push_back(vi);
    }
    normal_numbers.push_back(has_normal ? nn : 0);
    last_has_normal = has_normal;
  }
  // From here on every corner has a point, so points, Corners and normal_numbers match index by
  // index.
  if (bad_index) {
    ++st.SkippedFaces;
    return;
  }
  // "1//1 2//2 3" is a flat face, because its last corner has no normal. "1 2 3//3" uses normals
  // and gives its first two corners zero ones. While no normal has been read, the numbers are
  // ignored and cannot cause a skip.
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
      // ExpectSame compares normals bit by bit, so this rounding has to agree exactly with that of
      // the parallel reader.
      normals[k] = {Quantise(src.X), Quantise(src.Y), Quantise(src.Z)};
    }
  }
  const uint8_t kind = face_normals ? kFacetForcedSmooth : kFacetFlat;
  if (points.size() == 3) {
    // Materials are used from 1, so the count is also the index of the material appended last, the
    // current one.
    AddTriangleFace(kind, model, g.Scene.MaterialCount);
    return;
  }
  int added = 0;
  // Any corner count other than three comes here, and the Welded slots are not passed along.
  AddFacePolygon(kind, points, normals, g.Scene.MaterialCount, added);
}

// The line is already in upper case, so only names stored that way can match. Every entry with the
// name is appended and the last becomes current; an unknown name leaves the current material in
// place.
void UseMaterial(const std::string& line, TModel& model) {
  const std::string name = AfterFirstBlank(line);
  for (const TObjMaterial& m : model.Materials) {
    if (m.Name != name) continue;
    AppendSceneMaterial(m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z);
    model.MaterialSet = true;
  }
}

void ReadObjSequentially(TByteSource& source, const std::string& folder) {
  TTextRead read(source, "Loading OBJ File");
  if (read.Refused()) return;
  TLineReaderBinding& lines = read.Lines();
  const int64_t size = read.Size();
  TModel model;
  TReadState st;
  std::string line, original, nums;
  size_t weld_room = 0;  // vertices the weld table was sized for
  while (!lines.LineReaderEOF()) {
    // A stop returns at once, without the warning about skipped faces and without setting
    // LoadSucceeded. It is checked once per joined line, not for each continuation.
    if (!read.Run().Continue(size)) return;
    lines.ReadTextLine(false, line);
    // Taken before continuation lines are joined, so an error names the line where the joined text
    // starts.
    st.Line = lines.LineNumber();
    // A backslash on the last line of the file has nothing to join and stays in the text. In "v 1
    // 2 3 \" it becomes a fourth item, which ParseThree ignores.
    while (!line.empty() && line.back() == '\\' && line[0] != '#' && !lines.LineReaderEOF()) {
      std::string more;
      lines.ReadTextLine(false, more);
      line = line.substr(0, line.size() - 1) + " " + Trim(more);
    }
    if (line.empty() || line[0] == '#') continue;
    // A line of nothing but blanks becomes empty here; line[0] is then the terminating null and
    // the switch falls to its default.
    CollapseBlanks(line);
    original = line;  // file names keep their case
    // Changes ASCII letters only; other bytes stay as they are.
    for (char& c : line)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (line[0]) {
      case 'F':
        // Faces weld the vertices read so far: the table is sized for them once they double.
        if (model.Vertices.size() > 2 * weld_room) {
          // With 4 vertices at the first face the room becomes 4, and the next reservation waits
          // for more than 8. The number of reservations therefore grows only with the logarithm of
          // the vertex count.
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
        // Texture lines such as "VT" are passed over here.
        if (line.size() > 1 && (line[1] == ' ' || line[1] == 'N')) {
          TVector3 p;
          nums.clear();
          // Cuts off "v " or "vn" from the line as spelled in the file, so an error message quotes
          // the original case.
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
  // After a failure the faces added so far stay in the scene, and the skipped ones are not
  // reported.
  if (!st.Failed) {
    if (st.SkippedFaces > 0) {
      ReportReadWarning(std::to_string(st.SkippedFaces) +
                        " faces refer to vertices or normals that do not exist and were not "
                        "loaded.");
    }
    g.Load.LoadSucceeded = true;
  }
}

// ---- What a read leaves ----------------------------------------------------------------------

struct TFacetRecord {
  // Places in the vertex list instead of pointers, as addresses differ between two reads.
  std::array<size_t, 3> Corner;
  std::array<TVector3, 3> CornerNormal;
  TVector3 Normal;
  uint8_t Kind;
  int32_t Material;
};

// Holds copies only, because the program state is reset before two results are compared.
struct TReadResult {
  std::vector<TVector3> Vertices;
  std::vector<TFacetRecord> Facets;
  std::vector<std::array<float, 4>> Materials;
  std::vector<std::string> Messages;
  bool Succeeded, Cancelled, OperationFailed, FacetsAdded;
  int64_t BytesRead;
};

// Stricter than comparing values: 0 and -0 differ here, and a NaN equals itself if its bits agree.
bool SameBits(const TVector3& a, const TVector3& b) { return std::memcmp(&a, &b, 12) == 0; }

TReadResult Capture(const TScriptedHooks& hooks) {
  TReadResult r;
  const TFileSet& file = g.Scene.Files[1];
  std::map<const TVertex*, size_t> number;
  for (const TVertex* v = file.RawVertices; v; v = v->Next) {
    // Numbers follow the order of the list, so two reads must also have created their vertices in
    // the same order. A facet whose vertex is not in the list makes the at() below throw.
    number[v] = r.Vertices.size();
    r.Vertices.push_back({v->X, v->Y, v->Z});
  }
  for (const TFacet* f = file.RawFacets; f; f = f->Next) {
    TFacetRecord rec;
    for (int c = 0; c < 3; ++c) {
      rec.Corner[c] = number.at(f->Vertex[c]);
      rec.CornerNormal[c] = CornerNormalOf(*f, c);
    }
    rec.Normal = f->Normal;
    rec.Kind = f->NormalKind;
    rec.Material = f->Material;
    r.Facets.push_back(rec);
  }
  for (int m = 1; m <= g.Scene.MaterialCount; ++m) {
    const TSceneMaterial& s = g.Scene.Materials[m];
    r.Materials.push_back({s.Red, s.Green, s.Blue, s.Alpha});
  }
  for (const auto& m : hooks.Messages)
    r.Messages.push_back(m.Caption + "|" + std::to_string(static_cast<int>(m.Type)) + "|" + m.Text);
  r.Succeeded = g.Load.LoadSucceeded;
  r.Cancelled = g.Load.LoadCancelled;
  r.OperationFailed = g.Mesh.OperationFailed;
  r.FacetsAdded = g.Load.FacetsAdded;
  r.BytesRead = g.Load.BytesRead;
  return r;
}

// The sizes are asserted before the loops index both lists. A failed ASSERT leaves only this
// function, so the calling test carries on with its next comparison.
void ExpectSame(const TReadResult& want, const TReadResult& got) {
  ASSERT_EQ(got.Vertices.size(), want.Vertices.size());
  for (size_t i = 0; i < want.Vertices.size(); ++i)
    ASSERT_TRUE(SameBits(got.Vertices[i], want.Vertices[i])) << "vertex " << i;
  ASSERT_EQ(got.Facets.size(), want.Facets.size());
  for (size_t i = 0; i < want.Facets.size(); ++i) {
    const TFacetRecord& a = want.Facets[i];
    const TFacetRecord& b = got.Facets[i];
    ASSERT_EQ(b.Corner, a.Corner) << "facet " << i;
    for (int c = 0; c < 3; ++c)
      ASSERT_TRUE(SameBits(b.CornerNormal[c], a.CornerNormal[c])) << "facet " << i;
    ASSERT_TRUE(SameBits(b.Normal, a.Normal)) << "facet " << i;
    ASSERT_EQ(b.Kind, a.Kind) << "facet " << i;
    ASSERT_EQ(b.Material, a.Material) << "facet " << i;
  }
  EXPECT_EQ(got.Materials, want.Materials);
  EXPECT_EQ(got.Messages, want.Messages);
  EXPECT_EQ(got.Succeeded, want.Succeeded);
  EXPECT_EQ(got.Cancelled, want.Cancelled);
  EXPECT_EQ(got.OperationFailed, want.OperationFailed);
  EXPECT_EQ(got.FacetsAdded, want.FacetsAdded);
  // The progress count of a read that stops early is the line reader's own.
  if (want.Succeeded) {
    EXPECT_EQ(got.BytesRead, want.BytesRead);
  }
}

// Presses Esc at the n-th turn of the window (0: never).
class TEscAtTurn : public TScriptedHooks {
 public:
  int Turn = 0;
  void ProcessMessages() override {
    // With Turn 3 the calls count 2, 1, 0 and the third one presses Esc. Turn then stays 0, so
    // there is no second press.
    if (Turn > 0 && --Turn == 0) EscPresses = 1;
  }
};

// ---- Generated files ---------------------------------------------------------------------------

// A text of every line kind the reader meets, in random order and spelling; with_failure puts
// one line in that cannot be read.
std::string MakeObj(std::mt19937& rng, int lines, bool with_failure) {
  // Gives 0 to n - 1; n must not be 0.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n", " \n", "\t\r\n"};
  const char* blanks[] = {" ", "  ", "\t", " \t "};
  auto end = [&] { return std::string(ends[pick(7)]); };
  auto blank = [&] { return std::string(blanks[pick(4)]); };
  // The digits run only from 0 to 3, so equal positions are frequent and give the welding
  // something to do.
  auto number = [&] {
    const char* forms[] = {"%d", "%d.5", "-%d.25", "%de-1", "+%d", "%d,5", "0.%d"};
    char s[32];
    std::snprintf(s, sizeof s, forms[pick(7)], pick(4));
    return std::string(s);
  };
  std::string text = pick(4) == 0 ? "\xEF\xBB\xBF" : "";
  int vertices = 0, normals = 0;
  // Picks the one line to replace; -1 never matches a line.
  const int fail_at = with_failure ? pick(lines) : -1;
  for (int i = 0; i < lines; ++i) {
    if (i == fail_at) {
      const char* bad[] = {"v 1 x 2",  "vn 1 2",        "f 1 1.5 2",  "f 1//q 2 3",
                           "v 1 2 3z", "F 1/2/3/4 1 1", "v 1\x01 2 3"};
      text += bad[pick(7)] + end();
      continue;
    }
    // Of 20 kinds, 6 are vertices, 2 normals and 7 faces; the other five, one each, are usemtl,
    // mtllib, comments, ignored keywords and blank lines.
    const int kind = pick(20);
    std::string line;
    if (kind < 6) {
      line = std::string(pick(3) == 0 ? "V" : "v") + blank() + number() + blank() + number() +
             blank() + number() + (pick(5) == 0 ? " 1" : "");
      ++vertices;
    } else if (kind < 8) {
      line =
          std::string(pick(2) ? "vn" : "VN") + blank() + number() + " " + number() + " " + number();
      ++normals;
    } else if (kind < 15) {
      const int corners = pick(6) == 0 ? 4 + pick(4) : 3;
      line = pick(4) == 0 ? "F" : "f";
      const int style = pick(4);  // v, v/t, v//n, v/t/n
      for (int c = 0; c < corners; ++c) {
        int v = vertices > 0 ? 1 + pick(vertices + 1) : 1;  // sometimes one past the end
        if (pick(5) == 0) v = -v;
        if (pick(40) == 0) v = 0;
        line += blank() + std::to_string(v);
        const bool last = c + 1 == corners;
        // Ranges from 1 to normals + 2, so up to two past the end, which leads to the skip for a
        // missing normal.
        const int n = 1 + pick(normals + 2);
        if (style == 1) line += "/1";
        // The last corner always gets its normal, as it decides for the face; any other goes
        // without in one case of four, to reach the zero normals.
        if (style == 2 && (last || pick(4) != 0)) line += "//" + std::to_string(n);
        if (style == 3 && (last || pick(4) != 0)) line += "/1/" + std::to_string(n);
        if (pick(25) == 0 && !last) line += " \\" + end() + (pick(2) ? "\n" : "");
      }
    } else if (kind == 15) {
      const char* names[] = {"red", "RED", "blue", "none", "grey"};
      line = std::string(pick(2) ? "usemtl " : "USEMTL\t") + names[pick(5)];
    } else if (kind == 16) {
      line = pick(3) == 0 ? "mtllib missing.mtl" : "mtllib lib.mtl";
    } else if (kind == 17) {
      const char* comments[] = {"# comment", "# ends in \\", "   # indented", "#"};
      line = comments[pick(4)];
    } else if (kind == 18) {
      const char* other[] = {"g group", "o object", "s 1", "vt 0 0", "l 1 2", "usemtlx", "m"};
      line = other[pick(7)];
    } else {
      line = pick(2) ? "" : "   \t";
    }
    if (pick(12) == 0) line = blank() + line;
    text += line + end();
  }
  if (pick(3) == 0) text += pick(2) ? "f 1 2 3" : "v 1 2 3 \\";  // a last line without an end
  return text;
}

class ObjParallel : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // Neither "none" nor missing.mtl exists, so the generated files also ask for a material and a
    // library that cannot be found.
    WriteFile("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\nnewmtl grey\nKd 0.5\n");
  }

  TReadResult Sequential(const std::string& text, int esc_turn) {
    return Run(esc_turn, [&] {
      TMemorySource src(text.data(), text.size());
      ReadObjSequentially(src, Dir());
    });
  }
  TReadResult Parallel(const std::string& text, int esc_turn, size_t chunk_bytes) {
    return Run(esc_turn, [&] {
      TMemorySource src(text.data(), text.size());
      ImportOBJFrom(src, Dir(), chunk_bytes);
    });
  }

 private:
  template <class Read>
  TReadResult Run(int esc_turn, Read&& read) {
    TEscAtTurn esc;
    // Both readers start from the same reset state and the same new target, so any difference
    // comes from the read itself.
    ResetProgramState();
    SetUiHooks(&esc);
    esc.Answers.push_back(mrYes);
    esc.Turn = esc_turn;
    NewTarget();
    read();
    // Must come before the reset, since it reads the scene and load state.
    TReadResult r = Capture(esc);
    ResetProgramState();
    // esc ends with this function, so the fixture's own hooks have to be back in place before it
    // returns.
    SetUiHooks(&hooks);
    return r;
  }
};

TEST_F(ObjParallel, GivesWhatTheLineByLineReadGivesWhereverChunksEnd) {
  std::mt19937 rng(13);
  const size_t chunk_sizes[] = {1, 2, 3, 5, 8, 13, 40, 200, 0};
  for (int file = 0; file < 60; ++file) {
    // Every fourth file has an unreadable line and every fifth gets an Esc; files 19, 39 and 59
    // have both.
    const bool failure = file % 4 == 3;
    const std::string text = MakeObj(rng, 20 + file * 3, failure);
    // Drawn from the same generator as the texts, so an added or removed draw changes all later
    // files.
    const int esc_turn = file % 5 == 4 ? 1 + static_cast<int>(rng() % 20) : 0;
    SCOPED_TRACE("file " + std::to_string(file) + ":\n" + text);
    const TReadResult want = Sequential(text, esc_turn);
    for (size_t chunk : chunk_sizes) {
      SCOPED_TRACE("chunk bytes " + std::to_string(chunk));
      ExpectSame(want, Parallel(text, esc_turn, chunk));
    }
  }
}

TEST_F(ObjParallel, OneWorkerGivesTheSame) {
  std::mt19937 rng(29);
  const std::string text = MakeObj(rng, 400, false);
  const TReadResult want = Sequential(text, 0);
  // Guards against a generated text that fails or holds so few faces that the comparisons would
  // show little.
  ASSERT_TRUE(want.Succeeded);
  ASSERT_GT(want.Facets.size(), 50u);
  SetParallelWorkers(1);
  ExpectSame(want, Parallel(text, 0, 64));
  // Reached after a mismatch above too, so the setting of 1 is not left to later tests.
  SetParallelWorkers(0);
  ExpectSame(want, Parallel(text, 0, 64));
}

}  // namespace
}  // namespace vx::test

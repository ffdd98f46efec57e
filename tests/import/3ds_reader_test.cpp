/*
 * Checks the 3DS reader against sample models, small scenes built in memory and damaged input. The
 * small scenes start as trees of TChunk, which Bytes turns into a byte buffer; Load hands that
 * buffer to the reader. The samples are also parsed by Walk, a second and much simpler parser,
 * whose findings serve as the expected values. Results are read from the globals: shells from
 * g.Scene.Files[1], materials from g.Scene and message boxes from hooks. Because this state
 * outlives a single load, tests that run several cases call SetUp and TearDown around each of
 * them.
 */
#include "import/3ds/3ds_reader.h"
#include "import_support.h"

#include "import/3ds/3ds_file.h"
#include "import/xgl/xgl_reader.h"
#include "model/byte_source.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "support/fixture_seeds.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {
namespace {

// Ends in a slash because sample names are appended to it directly.
const std::string kModels = "/usr/share/assimp/models/3DS/";

// Fixture for tests that load into file slot 1. Shells and materials are numbered from 1, so loops
// over them run up to and including the count.
class Reader3DSTest : public test::ImportTest {
 protected:
  // Also run between the rows of a table: every row starts with no messages.
  void SetUp() override {
    // Replaces the whole hook state, so messages recorded by an earlier row can't be counted in
    // the next one.
    hooks = TScriptedHooks();
    ImportTest::SetUp();
    NewTarget();
  }
  // Reads from a buffer of exactly the file's size.
  void Load(const std::vector<uint8_t>& bytes) {
    test::KeepSeed("part.3ds",
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // A vector may own spare capacity behind its last byte, where an overrun would go unnoticed;
    // this array ends where the data ends. Empty input still gets one byte of storage, but the
    // length passed on stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    Read3DSFromMemory({exact.get(), bytes.size()});
  }
  TFileSet& File() { return g.Scene.Files[1]; }
  // Returns the first shell with exactly this name, or nullptr. Tests also use the nullptr result
  // to show that a mesh is gone under its plain name.
  TShell* ShellNamed(const std::string& name) {
    for (int s = 1; s <= File().ShellCount; ++s)
      if (File().Shells[s].Name == name) return &File().Shells[s];
    return nullptr;
  }
};

// ---- A small chunk writer --------------------------------------------------------------------

struct TChunk {
  uint16_t Tag;
  // Written before the children, so fixed fields such as names and counts belong here.
  std::vector<uint8_t> Data;
  std::vector<TChunk> Kids;
  // If 0 or more, this goes into the size field in place of the true size. The body is still
  // written in full.
  int64_t SizeOverride = -1;
};

// Low byte first, whatever the byte order of the host.
void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Also low byte first: 100000 is 0x000186A0 and becomes A0 86 01 00.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern with memcpy, since reading the float through a uint32_t pointer would
// break the aliasing rules. PutU32 then settles the byte order.
void PutF32(std::vector<uint8_t>& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(b, u);
}
// The closing zero is part of the format: a reader finds the end of the name, and so the start of
// what follows, by looking for it.
void PutStr(std::vector<uint8_t>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

// Serialises a chunk depth first: tag, size, own data, then children. The size includes the 6
// header bytes, so a 0x0030 chunk with a 2-byte value takes 8 bytes and a parent holding just that
// chunk takes 14. Parents add up the real lengths of their children, so a SizeOverride falsifies
// one size field and leaves those around it correct.
std::vector<uint8_t> Bytes(const TChunk& c) {
  std::vector<uint8_t> body = c.Data;
  for (const TChunk& k : c.Kids) {
    const auto kb = Bytes(k);
    body.insert(body.end(), kb.begin(), kb.end());
  }
  std::vector<uint8_t> out;
  PutU16(out, c.Tag);
  PutU32(out, c.SizeOverride >= 0 ? static_cast<uint32_t>(c.SizeOverride)
                                  : static_cast<uint32_t>(body.size() + 6));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The string goes into Data, so it precedes the children, as a 0x4000 object needs: its name comes
// first and the mesh chunk after it.
TChunk Str(uint16_t tag, const std::string& s, std::vector<TChunk> kids = {}) {
  TChunk c{tag, {}, std::move(kids)};
  PutStr(c.Data, s);
  return c;
}
TChunk U32Chunk(uint16_t tag, uint32_t v) {
  TChunk c{tag, {}, {}};
  PutU32(c.Data, v);
  return c;
}
TChunk Rgb(uint8_t r, uint8_t gr, uint8_t b) { return {0x0011, {r, gr, b}, {}}; }
// The percentage sits in a 0x0030 chunk of its own inside the tagged one. It is written as a whole
// number; turning 60 into an alpha of 0.4 is left to the reader.
TChunk Percent(uint16_t tag, int16_t v) {
  TChunk p{0x0030, {}, {}};
  PutU16(p.Data, static_cast<uint16_t>(v));
  return {tag, {}, {p}};
}
// Name, colour and transparency are written for each material, even when the transparency is 0.
// The extra chunks come last, after a complete and valid material.
TChunk Material(const std::string& name, uint8_t r, uint8_t gr, uint8_t b, int transparency = 0,
                std::vector<TChunk> extra = {}) {
  TChunk m{0xAFFF,
           {},
           {Str(0xA000, name), TChunk{0xA020, {}, {Rgb(r, gr, b)}},
            Percent(0xA050, static_cast<int16_t>(transparency))}};
  for (auto& e : extra) m.Kids.push_back(e);
  return m;
}

// Plain description of one mesh, which MeshObject turns into chunks. The defaults describe a valid
// mesh with no groups and no smoothing, so a test sets just what it is about.
struct TMeshDesc {
  std::vector<TVector3> Points;
  // Corner indices into Points, counted from 0.
  std::vector<std::array<uint16_t, 3>> Faces;
  std::vector<uint32_t> Smooth;                                       // empty: none
  std::vector<std::pair<std::string, std::vector<uint16_t>>> Groups;  // material groups
  // Nine values of an identity rotation followed by a zero offset.
  std::array<float, 12> Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // If 0 or more, written as the point count while the points themselves stay as they are, so
  // count and data can disagree.
  int PointCountOverride = -1;
};

// Nests the chunks as 0x4000 (name), 0x4100, then points, matrix and faces. Material groups and
// smoothing words refer to faces by position, and are children of the face chunk, placed behind
// its face records.
TChunk MeshObject(const std::string& name, const TMeshDesc& m) {
  TChunk points{0x4110, {}, {}};
  PutU16(points.Data,
         static_cast<uint16_t>(m.PointCountOverride >= 0 ? m.PointCountOverride
                                                         : static_cast<int>(m.Points.size())));
  for (const TVector3& p : m.Points) {
    PutF32(points.Data, p.X);
    PutF32(points.Data, p.Y);
    PutF32(points.Data, p.Z);
  }
  TChunk faces{0x4120, {}, {}};
  PutU16(faces.Data, static_cast<uint16_t>(m.Faces.size()));
  for (const auto& f : m.Faces) {
    for (uint16_t v : f) PutU16(faces.Data, v);
    // A fourth word follows the three corners, which makes a face record 8 bytes long. Walk steps
    // by the same 8 bytes.
    PutU16(faces.Data, 7);
  }
  for (const auto& [gname, list] : m.Groups) {
    TChunk grp{0x4130, {}, {}};
    PutStr(grp.Data, gname);
    PutU16(grp.Data, static_cast<uint16_t>(list.size()));
    for (uint16_t f : list) PutU16(grp.Data, f);
    faces.Kids.push_back(grp);
  }
  // The smoothing chunk carries no count of its own: one 32-bit word per face is expected, and
  // their number shows only in the chunk size. An empty list leaves the chunk out altogether.
  if (!m.Smooth.empty()) {
    TChunk sm{0x4150, {}, {}};
    for (uint32_t w : m.Smooth) PutU32(sm.Data, w);
    faces.Kids.push_back(sm);
  }
  TChunk matrix{0x4160, {}, {}};
  for (float f : m.Matrix) PutF32(matrix.Data, f);
  return Str(0x4000, name, {TChunk{0x4100, {}, {points, matrix, faces}}});
}

// Builds a track with a single key at the given time. The number of values depends on the track:
// three for 0xB020 and 0xB022, four for 0xB021.
TChunk Track(uint16_t tag, int32_t time, std::vector<float> values) {
  TChunk t{tag, {}, {}};
  PutU16(t.Data, 0);
  PutU32(t.Data, 0);
  PutU32(t.Data, 0);
  PutU32(t.Data, 1);
  PutU32(t.Data, static_cast<uint32_t>(time));
  PutU16(t.Data, 0);
  for (float v : values) PutF32(t.Data, v);
  return t;
}

// A key-frame node that places the mesh called name. The parent is given by the id of another
// node, with 0xFFFF for none, and an empty instance leaves the 0xB011 chunk out. All three tracks
// get their one key at the same time.
TChunk ObjectNode(uint16_t id, const std::string& name, uint16_t parent,
                  const std::string& instance, TVector3 pos, int32_t time = 0,
                  TVector3 scale = {1, 1, 1}) {
  TChunk n{0xB002, {}, {}};
  TChunk num{0xB030, {}, {}};
  PutU16(num.Data, id);
  // Must stay the first child: RecordsOfTheChunkTree makes nodes without a number by erasing the
  // first entry of Kids.
  n.Kids.push_back(num);
  TChunk header{0xB010, {}, {}};
  PutStr(header.Data, name);
  PutU16(header.Data, 0);
  PutU16(header.Data, 0);
  PutU16(header.Data, parent);
  n.Kids.push_back(header);
  if (!instance.empty()) n.Kids.push_back(Str(0xB011, instance));
  TChunk pivot{0xB013, {}, {}};
  for (int i = 0; i < 3; ++i) PutF32(pivot.Data, 0);
  n.Kids.push_back(pivot);
  n.Kids.push_back(Track(0xB020, time, {pos.X, pos.Y, pos.Z}));
  // No rotation, so expected boxes follow from scale and position alone.
  n.Kids.push_back(Track(0xB021, time, {0, 0, 0, 1}));
  n.Kids.push_back(Track(0xB022, time, {scale.X, scale.Y, scale.Z}));
  return n;
}

// Wraps editor chunks, and key-frame nodes if there are some, into a complete file. The release
// goes into both the root and the editor chunk; release 0 leaves both out. Editor chunks keep the
// order given, which fixes the numbering of materials and the order in which meshes are met.
std::vector<uint8_t> Scene(std::vector<TChunk> editor, std::vector<TChunk> keyframer = {},
                           uint32_t release = 3) {
  TChunk root{0x4D4D, {}, {}};
  if (release) root.Kids.push_back(U32Chunk(0x0002, release));
  TChunk ed{0x3D3D, {}, {}};
  if (release) ed.Kids.push_back(U32Chunk(0x3D3E, release));
  for (auto& c : editor) ed.Kids.push_back(c);
  root.Kids.push_back(ed);
  if (!keyframer.empty()) root.Kids.push_back(TChunk{0xB000, {}, std::move(keyframer)});
  return Bytes(root);
}

// Both legs have length 1 and start at the origin, so a placed box shows scale and offset
// directly: scaled by 2 and moved by 20 along y, it spans 20 to 22.
TMeshDesc Triangle(float z = 0) {
  TMeshDesc m;
  m.Points = {{0, 0, z}, {1, 0, z}, {0, 1, z}};
  m.Faces = {{0, 1, 2}};
  return m;
}

// Unit cube with 8 shared points and 12 faces. The three bits of a point's index are its x, y and
// z, so point 5 (binary 101) lies at (1, 0, 1).
TMeshDesc Cube(uint32_t smooth_first, bool one_group) {
  TMeshDesc m;
  for (int i = 0; i < 8; ++i)
    m.Points.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  // Two triangles per side, wound outwards for release 3 (normal e2 x e1).
  const std::array<std::array<uint16_t, 4>, 6> quads = {
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  for (int q = 0; q < 6; ++q) {
    const auto& s = quads[q];
    // Each side is split along the diagonal from its first to its third corner, and both halves
    // keep the winding: {0, 2, 3, 1} gives (0, 2, 3) and (0, 3, 1).
    m.Faces.push_back({s[0], s[1], s[2]});
    m.Faces.push_back({s[0], s[2], s[3]});
    // With separate groups, a first word of 1 gives the sides 1, 2, 4, 8, 16 and 32, so no two
    // sides have a bit in common. The word is pushed twice because a side has two faces.
    const uint32_t w = one_group ? smooth_first : smooth_first << q;
    m.Smooth.push_back(w);
    m.Smooth.push_back(w);
  }
  return m;
}

// ---- Independent reading of the samples ------------------------------------------------------

struct TSampleMesh {
  std::string Name;
  std::vector<TVector3> Points;
  std::vector<std::array<uint16_t, 3>> Faces;
};

// What Walk collects from one sample, as the expected values for the reader.
struct TSample {
  std::vector<TSampleMesh> Meshes;
  // In file order and counted from 0, so material n of the scene belongs to entry n - 1.
  std::vector<int> TransparencyPercent;  // per material
  // Name of the object entered last. The name is stored one level above the mesh, so it waits here
  // until a 0x4100 chunk opens one. Objects without a mesh merely get overwritten.
  std::string PendingName;
};

// Sorted distances between all pairs of points: equal for two placements of one rigid body.
std::vector<double> PairDistances(const std::vector<TVector3>& p) {
  // Sorting removes the order of the points, which a loaded shell need not share with the file.
  // Eight points give 28 distances, so from two points on, a missing or extra point already shows
  // in the length of the list.
  std::vector<double> d;
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j)
      d.push_back(
          std::hypot(double(p[i].X) - p[j].X, double(p[i].Y) - p[j].Y, double(p[i].Z) - p[j].Z));
  std::sort(d.begin(), d.end());
  return d;
}

uint16_t GetU16(const std::vector<uint8_t>& d, size_t p) { return d[p] | (d[p + 1] << 8); }
// The top byte is widened to unsigned before the shift, since as a promoted int it could be
// shifted into the sign bit. The caller must make sure that four bytes exist at p.
uint32_t GetU32(const std::vector<uint8_t>& d, size_t p) {
  return d[p] | (d[p + 1] << 8) | (d[p + 2] << 16) | (uint32_t(d[p + 3]) << 24);
}

// Walks only the chunks on the way to meshes and materials; trusts the (valid) sample.
void Walk(const std::vector<uint8_t>& d, size_t pos, size_t end, TSample& s) {
  // A header needs 6 bytes; a shorter remainder ends the level.
  while (pos + 6 <= end) {
    const uint16_t tag = GetU16(d, pos);
    const uint32_t size = GetU32(d, pos + 2);
    const size_t body = pos + 6;
    if (tag == 0x4D4D || tag == 0x3D3D || tag == 0xAFFF) {
      // The entry has to exist before the descent, because a 0xA050 chunk inside writes to the
      // last one. A material without that chunk keeps 0.
      if (tag == 0xAFFF) s.TransparencyPercent.push_back(0);
      Walk(d, body, pos + size, s);
    } else if (tag == 0x4000) {
      size_t p = body;
      std::string name;
      while (d[p]) name += static_cast<char>(d[p++]);
      s.PendingName = name;
      // Children start right behind the zero that ends the name.
      Walk(d, p + 1, pos + size, s);
    } else if (tag == 0x4100) {
      s.Meshes.push_back({s.PendingName, {}, {}});
      Walk(d, body, pos + size, s);
    } else if (tag == 0x4110) {
      const uint16_t n = GetU16(d, body);
      // Copies three floats at once, which relies on TVector3 being three packed floats and on a
      // little-endian host.
      for (int i = 0; i < n; ++i) {
        TVector3 v;
        std::memcpy(&v, &d[body + 2 + 12 * i], 12);
        s.Meshes.back().Points.push_back(v);
      }
    } else if (tag == 0x4120) {
      // Takes three of the four words in each record. The chunk's children, material groups and
      // smoothing, are not entered.
      const uint16_t n = GetU16(d, body);
      for (int i = 0; i < n; ++i)
        s.Meshes.back().Faces.push_back({GetU16(d, body + 2 + 8 * i), GetU16(d, body + 4 + 8 * i),
                                         GetU16(d, body + 6 + 8 * i)});
    } else if (tag == 0xA050) {
      // The value lies behind the inner chunk's own header, hence the offset of 6. A percentage
      // stored in another form is left at 0.
      if (GetU16(d, body) == 0x0030) s.TransparencyPercent.back() = GetU16(d, body + 6);
    }
    // The size counts the header too, so this lands on the next sibling; chunks with other tags
    // are passed over the same way.
    pos += size;
  }
}

TEST_F(Reader3DSTest, PackagedSamplesMatchAnIndependentReading) {
  // Every sample places each mesh once, at the pose its points already have (for the animated
  // ones only the shape is compared).
  const char* const samples[] = {"test1.3ds",
                                 "fels.3ds",
                                 "cubes_with_alpha.3DS",
                                 "RotatingCube.3DS",
                                 "CameraRollAnim.3ds",
                                 "CameraRollAnimWithChildObject.3ds",
                                 "TargetCameraAnim.3ds",
                                 "cube_with_diffuse_texture.3DS"};
  for (const char* name : samples) {
    SCOPED_TRACE(name);
    // The samples share one test, so each needs a fresh scene. The matching TearDown is at the end
    // of the loop body.
    SetUp();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(kModels + name, bytes));
    TSample sample;
    Walk(bytes, 0, bytes.size(), sample);
    Import3DSFile(kModels + name);
    EXPECT_TRUE(hooks.Messages.empty());
    EXPECT_TRUE(g.Load.LoadSucceeded);
    // A sample without materials is still expected to end up with one.
    EXPECT_EQ(g.Scene.MaterialCount,
              std::max<int>(1, static_cast<int>(sample.TransparencyPercent.size())));
    ASSERT_EQ(File().ShellCount, static_cast<int>(sample.Meshes.size()));
    for (const TSampleMesh& m : sample.Meshes) {
      SCOPED_TRACE(m.Name);
      TShell* shell = ShellNamed(m.Name);
      ASSERT_NE(shell, nullptr);
      int faces = 0;
      // Starts inside out, so the first corner sets both ends.
      TVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (const auto& f : m.Faces) {
        const TVector3 &a = m.Points[f[0]], &b = m.Points[f[1]], &c = m.Points[f[2]];
        const double u[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z},
                     v[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z};
        // The cross product of two edges is exactly zero for a face without area. Such faces are
        // expected to be absent from the shell, so they count neither as facets nor towards the
        // box.
        if (u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0 &&
            u[0] * v[1] - u[1] * v[0] == 0)
          continue;
        ++faces;
        for (const TVector3* p : {&a, &b, &c}) {
          lo = {std::min(lo.X, p->X), std::min(lo.Y, p->Y), std::min(lo.Z, p->Z)};
          hi = {std::max(hi.X, p->X), std::max(hi.Y, p->Y), std::max(hi.Z, p->Z)};
        }
      }
      EXPECT_EQ(shell->FacetCount, faces);
      std::vector<TVector3> placed, used;
      for (const TVertex* v = shell->Vertices; v; v = v->Next) placed.push_back(VertexPosition(*v));
      // Reduces the file's points to distinct positions, compared exactly, because the shell is
      // expected to hold one vertex for each position.
      for (const TVector3& p : m.Points)
        if (std::none_of(used.begin(), used.end(),
                         [&](const TVector3& q) { return q.X == p.X && q.Y == p.Y && q.Z == p.Z; }))
          used.push_back(p);
      const auto da = PairDistances(placed), db = PairDistances(used);
      ASSERT_EQ(da.size(), db.size());
      // The tolerance grows with the largest distance, which is last after sorting. With fewer
      // than two points the list is empty and the loop body, with its call to back(), is not
      // reached.
      for (size_t i = 0; i < da.size(); ++i) EXPECT_NEAR(da[i], db[i], 1e-3 * (1 + db.back()));
      // Animated meshes: their first key is not the pose the file saved their points in.
      const std::string here = std::string(name) + "/" + m.Name;
      if (here == "RotatingCube.3DS/Box01" || here == "CameraRollAnimWithChildObject.3ds/Box02")
        continue;
      // Relative to the longest side of the box, plus a small floor for tiny meshes: a mesh 10
      // units long may be off by 0.0101.
      const double tol = 1e-3 * std::max({hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z}) + 1e-4;
      EXPECT_NEAR(shell->BoxMin.X, lo.X, tol);
      EXPECT_NEAR(shell->BoxMin.Y, lo.Y, tol);
      EXPECT_NEAR(shell->BoxMin.Z, lo.Z, tol);
      EXPECT_NEAR(shell->BoxMax.X, hi.X, tol);
      EXPECT_NEAR(shell->BoxMax.Y, hi.Y, tol);
      EXPECT_NEAR(shell->BoxMax.Z, hi.Z, tol);
    }
    EXPECT_SCENE_SOUND(1);
    TearDown();
  }
}

TEST_F(Reader3DSTest, TransparencyIsKept) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kModels + "cubes_with_alpha.3DS", bytes));
  TSample sample;
  Walk(bytes, 0, bytes.size(), sample);
  Import3DSFile(kModels + "cubes_with_alpha.3DS");
  int transparent = 0;
  for (int s = 1; s <= File().ShellCount; ++s) {
    const TShell& shell = File().Shells[s];
    const float alpha = g.Scene.Materials[shell.Facets->Material].Alpha;
    // Material numbers start at 1 and the sample's list at 0. A stored 60 should give an alpha of
    // 0.4. The first facet stands for its shell here.
    EXPECT_FLOAT_EQ(alpha, 1.0f - sample.TransparencyPercent[shell.Facets->Material - 1] / 100.0f);
    EXPECT_EQ(shell.Transparent, alpha <= 0.95f);
    transparent += shell.Transparent;
  }
  EXPECT_EQ(transparent, 1);
  EXPECT_EQ(ShellNamed("Quader05")->Transparent, 1);
}

TEST_F(Reader3DSTest, KeyFramerPlacesLikeTheXglExportOfTheSameScene) {
  Import3DSFile(kModels + "cubes_with_alpha.3DS");
  // Holds copies of the boxes, since the second import fills the same file slot again.
  std::map<std::string, std::pair<TVector3, TVector3>> boxes;
  for (int s = 1; s <= File().ShellCount; ++s)
    boxes[File().Shells[s].Name] = {File().Shells[s].BoxMin, File().Shells[s].BoxMax};
  TearDown();
  SetUp();
  ImportXGL("/usr/share/assimp/models/XGL/cubes_with_alpha.zgl");
  ASSERT_EQ(File().ShellCount, static_cast<int>(boxes.size()));
  // The XGL export names its meshes by number, in the order of the objects.
  for (int s = 1; s <= File().ShellCount; ++s) {
    // Shell 3 of the XGL file is compared with Quader03. A name missing from the map would yield a
    // box of zeros here, not an error.
    const auto& [lo, hi] = boxes["Quader0" + std::to_string(s)];
    EXPECT_NEAR(File().Shells[s].BoxMin.X, lo.X, 1e-2);
    EXPECT_NEAR(File().Shells[s].BoxMin.Y, lo.Y, 1e-2);
    EXPECT_NEAR(File().Shells[s].BoxMax.Z, hi.Z, 1e-2);
  }
}

// ---- Small files -----------------------------------------------------------------------------

TEST_F(Reader3DSTest, ReleaseDecidesTheWinding) {
  struct {
    const char* name;
    uint32_t release;
    float normal_z;
  } cases[] = {{"release 3 keeps the file order", 3, -1},  // (1,0,0),(0,1,0) wound clockwise
               {"release 2 swaps the last corners", 2, 1},
               {"release 1 swaps the last corners", 1, 1},
               {"no release chunk counts as release 3", 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    TMeshDesc m;
    // The edges from the first corner are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0,
    // -1). Exchanging the last two corners reverses it to +1.
    m.Points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.Faces = {{0, 1, 2}};
    Load(Scene({MeshObject("T", m)}, {}, c.release));
    ASSERT_EQ(File().ShellCount, 1);
    EXPECT_FLOAT_EQ(File().Shells[1].Facets->Normal.Z, c.normal_z);
    TearDown();
  }
}

// The normalised sum of the normals of the facets at v (all of the cube's facets have one area).
TVector3 SumOfFacetNormals(const TShell& s, const TVertex* v) {
  // Corners are matched by vertex address, so this depends on facets sharing their vertices. Each
  // facet counts once, not each side: at cube corner 1 the side x = 1 has two facets and the other
  // two sides one each, giving (2, -1, -1) before scaling, not (1, -1, -1).
  double x = 0, y = 0, z = 0;
  for (const TFacet* f = s.Facets; f; f = f->Next)
    if (f->Vertex[0] == v || f->Vertex[1] == v || f->Vertex[2] == v) {
      x += f->Normal.X;
      y += f->Normal.Y;
      z += f->Normal.Z;
    }
  // Must not be zero, so v has to belong to a facet of the shell; the callers take it from one.
  const double len = std::sqrt(x * x + y * y + z * z);
  return {float(x / len), float(y / len), float(z / len)};
}

// Two faces share a corner normal when their smoothing words have a bit in common. Words 1 and 2
// have none, two words of 1 do, and two words of 0 do not although they are equal.
TEST_F(Reader3DSTest, SmoothingGroupsDecideTheCornerNormals) {
  struct {
    const char* name;
    uint32_t first;
    bool one_group;
    bool averaged;
  } cases[] = {{"six groups keep face normals", 1, false, false},
               {"one group averages around each corner", 1, true, true},
               {"smoothing word 0 never shares", 0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(Scene({MeshObject("Cube", Cube(c.first, c.one_group))}));
    ASSERT_EQ(File().ShellCount, 1);
    const TShell& shell = File().Shells[1];
    EXPECT_EQ(shell.FacetCount, 12);
    // Eight in all three cases: normals are kept per facet corner, so a hard edge needs no
    // duplicate vertices.
    EXPECT_EQ(shell.VertexCount, 8);
    for (const TFacet* f = shell.Facets; f; f = f->Next) {
      // Expected even where the corner normals equal the face normal.
      EXPECT_EQ(f->NormalKind, kFacetForcedSmooth);
      for (int k = 0; k < 3; ++k) {
        const TVector3& n = f->CornerNormal[k];
        if (c.averaged) {
          const TVector3 e = SumOfFacetNormals(shell, f->Vertex[k]);
          EXPECT_NEAR(n.X, e.X, 1e-5);
          EXPECT_NEAR(n.Y, e.Y, 1e-5);
          EXPECT_NEAR(n.Z, e.Z, 1e-5);
        } else {
          EXPECT_NEAR(n.X, f->Normal.X, 1e-6);
          EXPECT_NEAR(n.Y, f->Normal.Y, 1e-6);
          EXPECT_NEAR(n.Z, f->Normal.Z, 1e-6);
        }
      }
    }
    EXPECT_SCENE_SOUND(1);
    TearDown();
  }
}

// Old releases have the last two corners of each face exchanged. The corner normals must go along,
// or corners 1 and 2 would carry each other's normal.
TEST_F(Reader3DSTest, CornerNormalsFollowTheirCornersInOldReleases) {
  Load(Scene({MeshObject("Cube", Cube(1, true))}, {}, 1));
  ASSERT_EQ(File().ShellCount, 1);
  for (const TFacet* f = File().Shells[1].Facets; f; f = f->Next)
    for (int k = 0; k < 3; ++k) {
      // Release 1 winds the other way, so the cube faces inwards; every corner normal is the
      // normalised sum of the facet normals at its own vertex and agrees with its facet.
      const TVector3 e = SumOfFacetNormals(File().Shells[1], f->Vertex[k]);
      const TVector3& n = f->CornerNormal[k];
      EXPECT_NEAR(n.X, e.X, 1e-5);
      EXPECT_NEAR(n.Y, e.Y, 1e-5);
      EXPECT_NEAR(n.Z, e.Z, 1e-5);
      // A positive dot product shows that the normal was turned together with the facet and
      // doesn't point to its other side.
      EXPECT_GT(n.X * f->Normal.X + n.Y * f->Normal.Y + n.Z * f->Normal.Z, 0);
    }
}

// A node with an instance gives a shell named mesh, dot, instance. The order of steps shows in
// Tri: its own key first gives z = 5 + 1, and the parent's scale then makes that 12; scaling
// before the own key would give 11.
TEST_F(Reader3DSTest, KeyFramerInstancesAndHierarchy) {
  // Two nodes Box.1 and Box.2 refer to the mesh Box; a child node of Box.2 named Tri is carried
  // by its parent's keys as well; Box itself disappears.
  Load(Scene({MeshObject("Box", Triangle()), MeshObject("Tri", Triangle(5))},
             {ObjectNode(0, "Box", 0xFFFF, "1", {10, 0, 0}),
              ObjectNode(1, "Box", 0xFFFF, "2", {0, 20, 0}, 0, {2, 2, 2}),
              ObjectNode(2, "Tri", 1, "", {0, 0, 1})}));
  EXPECT_TRUE(hooks.Messages.empty());
  ASSERT_EQ(File().ShellCount, 3);
  EXPECT_EQ(ShellNamed("Box"), nullptr);
  const TShell* a = ShellNamed("Box.1");
  const TShell* b = ShellNamed("Box.2");
  const TShell* t = ShellNamed("Tri");
  // Checked before the pointers are used; a missing shell ends the test here.
  ASSERT_TRUE(a && b && t);
  // Box.1: the inverse mesh matrix (identity) is not used for instance names; moved by 10.
  EXPECT_FLOAT_EQ(a->BoxMin.X, 10);
  EXPECT_FLOAT_EQ(a->BoxMax.X, 11);
  // Box.2: scaled by 2, then moved by 20 along y.
  EXPECT_FLOAT_EQ(b->BoxMin.Y, 20);
  EXPECT_FLOAT_EQ(b->BoxMax.Y, 22);
  // Tri: its mesh matrix is the identity, so its points (z = 5) are moved by its own key
  // (z + 1), then scaled and moved by its parent Box.2.
  EXPECT_FLOAT_EQ(t->BoxMin.Z, 12);
  EXPECT_FLOAT_EQ(t->BoxMin.Y, 20);
  EXPECT_SCENE_SOUND(1);
}

TEST_F(Reader3DSTest, PlacementThatFlattensAMeshJoinsItsCorners) {
  // A scale of 0 along z puts the cube's top on its bottom: the corners there become one vertex
  // each, and the sides, without area now, go.
  Load(Scene({MeshObject("Box", Cube(0, true))},
             {ObjectNode(0, "Box", 0xFFFF, "1", {0, 0, 0}, 0, {1, 1, 0})}));
  ASSERT_EQ(File().ShellCount, 1);
  const TShell& flat = File().Shells[1];
  // The four top corners fall on the four bottom ones. Of 12 facets the 8 on the sides lose their
  // area, which leaves two from the bottom and two from the top on the same vertices.
  EXPECT_EQ(flat.VertexCount, 4);
  EXPECT_EQ(flat.FacetCount, 4);
  EXPECT_FLOAT_EQ(flat.BoxMax.Z, 0);
  EXPECT_SCENE_SOUND(1);
}

// The single key is at time 10, so its position of 50 must not be applied and the box still starts
// at x = 0. With no instance name the shell is called just Box.
TEST_F(Reader3DSTest, RootNodeWithLaterFirstKeyLeavesItsMeshInPlace) {
  Load(Scene({MeshObject("Box", Triangle())}, {ObjectNode(0, "Box", 0xFFFF, "", {50, 0, 0}, 10)}));
  ASSERT_EQ(File().ShellCount, 1);
  EXPECT_EQ(File().Shells[1].Name, "Box");
  EXPECT_FLOAT_EQ(File().Shells[1].BoxMin.X, 0);
}

TEST_F(Reader3DSTest, MaterialsByNameAndTransparency) {
  TMeshDesc brass = Triangle();
  brass.Groups = {{"BRASS", {0}}};
  TMeshDesc mixed;
  mixed.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mixed.Faces = {{0, 1, 2}, {0, 1, 3}};
  // Facet 0 is transparent and facet 1 opaque; a shell counts as transparent when all its facets
  // are.
  mixed.Groups = {{"glass", {0}}, {"brass", {1}}};
  TMeshDesc clear = Triangle(3);
  clear.Groups = {{"Glass", {0}}};
  // A name that no material has, in two groups of one mesh and in a group of another mesh.
  TMeshDesc lost = Triangle(4);
  // A second face is needed so that each of the two groups has a face of its own.
  lost.Points.push_back({5, 5, 4});
  lost.Faces.push_back({1, 3, 2});
  lost.Groups = {{"nowhere", {0}}, {"nowhere", {1}}};
  TMeshDesc lost_too = Triangle(6);
  lost_too.Groups = {{"Nowhere", {0}}};
  Load(Scene({Material("brass", 200, 150, 50), Material("glass", 10, 20, 30, 60),
              MeshObject("A", brass), MeshObject("B", mixed), MeshObject("C", clear),
              MeshObject("D", lost), MeshObject("E", lost_too)}));
  // Numbered in file order: brass is 1 and glass is 2. Brass also sorts first by name, which is
  // why the unknown names below end up with material 1.
  ASSERT_EQ(g.Scene.MaterialCount, 2);
  EXPECT_FLOAT_EQ(g.Scene.Materials[1].Red, 200 / 255.0f);
  EXPECT_FLOAT_EQ(g.Scene.Materials[2].Alpha, 0.4f);
  ASSERT_EQ(File().ShellCount, 5);
  EXPECT_EQ(ShellNamed("A")->Facets->Material, 1);  // BRASS finds brass
  EXPECT_EQ(ShellNamed("B")->Transparent, 0);       // one opaque facet
  EXPECT_EQ(ShellNamed("C")->Transparent, 1);
  EXPECT_EQ(ShellNamed("D")->Facets->Material, 1);  // slot 0: the first name in sorted order
  EXPECT_EQ(ShellNamed("E")->Facets->Material, 1);
  // One plain box per such group and mesh, after the read, in the order the groups were met.
  const char* expected[] = {"Material \"nowhere\" not found. Using default Material.",
                            "Material \"nowhere\" not found. Using default Material.",
                            "Material \"Nowhere\" not found. Using default Material."};
  // Neither the repeat within mesh D nor the different case in mesh E merges messages, and each
  // text keeps the spelling used by its group. The count is asserted first because the loop
  // indexes the list.
  ASSERT_EQ(hooks.Messages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hooks.Messages[i].Text, expected[i]);
    EXPECT_EQ(hooks.Messages[i].Type, TMsgDlgType::Custom);
  }
}

// Looks at the parsed records of TFile3DS directly, before they become shells and materials.
TEST_F(Reader3DSTest, RecordsOfTheChunkTree) {
  // A diffuse colour given only as floats reads white; 40 % followed by 0xA08A is -0.4.
  TChunk floats{0xA020, {}, {TChunk{0x0010, {}, {}}}};
  for (float f : {0.1f, 0.2f, 0.3f}) PutF32(floats.Kids[0].Data, f);
  TChunk m{0xAFFF, {}, {Str(0xA000, "m"), floats, Percent(0xA050, 40), TChunk{0xA08A, {}, {}}}};
  TChunk lib{0x3DAA, {}, {m}};
  const std::vector<uint8_t> bytes = Bytes(lib);
  TFile3DS file;
  file.LoadFromMemory(bytes);
  ASSERT_EQ(file.CountMaterials(), 1);
  EXPECT_FLOAT_EQ(file.MaterialAt(0).Diffuse.X, 1);
  EXPECT_FLOAT_EQ(file.MaterialAt(0).Transparency, -0.4f);
  EXPECT_EQ(file.CountMeshes(), 0);
  // Not the number stored in a file: the scenes further down are written with release 3 and also
  // report 2 here.
  EXPECT_EQ(file.FileRelease(), 2);
  // A library loads no shell and reports nothing.
  Load(bytes);
  EXPECT_EQ(File().ShellCount, 0);
  EXPECT_TRUE(hooks.Messages.empty());

  // Key-frame parent names: a parent Box with instance A gives "Box.A"; without node numbers no
  // parent names are found.
  for (bool numbered : {true, false}) {
    SCOPED_TRACE(numbered ? "numbered" : "unnumbered");
    TChunk parent = ObjectNode(0, "Box", 0xFFFF, "A", {});
    TChunk child = ObjectNode(1, "Tri", 0, "", {});
    if (!numbered) {
      // Removes the 0xB030 number chunk, which ObjectNode puts first.
      parent.Kids.erase(parent.Kids.begin());
      child.Kids.erase(child.Kids.begin());
    }
    const auto scene = Scene({MeshObject("Box", Triangle())}, {parent, child});
    TFile3DS f;
    f.LoadFromMemory(scene);
    // Nodes without a number are still kept as motions; what they lose is the link to the parent.
    ASSERT_EQ(f.CountMotions(), 2);
    EXPECT_EQ(f.MotionAt(0).Name, "Box.A");
    EXPECT_EQ(f.MotionAt(1).Parent, numbered ? "Box.A" : "");
    EXPECT_EQ(f.FileRelease(), 2);
  }
}

// ---- Hostile input ---------------------------------------------------------------------------

TEST_F(Reader3DSTest, HostileInputTable) {
  // Each case breaks one rule of the format and keeps the rest valid, so the message can be put
  // down to that rule. All of them must end the same way: one message and an unchanged scene.
  TChunk too_big = MeshObject("T", Triangle());
  too_big.SizeOverride = 100000;
  // A size of 2 is less than the 6 bytes of the header itself.
  TChunk tiny{0x3D3E, {}, {}, 2};
  TMeshDesc bad_index = Triangle();
  bad_index.Faces = {{0, 1, 3}};
  TMeshDesc huge_count = Triangle();
  // 65535 points of 12 bytes would need 786420 bytes, while the chunk holds 36 bytes of points.
  huge_count.PointCountOverride = 65535;
  TMeshDesc bad_group = Triangle();
  // The mesh has a single face, number 0.
  bad_group.Groups = {{"m", {5}}};
  TMeshDesc short_smooth = Cube(1, true);
  // Three words are left for 12 faces.
  short_smooth.Smooth.resize(3);
  TChunk unterminated{0x4000, {'a', 'b'}, {}};
  TChunk deep{0x4100, {}, {}};
  // All sizes are correct here; the depth alone makes the file invalid.
  for (int i = 0; i < 200; ++i) deep = TChunk{0x4100, {}, {deep}};
  TChunk unknown_sub = Material("m", 1, 2, 3, 0, {TChunk{0xA999, {1}, {}}});
  std::vector<uint8_t> root_beyond_file = Scene({MeshObject("T", Triangle())});
  // Byte 2 is the lowest byte of the root's size. The file is 160 bytes long, so the byte goes
  // from 0xA0 to 0xA1 without a carry and the root claims 161.
  root_beyond_file[2] += 1;
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"chunk larger than its parent", Scene({too_big})},
      {"chunk smaller than its header", Scene({MeshObject("T", Triangle()), tiny})},
      {"root larger than the file", root_beyond_file},
      {"face index beyond the points", Scene({MeshObject("T", bad_index)})},
      {"point count beyond the chunk", Scene({MeshObject("T", huge_count)})},
      {"material group names a missing face",
       Scene({Material("m", 1, 2, 3), MeshObject("T", bad_group)})},
      {"fewer smoothing words than faces", Scene({MeshObject("T", short_smooth)})},
      {"string without its end", Scene({MeshObject("T", Triangle()), unterminated})},
      {"nesting too deep", Scene({Str(0x4000, "d", {deep})})},
      {"unknown material sub-chunk", Scene({unknown_sub, MeshObject("T", Triangle())})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // An existing material makes the later count of 1 meaningful: the failed load must neither add
    // its own materials nor remove this one.
    AddMaterial(0.5f, 0.5f, 0.5f);
    Load(c.bytes);
    ASSERT_EQ(hooks.Messages.size(), 1u);
    EXPECT_EQ(hooks.Messages[0].Text, k3DSInvalidChunk);
    // The scene is as it was before the load.
    EXPECT_EQ(File().ShellCount, 0);
    EXPECT_EQ(g.Scene.MaterialCount, 1);
    // Facets and vertices built before the error was met have to be back in their pools.
    EXPECT_EQ(gPools.Facets.LiveCount(), 0u);
    EXPECT_EQ(gPools.Vertices.LiveCount(), 0u);
    EXPECT_FALSE(g.Load.LoadSucceeded);
    EXPECT_TRUE(g.Load.LoadFailureReported);
    TearDown();
  }
}

// Following the parents from A leads to B and back to A, so the walk up the hierarchy has to stop
// by itself. The test asks that the load ends with both shells, not where they are placed.
TEST_F(Reader3DSTest, ParentNamesThatLoopEnd) {
  // Two nodes that name each other as parent.
  TChunk a = ObjectNode(0, "A", 1, "", {1, 0, 0});
  TChunk b = ObjectNode(1, "B", 0, "", {0, 1, 0});
  Load(Scene({MeshObject("A", Triangle()), MeshObject("B", Triangle(2))}, {a, b}));
  EXPECT_EQ(File().ShellCount, 2);
}

TEST_F(Reader3DSTest, EveryPrefixOfASampleEndsCleanly) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kModels + "CameraRollAnim.3ds", bytes));
  // Stops one byte short of the full length, since the whole file is valid.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    SetUp();
    {
      // Exactly n bytes, so ASan sees a read one past the end.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[n ? n : 1]);
      if (n) std::memcpy(exact.get(), bytes.data(), n);
      Read3DSFromMemory({exact.get(), n});
    }
    EXPECT_EQ(File().ShellCount, 0);
    EXPECT_EQ(g.Scene.MaterialCount, 0);
    // Below 6 bytes there is no complete chunk header, and the input is passed over without a
    // message. From 6 bytes on the root's size can be read and exceeds the n bytes present, which
    // is reported once.
    if (n >= 6) {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_EQ(hooks.Messages[0].Text, k3DSInvalidChunk);
    } else {
      EXPECT_TRUE(hooks.Messages.empty());
    }
    TearDown();
  }
}

}  // namespace
}  // namespace vx

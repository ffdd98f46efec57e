// The native scene file: byte layout, write and read back, old versions, damaged files.
#include "import/loader.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/services.h"
#include "model/strips.h"
#include "publish/publish_support.h"
#include "publish/vxl/vxl_format.h"
#include "publish/vxl/vxl_read_support.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/vxl/vxl_records.h"
#include "publish/vxl/vxl_writer.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace vx::test {
namespace {

using namespace vxl;

std::vector<uint8_t> Bytes(const TByteWriter& w) { return w.Bytes(); }

// ---- Byte layout --------------------------------------------------------------------------------

TEST_F(PublishTest, HeaderDirectoryAndSectionsFollowTheLayout) {
  AddMaterial(1, 0, 0);
  const int f = BuildTestMesh({{TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}}}, "tri");
  g.Scene.Files[f].SaveKind = 2;
  g.Scene.Files[f].Shells[1].Name = "Leaf";
  g.Scene.Files[f].Shells[1].Path = "Top-:-";
  g.Scene.Data3DLoaded = true;
  g.Settings.Wire_Angle = 20;
  g.Settings.Smooth_Angle = 0;
  std::vector<uint8_t> block;
  AppendSceneBlock(block, TSceneWriteOptions{});

  const uint8_t header[13] = {'V', 'X', 'L', 8, 'S', 't', 'a', 'r', 't', '2', 5, 0, 9};
  ASSERT_GE(block.size(), 94u);
  EXPECT_EQ(0, std::memcmp(block.data(), header, 13));
  // Directory: C0, AF, A0, A1, 90, 88, 40, 20, 01; sections stored as 01, 88, C0 from 94 on.
  const uint8_t order[9] = {0xC0, 0xAF, 0xA0, 0xA1, 0x90, 0x88, 0x40, 0x20, 0x01};
  TByteReader r(block, "block");
  r.Skip(13);
  std::map<uint8_t, std::pair<int32_t, int32_t>> dir;
  for (uint8_t tag : order) {
    EXPECT_EQ(r.U8(), tag);
    const int32_t offset = r.I32(), size = r.I32();
    dir[tag] = {offset, size};
  }
  for (uint8_t absent : {0xAF, 0xA0, 0xA1, 0x90, 0x40, 0x20})
    EXPECT_EQ(dir[absent], std::make_pair(0, 0)) << int(absent);
  EXPECT_EQ(dir[0x01].first, 94);
  EXPECT_EQ(dir[0x88].first, dir[0x01].first + dir[0x01].second);
  EXPECT_EQ(dir[0xC0].first, dir[0x88].first + dir[0x88].second);
  EXPECT_EQ(static_cast<size_t>(dir[0xC0].first + dir[0xC0].second), block.size());

  auto sections = InflatedSections(block);
  ASSERT_EQ(sections.size(), 3u);
  std::map<uint8_t, std::vector<uint8_t>> raw(sections.begin(), sections.end());
  // 0x01: flags, message, background (4 Singles), gradient byte, start view, wire, smooth.
  TByteWriter s01;
  s01.U8(0);
  s01.I32(0);
  for (int i = 0; i < 4; ++i) s01.F32(0);
  s01.U8(0);
  s01.I32(-255);
  s01.F32(20);
  s01.F32(0);
  EXPECT_EQ(raw[0x01], Bytes(s01));
  // 0x88: one name, the path followed by the name.
  TByteWriter s88;
  s88.I32(1);
  s88.I32(10);
  s88.Raw("Top-:-Leaf", 10);
  EXPECT_EQ(raw[0x88], Bytes(s88));
  // 0xC0: counts, the 268-byte file entry, the 364-byte shell entry, vertices, one record, 0.
  const std::vector<uint8_t>& c0 = raw[0xC0];
  ASSERT_EQ(c0.size(), 8 + 268 + 364 + 36 + 10 + 4u);
  int32_t v;
  std::memcpy(&v, c0.data(), 4);
  EXPECT_EQ(v, 1);
  std::memcpy(&v, c0.data() + 4, 4);
  EXPECT_EQ(v, 1);
  const uint8_t* fe = c0.data() + 8;
  EXPECT_EQ(fe[0], 3);
  EXPECT_EQ(0, std::memcmp(fe + 1, "tri", 3));
  EXPECT_EQ(fe[256], 2);
  std::memcpy(&v, fe + 260, 4);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(fe[264], 1);
  EXPECT_EQ(fe[265], 0);
  const uint8_t* se = fe + 268;
  EXPECT_EQ(se[0], 10);
  EXPECT_EQ(0, std::memcmp(se + 1, "Top-:-Leaf", 10));
  float box[6];
  std::memcpy(box, se + 308, 24);
  EXPECT_EQ(box[0], 0);  // min X, max X, min Y, max Y, min Z, max Z
  EXPECT_EQ(box[1], 1);
  EXPECT_EQ(box[2], 0);
  EXPECT_EQ(box[3], 1);
  std::memcpy(&v, se + 336, 4);
  EXPECT_EQ(v, 1);
  std::memcpy(&v, se + 340, 4);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(se[362], 1);
  const uint8_t* rec = se + 364 + 36;
  EXPECT_EQ(rec[0], kRecStripStart | kRecShortIndices | kRecColor);
  std::set<int> idx;
  for (int i = 0; i < 3; ++i) idx.insert(rec[1 + 2 * i] | rec[2 + 2 * i] << 8);
  EXPECT_EQ(idx, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(rec[7], 255);
  EXPECT_EQ(rec[8], 0);
  EXPECT_EQ(rec[9], 0);
  std::memcpy(&v, c0.data() + c0.size() - 4, 4);
  EXPECT_EQ(v, 0);
}

TEST_F(PublishTest, ViewRecordsAndShellStatesFollowTheLayout) {
  TcView v;
  v.Name = "N";
  v.Kind = 1;
  v.Zoom = 2;
  v.RenderMode = 0;
  v.SectionOn = 1;
  v.SideMode = 4;
  v.SectionClose = 1;
  v.AniTime = 3;
  v.EyeDistance = 30;
  TByteWriter w;
  WriteViewEntry(w, v, {}, {});
  ASSERT_EQ(w.Size(), 256u);
  float f;
  std::memcpy(&f, w.Bytes().data() + 100, 4);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(w.Bytes()[221], 1);
  EXPECT_EQ(w.Bytes()[232], 0x84);  // section axis 4 and the filled bit
  std::memcpy(&f, w.Bytes().data() + 248, 4);
  EXPECT_EQ(f, 3);
  std::memcpy(&f, w.Bytes().data() + 252, 4);
  EXPECT_EQ(f, 30);
  TByteWriter old;
  WriteViewEntryOld(old, v, {}, {});
  ASSERT_EQ(old.Size(), 224u);
  EXPECT_EQ(old.Bytes()[191], 1);  // render mode 0 is stored as 1 with the marker -1
  int32_t marker;
  std::memcpy(&marker, old.Bytes().data() + 204, 4);
  EXPECT_EQ(marker, -1);
  TByteReader r(old.Bytes(), "view");
  EXPECT_EQ(ReadViewEntryOld(r, 1.5f, true).View.RenderMode, 0);

  TShellViewState s;
  s.Visible = 1;
  s.RenderMode = -1;
  s.HasTransform = 1;
  s.Transform.M[12] = 5;
  s.Flags = 1;
  TByteWriter sw;
  WriteShellViewState(sw, s);
  ASSERT_EQ(sw.Size(), 84u);
  EXPECT_EQ(sw.Bytes()[8], 1);
  std::memcpy(&f, sw.Bytes().data() + 12 + 48, 4);
  EXPECT_EQ(f, 5);
  int32_t flags;
  std::memcpy(&flags, sw.Bytes().data() + 76, 4);
  EXPECT_EQ(flags, 1);
}

TEST(TriangleRecords, EveryFlagCombinationRoundTrips) {
  // Index widths by the record's own indices: 65535 as the first index forces 32 bits, at a
  // start's second or third place it does not.
  const int32_t index_sets[][3] = {
      {0, 1, 2}, {65534, 65535, 65535}, {65535, 1, 2}, {1, 65536, 2}, {70000, 80000, 90000}};
  for (int flags = 0; flags < 256; ++flags) {
    for (const auto& set : index_sets) {
      SCOPED_TRACE(::testing::Message() << "flags " << flags << " first " << set[0]);
      TTriangleRecord in;
      in.Flags = static_cast<uint8_t>(flags);
      std::memcpy(in.Index, set, sizeof in.Index);
      for (int i = 0; i < 9; ++i) in.Normals[i] = static_cast<int8_t>(i * 13 - 60);
      in.Color[0] = 7;
      in.Color[1] = 200;
      in.Color[2] = 255;
      TByteWriter w;
      EncodeTriangleRecord(in, w);
      const bool start = flags & kRecStripStart;
      const bool short_ok = set[0] < 65535 && (!start || (set[1] <= 65535 && set[2] <= 65535));
      EXPECT_EQ((w.Bytes()[0] & kRecShortIndices) != 0, short_ok);
      const size_t size = 1 + (start ? 3 : 1) * (short_ok ? 2 : 4) +
                          ((flags & kRecNormals) ? 9 : 0) + ((flags & kRecColor) ? 3 : 0);
      EXPECT_EQ(w.Size(), size);
      TByteReader r(w.Bytes(), "record");
      TTriangleRecord out;
      ASSERT_TRUE(DecodeTriangleRecord(r, out));
      EXPECT_TRUE(r.AtEnd());
      EXPECT_EQ(out.Flags & ~kRecShortIndices, flags & ~kRecShortIndices);
      for (int i = 0; i < (start ? 3 : 1); ++i) EXPECT_EQ(out.Index[i], set[i]);
      if (flags & kRecNormals) {
        EXPECT_EQ(0, std::memcmp(out.Normals, in.Normals, 9));
      }
      if (flags & kRecColor) {
        EXPECT_EQ(0, std::memcmp(out.Color, in.Color, 3));
      }
    }
  }
}

// ---- Write and read back ------------------------------------------------------------------------

TEST_F(PublishTest, WholeSceneComesBackEqual) {
  BuildSampleScene();
  const std::string before = SceneDump();
  const std::string path = Path("scene.vxl");
  ASSERT_TRUE(WriteSceneToFile(path, true, true)) << MessagesText();
  ResetProgramState();
  ASSERT_GT(Load(path), 0) << MessagesText();
  EXPECT_EQ(SceneDump(), before);
  EXPECT_TRUE(hooks.Messages.empty() || MessagesText().find("Error") == std::string::npos)
      << MessagesText();
}

// A saved file carries the viewer's start settings: File > Load hands the file to the viewer
// (unless the program runs silently) and reads the scene from the same bytes.
TEST_F(PublishTest, ASavedFileStartsTheViewerAndLoadsItsScene) {
  BuildSampleScene();
  g.Display.BackgroundRed = 0.25f;
  const std::string before = SceneDump();
  const std::string path = Path("viewer.vxl");
  ASSERT_TRUE(WriteSceneToFile(path, true, true)) << MessagesText();
  // The recorder bound for the whole program comes back after the test's own binding.
  TSceneServices saved;
  saved = Services();
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "not silent");
    ResetProgramState();
    g.Startup.SilentMode = silent;
    std::vector<std::string> opened;
    Services().ViewerOpenFile = [&](const std::string& file, int64_t offset) {
      EXPECT_EQ(offset, 0);
      opened.push_back(file);
    };
    ASSERT_GT(Load(path), 0) << MessagesText();
    EXPECT_EQ(opened, silent ? std::vector<std::string>{} : std::vector<std::string>{path});
    if (!silent) {
      EXPECT_EQ(g.Display.BackgroundRed, 0.25f);  // the file's viewer settings
    }
    EXPECT_EQ(SceneDump(), before);
  }
  Services().ViewerOpenFile = saved.ViewerOpenFile;
}

// Every annotation read has its label made again from the values read (mode 0), at its place
// in the list after the annotations already there; unbound, the stored labels stay.
TEST_F(PublishTest, TheReaderRebuildsTheLabelOfEveryAnnotationItReads) {
  BuildSampleScene();
  const std::string path = Path("labels.vxl");
  ASSERT_TRUE(WriteSceneToFile(path, true, true)) << MessagesText();
  const std::string stored = g.Scene.Annotations[0]->Text;
  ResetProgramState();
  ASSERT_GT(Load(path), 0) << MessagesText();
  EXPECT_EQ(g.Scene.Annotations.at(0)->Text, stored);
  const size_t before = g.Scene.Annotations.size();
  std::vector<std::pair<int, int>> calls;
  Services().UpdateDimensionText = [&](int index, int mode) {
    calls.push_back({index, mode});
    g.Scene.Annotations.at(static_cast<size_t>(index))->Text = "rebuilt";
  };
  ASSERT_GT(Load(path), 0) << MessagesText();
  const int first = static_cast<int>(before);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{first, 0}, {first + 1, 0}, {first + 2, 0}}));
  EXPECT_EQ(g.Scene.Annotations.at(before)->Text, "rebuilt");
  EXPECT_EQ(g.Scene.Annotations.at(0)->Text, stored) << "annotations loaded before stay";
}

TEST_F(PublishTest, OneFileOfSeveralKeepsItsAnnotationsAndViews) {
  BuildSampleScene();
  std::vector<uint8_t> block;
  TSceneWriteOptions options;
  options.FileIndex = 2;
  options.Include2D = false;
  AppendSceneBlock(block, options);
  const std::string path = Path("beta.vxl");
  WriteBytes(path, block);
  ResetProgramState();
  // Three files are loaded before; the note of file 2 now belongs to file 4.
  for (int i = 0; i < 3; ++i) BuildTestMesh(Octahedron({10.0f * i, 0, 0}), "other");
  g.Scene.Data3DLoaded = true;
  const int f = Load(path);
  ASSERT_EQ(f, 4) << MessagesText();
  EXPECT_EQ(g.Scene.Files[4].Name, "beta");
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);  // the note and the background picture
  EXPECT_EQ(g.Scene.Annotations[0]->File1, 4);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Check this");
  ASSERT_EQ(g.Scene.CustomViews.size(), 1u);  // the 3D view shows the block; no 2D content
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[4][1].Visible, 1);
  ASSERT_EQ(g.Scene.Animations.size(), 1u);
  EXPECT_EQ(g.Scene.Animations[0].ViewIndices, (std::vector<int32_t>{0, 0}));
}

TEST_F(PublishTest, LoadingTwiceMatchesTheViewsAndAddsTheAnimationAgain) {
  BuildSampleScene();
  const std::string path = Path("twice.vxl");
  ASSERT_TRUE(WriteSceneToFile(path, false, true));
  ResetProgramState();
  ASSERT_GT(Load(path), 0);
  ASSERT_GT(Load(path), 0) << MessagesText();
  EXPECT_EQ(g.Scene.FileCount, 4);
  EXPECT_EQ(g.Scene.Files[3].Name, "alpha__1");
  ASSERT_EQ(g.Scene.CustomViews.size(), 1u);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates.size(), 5u);
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates[3][2].RenderMode, 6);
  ASSERT_EQ(g.Scene.Animations.size(), 2u);
}

// ---- Old versions -------------------------------------------------------------------------------

void Facet1(TByteWriter& w, int32_t material, const TVector3& a, const TVector3& b,
            const TVector3& c) {
  w.U8(1);
  w.I32(material);
  w.Point(a);
  w.Point(b);
  w.Point(c);
}

void Materials(TByteWriter& w) {
  for (float c : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f}) w.F32(c);
}

// The octahedron's facets with material 1 or 2.
void OctaFacets(TByteWriter& w, int count = 8, int bad_material_at = -1) {
  const auto tris = Octahedron();
  for (int i = 0; i < count; ++i)
    Facet1(w, i == bad_material_at ? 9 : 1 + i % 2, tris[i][0], tris[i][1], tris[i][2]);
}

void ShellRecord(TByteWriter& w, size_t size, const std::string& name, int32_t facets) {
  const size_t name_max = size == 72 ? 35 : size == 128 ? 71 : 79;
  const size_t box = size == 72 ? 36 : size == 128 ? 72 : 80;
  const size_t start = w.Size();
  w.ShortString(name, name_max);
  w.Zeros(box - (name_max + 1));
  for (float c : {-1.f, 1.f, -1.f, 1.f, -1.f, 1.f, 1.f}) w.F32(c);
  w.I32(facets);
  w.Zeros(size - (w.Size() - start));
  w.Bytes()[start + (size == 72 ? 68 : size == 128 ? 126 : 134)] = 1;  // visible
}

void FileRecord(TByteWriter& w, const std::string& name, int32_t shells) {
  w.ShortString(name, 255);
  w.U8(2);
  w.Zeros(3);
  w.I32(shells);
  w.Zeros(4);
}

void Note(TByteWriter& w, size_t size, const std::string& text, float length, int32_t shell = 1) {
  const size_t start = w.Size();
  w.ShortString(text, 100);
  w.Zeros(104 - 101);
  w.Point({1, 2, 3});
  w.Point({0, 0, 2});
  w.U8(0);
  w.Zeros(136 - 129);
  w.F32(length);
  w.I32(1);
  w.I32(shell);
  w.Zeros(size - (w.Size() - start));
}

TEST_F(PublishTest, OldPlainVersionsLoadTheirContent) {
  struct Case {
    int Version;
    int Shells;
    int Notes;
    int Views;
  };
  for (const Case c : {Case{1, 1, 0, 0}, Case{2, 2, 0, 0}, Case{3, 2, 0, 0}, Case{4, 2, 0, 0},
                       Case{5, 2, 1, 0}, Case{6, 2, 1, 1}}) {
    SCOPED_TRACE(c.Version);
    ResetProgramState();
    hooks.Messages.clear();
    for (int m = 0; m < 5; ++m) AddMaterial(0.1f * m, 0, 0);  // colours already in the scene
    TByteWriter w;
    w.Raw("VXL", 3);
    w.U8(static_cast<uint8_t>(c.Version));
    if (c.Version <= 3) {
      w.I32(2);
      if (c.Version >= 2) w.I32(2);
      w.I32(8);
      Materials(w);
      if (c.Version >= 2) {
        ShellRecord(w, c.Version == 2 ? 72 : 128, "First", 5);
        ShellRecord(w, c.Version == 2 ? 72 : 128, "Second", 3);
      }
    } else {
      w.I32(1);
      w.I32(8);
      w.I32(2);
      Materials(w);
      FileRecord(w, "old part", 2);
      ShellRecord(w, c.Version == 6 ? 136 : 128, "First", 5);
      ShellRecord(w, c.Version == 6 ? 136 : 128, "Second", 3);
      if (c.Version >= 5) {
        w.I32(1);
        Note(w, c.Version == 6 ? 156 : 148, "two@lines", -25);
      }
      if (c.Version == 6) {
        w.I32(1);
        TcView v;
        v.Name = "Old view";
        WriteViewEntryOld(w, v, {}, {});
        w.I32(2);
        w.U8(1);
        w.U8(0);
      }
    }
    OctaFacets(w);
    const std::string path = Path("old" + std::to_string(c.Version) + ".vxl");
    WriteBytes(path, w.Bytes());
    const int f = Load(path);
    ASSERT_EQ(f, 1) << MessagesText();
    const TFileSet& file = g.Scene.Files[1];
    EXPECT_EQ(file.FacetTotal, 8);
    EXPECT_EQ(file.ShellCount, c.Shells);
    if (c.Shells == 2) {
      EXPECT_EQ(file.Shells[1].Name, "First");
      EXPECT_EQ(file.Shells[1].FacetCount, 5);
      EXPECT_EQ(file.Shells[2].FacetCount, 3);
    }
    // Material numbers 1 and 2 of the file follow the five colours already there.
    std::set<std::pair<float, float>> colours;
    for (int s = 1; s <= file.ShellCount; ++s)
      for (const TFacet* fc = file.Shells[s].Facets; fc; fc = fc->Next)
        colours.insert({g.Scene.Materials[fc->Material].Red, g.Scene.Materials[fc->Material].Blue});
    EXPECT_EQ(colours, (std::set<std::pair<float, float>>{{1, 0}, {0, 1}}));
    if (c.Version == 2) {
      EXPECT_TRUE(file.Shells[1].Transparent || file.Shells[2].Transparent);
    }
    EXPECT_EQ(g.Scene.Annotations.size(), static_cast<size_t>(c.Notes));
    if (c.Notes) {
      const TAnnotation& a = *g.Scene.Annotations[0];
      EXPECT_EQ(a.Kind, kAnnotationNote);
      EXPECT_EQ(a.Text, "two@@lines");
      EXPECT_FLOAT_EQ(a.LeaderLength, 0.5905512f);
      EXPECT_FLOAT_EQ(a.Dir1.Z, -1);
    }
    ASSERT_EQ(g.Scene.CustomViews.size(), static_cast<size_t>(c.Views));
    if (c.Views) {
      EXPECT_EQ(g.Scene.CustomViews[0].Name, "Old view");
      EXPECT_EQ(g.Scene.CustomViews[0].FileStates[1][1].Visible, 1);
      EXPECT_EQ(g.Scene.CustomViews[0].FileStates[1][2].Visible, 0);
    }
  }
}

TEST_F(PublishTest, Version7PlainFileReadsRawSections) {
  BuildSampleScene();
  std::vector<uint8_t> block;
  AppendSceneBlock(block, TSceneWriteOptions{});
  const std::string before = SceneDump();
  auto sections = InflatedSections(block);
  // The stored order of version 8, uncompressed behind the 6-byte header.
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ordered;
  for (uint8_t tag : {0x01, 0x88, 0x90, 0xC0, 0xA0, 0xA1, 0xAF, 0x40, 0x20})
    for (auto& s : sections)
      if (s.first == tag) ordered.push_back(s);
  const std::string path = Path("seven.vxl");
  WriteBytes(path, MakeBlock(7, ordered));
  ResetProgramState();
  ASSERT_GT(Load(path), 0) << MessagesText();
  EXPECT_EQ(SceneDump(), before);
}

TEST_F(PublishTest, PublishedProgramDataIsFoundAndRead) {
  BuildSampleScene();
  const std::string before = SceneDump();
  std::vector<uint8_t> exe(400000, 0x90);
  AppendSceneBlock(exe, TSceneWriteOptions{});
  const std::string path = Path("viewer.exe");
  WriteBytes(path, exe);
  ResetProgramState();
  ASSERT_GT(Load(path), 0) << MessagesText();
  EXPECT_EQ(SceneDump(), before);

  // A version 6 publication: header of 11 bytes, then one zlib stream.
  ResetProgramState();
  TByteWriter body;
  body.I32(1);
  body.I32(8);
  body.U8(0);
  body.I32(0);
  for (int i = 0; i < 4; ++i) body.F32(0.5f);
  body.U8(1);
  body.I32(-1);
  body.Zeros(8 + 108);
  body.I32(2);
  Materials(body);
  FileRecord(body, "published", 1);
  ShellRecord(body, 136, "All", 8);
  body.I32(0);  // notes
  body.I32(0);  // views
  OctaFacets(body);
  TByteWriter old;
  old.Zeros(360000);
  old.Raw("VXL", 3);
  old.U8(6);
  old.Raw("Start2", 6);
  old.U8(0);
  const std::vector<uint8_t> packed = CompressSection(body.Bytes());
  old.Raw(packed.data(), packed.size());
  const std::string old_path = Path("old6.exe");
  WriteBytes(old_path, old.Bytes());
  ASSERT_EQ(Load(old_path), 1) << MessagesText();
  EXPECT_EQ(g.Scene.Files[1].Name, "published");
  EXPECT_EQ(g.Scene.Files[1].FacetTotal, 8);
  EXPECT_FALSE(g.Scene.Files[1].DirectSave);
}

// ---- Damaged and hostile files ------------------------------------------------------------------

bool SceneEmpty() {
  return g.Scene.FileCount == 0 && g.Scene.Annotations.empty() && g.Scene.CustomViews.empty() &&
         g.Scene.Animations.empty() && !g.Scene.Drawing2D && g.Scene.MaterialCount == 0;
}

TEST_F(PublishTest, EveryCutOfAValidFileFailsCleanly) {
  BuildSampleScene();
  std::vector<uint8_t> block;
  AppendSceneBlock(block, TSceneWriteOptions{});
  TNoHooks no;
  SetUiHooks(&no);
  const std::string path = Path("cut.vxl");
  for (size_t n = 0; n < block.size(); ++n) {
    SCOPED_TRACE(n);
    ResetProgramState();
    no.Messages.clear();
    WriteBytes(path, std::vector<uint8_t>(block.begin(), block.begin() + n));
    // A cut through the views at the end loses only them, and says so.
    if (Load(path) == 0) {
      EXPECT_TRUE(SceneEmpty());
    } else {
      std::string text;
      for (const auto& m : no.Messages) text += m.Text;
      EXPECT_NE(text.find("cut off"), std::string::npos) << text;
    }
    EXPECT_FALSE(no.Messages.empty());
  }
}

TEST_F(PublishTest, DamagedBlocksSayWhatIsWrongAndLoadNothing) {
  TByteWriter geometry;  // one file, one shell, three vertices, one triangle
  geometry.I32(1);
  geometry.I32(1);
  FileRecord(geometry, "part", 1);
  {
    TByteWriter shell;
    shell.ShortString("s", 255);
    shell.Zeros(336 - 256);
    shell.I32(1);
    shell.I32(3);
    shell.Zeros(364 - 344);
    geometry.Raw(shell.Bytes().data(), shell.Size());
  }
  for (const TVector3& p : {TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}})
    geometry.Point(p);
  TTriangleRecord rec;
  rec.Flags = kRecStripStart | kRecColor;
  rec.Index[1] = 1;
  rec.Index[2] = 2;
  EncodeTriangleRecord(rec, geometry);
  geometry.I32(0);
  const std::vector<uint8_t> good = MakeBlock(8, {{0xC0, geometry.Bytes()}});

  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Says;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> b = good;  // directory entry pointing past the end
    const int32_t far = 1 << 20;
    std::memcpy(b.data() + 14, &far, 4);
    cases.push_back({"offset past the end", b, "3D-Data section is to short"});
  }
  {
    std::vector<uint8_t> b = good;  // a size that cuts the stream
    const int32_t size = static_cast<int32_t>(b.size() - 22 - 6);
    std::memcpy(b.data() + 18, &size, 4);
    cases.push_back({"stream longer than its size", b, "damaged or cut off"});
  }
  {
    TByteWriter big = geometry;
    std::memcpy(big.Bytes().data(), "\xff\xff\xff\x7f", 4);  // two billion files
    cases.push_back({"file count", MakeBlock(8, {{0xC0, big.Bytes()}}), "gives"});
  }
  {
    TByteWriter big = geometry;
    const int32_t vertices = 1 << 30;
    std::memcpy(big.Bytes().data() + 8 + 268 + 340, &vertices, 4);
    cases.push_back({"vertex count", MakeBlock(8, {{0xC0, big.Bytes()}}), "gives more"});
  }
  {
    std::vector<uint8_t> junk(64, 0x55);
    cases.push_back({"raw junk", MakeBlock(7, {{0xC0, junk}}), "holds fewer"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetProgramState();
    hooks.Messages.clear();
    const std::string path = Path("bad.vxl");
    WriteBytes(path, c.Bytes);
    EXPECT_EQ(Load(path), 0);
    EXPECT_TRUE(SceneEmpty());
    EXPECT_NE(MessagesText().find(c.Says), std::string::npos) << MessagesText();
  }
  // The sound block loads.
  ResetProgramState();
  WriteBytes(Path("good.vxl"), good);
  EXPECT_EQ(Load(Path("good.vxl")), 1) << MessagesText();
}

TEST_F(PublishTest, PointsGivenTwiceBecomeOneAndPointsThatAreNoNumberGo) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<TVector3> points = {{0, 0, 0}, {1, 0, 0},   {0, 1, 0},
                                        {1, 0, 0}, {nan, 0, 0}, {0, 0, 1}};
  const std::vector<std::array<int32_t, 3>> triangles = {{0, 1, 2}, {3, 2, 5}, {0, 4, 2}};
  TByteWriter geometry;
  geometry.I32(1);
  geometry.I32(static_cast<int32_t>(triangles.size()));
  FileRecord(geometry, "part", 1);
  {
    TByteWriter shell;
    shell.ShortString("s", 255);
    shell.Zeros(336 - 256);
    shell.I32(static_cast<int32_t>(triangles.size()));
    shell.I32(static_cast<int32_t>(points.size()));
    shell.Zeros(364 - 344);
    geometry.Raw(shell.Bytes().data(), shell.Size());
  }
  for (const TVector3& p : points) geometry.Point(p);
  for (const auto& t : triangles) {
    TTriangleRecord rec;
    rec.Flags = kRecStripStart | kRecColor;
    for (int c = 0; c < 3; ++c) rec.Index[c] = t[c];
    EncodeTriangleRecord(rec, geometry);
  }
  geometry.I32(0);
  WriteBytes(Path("points.vxl"), MakeBlock(8, {{0xC0, geometry.Bytes()}}));
  ASSERT_EQ(Load(Path("points.vxl")), 1) << MessagesText();
  const TShell& shell = g.Scene.Files[1].Shells[1];
  EXPECT_EQ(shell.FacetCount, 2);
  EXPECT_EQ(shell.VertexCount, 4);  // (1, 0, 0) once, the point that is no number gone
  EXPECT_SCENE_SOUND(0);
  EXPECT_NE(MessagesText().find("1 triangle(s) with a corner that is no finite number"),
            std::string::npos)
      << MessagesText();
}

// A shell's geometry block read back against the reading rule done the plain way, record by
// record: each finite point is a vertex unless an earlier one has its position (-0 and +0 are
// one position); a triangle naming a point that is not there, that is no finite number, or that
// has no area is skipped; the others keep their order, their normal from the points they name,
// and their corners at the first vertex of each position.
TEST_F(PublishTest, PointsAndTrianglesReadBackAsTheRecordsSay) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    std::vector<TVector3> points;
    std::vector<std::array<int32_t, 3>> triangles;
  };
  std::vector<Case> cases = {
      {"no points", {}, {{0, 1, 2}}},
      {"-0 and +0", {{0, 0, 0}, {1, 0, 0}, {-0.f, 0, -0.f}, {0, 1, 0}}, {{2, 1, 3}, {0, 1, 3}}},
      {"every point twice",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
       {{3, 4, 5}, {0, 1, 2}, {5, 1, 3}}},
  };
  {
    // Large enough for the edge matching over vertex numbers; every point is given twice and a
    // corner names either copy.
    Case c{"large grid, every point twice", {}, {}};
    const int w = 130, h = 40;
    for (int copy = 0; copy < 2; ++copy)
      for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
          c.points.push_back({static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>((x * y) % 3) * (copy ? -0.f : 0.f)});
    std::mt19937 pick(5);
    auto at = [&](int x, int y) {
      return (y * (w + 1) + x) + static_cast<int32_t>(pick() % 2) * (w + 1) * (h + 1);
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        c.triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
        c.triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
      }
    }
    cases.push_back(std::move(c));
  }
  {
    // Long enough for the parallel matching, with few points: most edges are shared by more than
    // two triangles, in both directions.
    Case c{"large, edges of many triangles", {}, {}};
    std::mt19937 pick(17);
    for (int i = 0; i < 90; ++i)
      c.points.push_back({static_cast<float>(pick() % 7), static_cast<float>(pick() % 7),
                          static_cast<float>(pick() % 7)});
    for (int i = 0; i < 9000; ++i)
      c.triangles.push_back({static_cast<int32_t>(pick() % 90), static_cast<int32_t>(pick() % 90),
                             static_cast<int32_t>(pick() % 90)});
    cases.push_back(std::move(c));
  }
  std::mt19937 rng(11);
  for (int k = 0; k < 24; ++k) {
    Case c{"random " + std::to_string(k), {}, {}};
    const int n = 3 + static_cast<int>(rng() % 300);
    // Coordinates from a small set, so positions repeat and triangles may have no area.
    const float values[] = {0, -0.f, 1, 2, 0.5f, 3, nan, inf};
    for (int i = 0; i < n; ++i) {
      auto pick = [&] { return values[rng() % (rng() % 16 == 0 ? 8 : 6)]; };
      c.points.push_back({pick(), pick(), pick()});
    }
    const int m = static_cast<int>(rng() % 400);
    for (int i = 0; i < m; ++i) {
      std::array<int32_t, 3> t;
      for (int32_t& x : t)
        x = static_cast<int32_t>(rng() % (n + 2)) - (rng() % 50 == 0 ? n + 3 : 0);
      c.triangles.push_back(t);
    }
    cases.push_back(std::move(c));
  }
  auto finite = [](const TVector3& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
  };
  auto same_bits = [](const TVector3& a, const TVector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain reading.
    std::vector<TVector3> vertices;
    std::vector<int> vertex_of(c.points.size(), -1);
    std::map<std::array<float, 3>, int> seen;  // by value; adding +0 turns -0 into +0
    for (size_t i = 0; i < c.points.size(); ++i) {
      const TVector3& p = c.points[i];
      if (!finite(p)) continue;
      const auto [it, is_new] =
          seen.try_emplace({p.X + 0.f, p.Y + 0.f, p.Z + 0.f}, static_cast<int>(vertices.size()));
      vertex_of[i] = it->second;
      if (is_new) vertices.push_back(p);
    }
    struct Facet {
      TVector3 Normal;
      std::array<int, 3> Corner;
    };
    std::vector<Facet> facets;
    const int32_t np = static_cast<int32_t>(c.points.size());
    for (const auto& t : c.triangles) {
      if (std::any_of(t.begin(), t.end(), [np](int32_t x) { return x < 0 || x >= np; })) continue;
      const TVector3 &a = c.points[t[0]], &b = c.points[t[1]], &d = c.points[t[2]];
      if (!finite(a) || !finite(b) || !finite(d)) continue;
      TVector3 n;
      TriangleNormal(a, b, d, n);  // from the smallest corner on, whichever turn the record has
      if ((n.X == 0 && n.Y == 0 && n.Z == 0) || !finite(n)) continue;
      facets.push_back({n, {vertex_of[t[0]], vertex_of[t[1]], vertex_of[t[2]]}});
    }

    TByteWriter geometry;
    geometry.I32(1);
    geometry.I32(static_cast<int32_t>(c.triangles.size()));
    FileRecord(geometry, "part", 1);
    TByteWriter shell_record;
    shell_record.ShortString("s", 255);
    shell_record.Zeros(336 - 256);
    shell_record.I32(static_cast<int32_t>(c.triangles.size()));
    shell_record.I32(np);
    shell_record.Zeros(364 - 344);
    geometry.Raw(shell_record.Bytes().data(), shell_record.Size());
    for (const TVector3& p : c.points) geometry.Point(p);
    for (const auto& t : c.triangles) {
      TTriangleRecord rec;
      rec.Flags = kRecStripStart | kRecColor;
      for (int k = 0; k < 3; ++k) rec.Index[k] = t[k];
      EncodeTriangleRecord(rec, geometry);
    }
    geometry.I32(0);
    ResetProgramState();
    hooks.Messages.clear();
    WriteBytes(Path("records.vxl"), MakeBlock(8, {{0xC0, geometry.Bytes()}}));
    const int loaded = Load(Path("records.vxl"));
    if (facets.empty()) {
      EXPECT_EQ(loaded, 0) << "a file without a facet is no file";
      continue;
    }
    ASSERT_EQ(loaded, 1) << MessagesText();
    ASSERT_EQ(g.Scene.Files[1].ShellCount, 1);
    const TShell& shell = g.Scene.Files[1].Shells[1];
    std::map<const TVertex*, int> number;
    std::vector<TVector3> read_vertices;
    for (const TVertex* v = shell.Vertices; v; v = v->Next) {
      number[v] = static_cast<int>(read_vertices.size());
      read_vertices.push_back(VertexPosition(*v));
    }
    ASSERT_EQ(read_vertices.size(), vertices.size());
    EXPECT_EQ(shell.VertexCount, static_cast<int32_t>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
      EXPECT_TRUE(same_bits(read_vertices[i], vertices[i])) << "vertex " << i;
    size_t k = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next, ++k) {
      ASSERT_LT(k, facets.size());
      EXPECT_TRUE(same_bits(f->Normal, facets[k].Normal)) << "facet " << k;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(number.at(f->Vertex[j]), facets[k].Corner[j]) << k;
    }
    EXPECT_EQ(k, facets.size());
    EXPECT_EQ(shell.FacetCount, static_cast<int32_t>(facets.size()));
    EXPECT_SCENE_SOUND(0);
    // The links the read built are those of matching the edges by their positions.
    auto links = [&shell] {
      std::map<const TFacet*, int> index;
      for (const TFacet* f = shell.Facets; f; f = f->Next)
        index[f] = static_cast<int>(index.size());
      std::vector<int> out;
      for (const TFacet* f = shell.Facets; f; f = f->Next)
        for (const TFacet* n : f->Neighbour) out.push_back(n ? index.at(n) : -1);
      return out;
    };
    const std::vector<int> read_links = links();
    // Edges between the same two vertices, in either direction, pair up in facet order: the
    // first with the second, the third with the fourth.
    std::vector<int> rule_links(3 * facets.size(), -1);
    std::map<std::pair<int, int>, int> waiting;  // ends -> the edge waiting for its partner
    for (size_t f = 0; f < facets.size(); ++f) {
      for (int j = 0; j < 3; ++j) {
        const int from = facets[f].Corner[j], to = facets[f].Corner[(j + 1) % 3];
        const std::pair<int, int> ends{std::min(from, to), std::max(from, to)};
        const int e = static_cast<int>(3 * f) + j;
        const auto it = waiting.find(ends);
        if (it == waiting.end()) {
          waiting.emplace(ends, e);
          continue;
        }
        rule_links[e] = it->second / 3;
        rule_links[it->second] = static_cast<int>(f);
        waiting.erase(it);
      }
    }
    EXPECT_EQ(read_links, rule_links);
    BuildFacetNeighbours(1, 0);
    EXPECT_EQ(read_links, links());
    if (HasFailure()) break;
  }
}

// Strip records taken apart against the plain record-by-record decoding: long strips with swap
// steps across the reader's slices and pieces, 16- and 32-bit indices, colour runs, corner
// normals, corners the block does not hold, and records before the first colour.
TEST_F(PublishTest, StripRecordsReadBackAsDecodedOneByOne) {
  std::mt19937 rng(23);
  const int w = 400, h = 200;  // 80,401 points: indices of both widths
  std::vector<TVector3> points;
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x)
      points.push_back({static_cast<float>(x), static_cast<float>(y),
                        static_cast<float>((x * 7 + y * 3) % 5) * 0.25f});
  const int32_t np = static_cast<int32_t>(points.size());
  for (const bool colour_first : {true, false}) {
    SCOPED_TRACE(colour_first ? "colour in the first record" : "records before the colour");
    std::vector<TTriangleRecord> records;
    // More records than two slices of the reader: strips run on across the slices' ends, and
    // some are longer than the reader's runs of records.
    const int count = 540000;
    while (static_cast<int>(records.size()) < count) {
      const uint32_t kind = rng() % 64;
      const int length = 1 + static_cast<int>(rng() % (kind == 0 ? 30000 : kind < 8 ? 4000 : 40));
      for (int k = 0; k < length && static_cast<int>(records.size()) < count; ++k) {
        TTriangleRecord rec;
        auto index = [&] {
          return rng() % 300 == 0 ? np + static_cast<int32_t>(rng() % 3)
                                  : static_cast<int32_t>(rng() % static_cast<uint32_t>(np));
        };
        if (k == 0) {
          rec.Flags = kRecStripStart;
          for (int32_t& i : rec.Index) i = index();
        } else {
          rec.Index[0] = index();
          if (rng() % 5 == 0) rec.Flags |= kRecSwap;
        }
        if (rng() % 3 == 0) {
          rec.Flags |= kRecSmooth;
          if (rng() % 2) rec.Flags |= kRecKind2;
          if (rng() % 2) {
            rec.Flags |= kRecNormals;
            for (int8_t& c : rec.Normals)
              c = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
          }
        }
        const bool first = records.empty();
        if ((first && colour_first) || (!first && rng() % 2000 == 0) ||
            (!colour_first && records.size() == 50)) {
          rec.Flags |= kRecColor;
          for (uint8_t& c : rec.Color) c = static_cast<uint8_t>(rng() % 4 * 80);
        }
        if (records.size() == 300000) rec.Flags |= kRecTransparent;  // one makes the shell so
        records.push_back(rec);
      }
    }
    // The plain decoding.
    struct Facet {
      std::array<int32_t, 3> Corner;
      std::array<float, 3> Colour;
      uint8_t Kind;
      std::array<TVector3, 3> Normals;
    };
    std::vector<Facet> facets;
    TStripDecoder strip;
    std::array<float, 3> colour{};
    bool have_colour = false;
    int outside = 0;
    for (const TTriangleRecord& rec : records) {
      const std::array<int32_t, 3> t = (rec.Flags & kRecStripStart)
                                           ? strip.Open(rec.Index[0], rec.Index[1], rec.Index[2])
                                           : strip.Next(rec.Index[0], (rec.Flags & kRecSwap) != 0);
      if (rec.Flags & kRecColor) {
        colour = {rec.Color[0] / 255.0f, rec.Color[1] / 255.0f, rec.Color[2] / 255.0f};
        have_colour = true;
      }
      if (std::any_of(t.begin(), t.end(), [np](int32_t x) { return x < 0 || x >= np; })) {
        ++outside;
        continue;
      }
      if (!have_colour) {
        colour = {0.7f, 0.825f, 0.825f};
        have_colour = true;
      }
      const TVector3 &a = points[t[0]], &b = points[t[1]], &d = points[t[2]];
      TVector3 n;
      TriangleNormal(a, b, d, n);
      if (n.X == 0 && n.Y == 0 && n.Z == 0) continue;
      Facet f{t, colour, kFacetFlat, {n, n, n}};
      if (rec.Flags & kRecSmooth) {
        f.Kind = !(rec.Flags & kRecNormals) ? kFacetCornerNormals
                 : (rec.Flags & kRecKind2)  ? kFacetCornerNormals
                                            : kFacetForcedSmooth;
        for (int c = 0; c < 3 && (rec.Flags & kRecNormals); ++c)
          VectorNormalize({rec.Normals[3 * c] / 127.0f, rec.Normals[3 * c + 1] / 127.0f,
                           rec.Normals[3 * c + 2] / 127.0f},
                          f.Normals[c]);
      }
      facets.push_back(f);
    }
    ASSERT_GT(outside, 0);

    TByteWriter geometry;
    geometry.I32(1);
    geometry.I32(count);
    FileRecord(geometry, "part", 1);
    TByteWriter shell_record;
    shell_record.ShortString("s", 255);
    shell_record.Zeros(336 - 256);
    shell_record.I32(count);
    shell_record.I32(np);
    shell_record.Zeros(364 - 344);
    geometry.Raw(shell_record.Bytes().data(), shell_record.Size());
    for (const TVector3& p : points) geometry.Point(p);
    for (const TTriangleRecord& rec : records) EncodeTriangleRecord(rec, geometry);
    geometry.I32(0);
    ResetProgramState();
    hooks.Messages.clear();
    WriteBytes(Path("strips.vxl"), MakeBlock(8, {{0xC0, geometry.Bytes()}}));
    ASSERT_EQ(Load(Path("strips.vxl")), 1) << MessagesText();
    const TShell& shell = g.Scene.Files[1].Shells[1];
    EXPECT_EQ(shell.Transparent, 1);
    // Flat and smooth records were read.
    EXPECT_EQ(g.Load.LoadFlags & (kLoadFlagStl | kLoadFlagSlp), kLoadFlagStl | kLoadFlagSlp);
    std::map<const TVertex*, int32_t> number;
    int32_t next = 0;
    for (const TVertex* v = shell.Vertices; v; v = v->Next) number[v] = next++;
    ASSERT_EQ(next, np);
    size_t k = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next, ++k) {
      ASSERT_LT(k, facets.size());
      const Facet& want = facets[k];
      for (int c = 0; c < 3; ++c) ASSERT_EQ(number.at(f->Vertex[c]), want.Corner[c]) << k;
      const TSceneMaterial& m = g.Scene.Materials[f->Material];
      ASSERT_EQ((std::array<float, 3>{m.Red, m.Green, m.Blue}), want.Colour) << k;
      ASSERT_EQ(f->NormalKind, want.Kind) << k;
      if (want.Kind == kFacetFlat) continue;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(std::memcmp(&CornerNormalOf(*f, c), &want.Normals[c], 12), 0) << k;
    }
    EXPECT_EQ(k, facets.size());
    // The links made while reading are those of the edge matching over the whole shell.
    std::vector<const TFacet*> read_links;
    for (const TFacet* f = shell.Facets; f; f = f->Next)
      read_links.insert(read_links.end(), std::begin(f->Neighbour), std::end(f->Neighbour));
    BuildFacetNeighbours(1, 0);
    size_t e = 0;
    for (const TFacet* f = shell.Facets; f; f = f->Next)
      for (const TFacet* n : f->Neighbour) ASSERT_EQ(n, read_links[e++]) << e / 3;
    EXPECT_NE(MessagesText().find(std::to_string(outside) + " triangle(s) with a corner the file"),
              std::string::npos)
        << MessagesText();
    EXPECT_EQ(MessagesText().find("without a colour") == std::string::npos, colour_first)
        << MessagesText();
  }
}

TEST_F(PublishTest, InflatingStopsAtTheCap) {
  std::vector<uint8_t> zeros(1 << 20, 0);
  const std::vector<uint8_t> packed = CompressSection(zeros);
  TSectionBytes out;
  std::string error;
  EXPECT_FALSE(InflateSection(packed, zeros.size() - 1, out, error));
  EXPECT_NE(error.find("more than"), std::string::npos);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(InflateSection(packed, zeros.size(), out, error));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), zeros);
  // A stream far larger than the first guess at its size is inflated again into larger buffers,
  // which are not zeroed: every byte must come from the last attempt, into a buffer that last
  // held other bytes.
  std::vector<uint8_t> pattern(3 << 20);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i % 37 * 7 + 1);
  std::fill(out.begin(), out.end(), uint8_t{0xee});
  EXPECT_TRUE(InflateSection(CompressSection(pattern), 1 << 28, out, error)) << error;
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), pattern);
  // The stream is standard zlib.
  std::vector<uint8_t> z(zeros.size());
  uLongf size = z.size();
  ASSERT_EQ(uncompress(z.data(), &size, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(size, zeros.size());
}

// A zlib stream of `raw` from one deflater, flushed with `flush` after each of `sizes` bytes
// (the rest goes into the last piece).
std::vector<uint8_t> PackWithFlushes(const std::vector<uint8_t>& raw,
                                     const std::vector<size_t>& sizes, int flush) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 6), Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, raw.size()) + 64 * (sizes.size() + 1));
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  size_t at = 0;
  for (size_t i = 0; i <= sizes.size(); ++i) {
    const size_t n = i < sizes.size() ? sizes[i] : raw.size() - at;
    z.next_in = const_cast<Bytef*>(raw.data() + at);
    z.avail_in = static_cast<uInt>(n);
    deflate(&z, i < sizes.size() ? flush : Z_FINISH);
    at += n;
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(PublishTest, LargeSectionsArePackedInPartsThatInflateSideBySide) {
  SetParallelWorkers(4);
  // Bytes that repeat at short and long distances, as geometry does.
  std::vector<uint8_t> raw(3 * kSectionPartBytes + 12345);
  std::mt19937 random(11);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = i % 4096 < 1000 ? static_cast<uint8_t>(random() % 7) : raw[i % 1000];
  const std::vector<uint8_t> packed = CompressSection(raw);
  // A standard stream, whose parts inflate side by side to the same bytes.
  std::vector<uint8_t> z(raw.size());
  uLongf size = z.size();
  ASSERT_EQ(uncompress(z.data(), &size, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(size, raw.size());
  EXPECT_EQ(z, raw);
  TSectionBytes out;
  ASSERT_TRUE(InflateSectionParts(packed, SectionInflateCap(packed.size()), out));
  EXPECT_TRUE(std::equal(out.begin(), out.end(), raw.begin(), raw.end()));

  // Streams that are not such parts, or are damaged: the parts refuse them and the one-go
  // inflate gives the bytes or its message.
  const size_t part = kSectionPartBytes;
  std::vector<uint8_t> bad_sum = packed, flipped = packed, trailing = packed;
  bad_sum.back() ^= 1;
  flipped[packed.size() / 2] ^= 0x40;
  trailing.insert(trailing.end(), {1, 2, 3});
  struct TCase {
    const char* Label;
    std::vector<uint8_t> Stream;
    size_t Cap;
    bool Parts;         // inflated in parts
    const char* Error;  // of the one-go inflate, nullptr when it gives the bytes
  } cases[] = {
      {"flushes that keep the window", PackWithFlushes(raw, {part, part, part}, Z_SYNC_FLUSH),
       1 << 28, false, nullptr},
      {"full flushes, parts of one size", PackWithFlushes(raw, {part, part, part}, Z_FULL_FLUSH),
       1 << 28, true, nullptr},
      {"a last part larger than the others", PackWithFlushes(raw, {part, part}, Z_FULL_FLUSH),
       1 << 28, false, nullptr},
      {"a middle part smaller", PackWithFlushes(raw, {part, part / 2, part}, Z_FULL_FLUSH), 1 << 28,
       false, nullptr},
      {"a wrong check sum", bad_sum, 1 << 28, false, "damaged"},
      {"a damaged part", flipped, 1 << 28, false, "damaged"},
      {"bytes after the stream", trailing, 1 << 28, true, nullptr},
      {"more than the cap", packed, raw.size() - 1, false, "more than"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(InflateSectionParts(c.Stream, c.Cap, out), c.Parts);
    if (c.Parts) {
      EXPECT_TRUE(std::equal(out.begin(), out.end(), raw.begin(), raw.end()));
    } else {
      EXPECT_TRUE(out.empty());
    }
    std::string error;
    EXPECT_EQ(InflateSection(c.Stream, c.Cap, out, error), c.Error == nullptr);
    if (c.Error) {
      EXPECT_NE(error.find(c.Error), std::string::npos) << error;
      EXPECT_TRUE(out.empty());
    } else {
      EXPECT_TRUE(std::equal(out.begin(), out.end(), raw.begin(), raw.end()));
    }
  }
  SetParallelWorkers(0);
}

TEST_F(PublishTest, ReferencesToMissingDataAreSkippedWithOneMessage) {
  BuildSampleScene();
  g.Scene.Annotations[0]->File1 = 7;   // no such file
  g.Scene.Annotations[1]->Shell1 = 9;  // no such shell
  g.Scene.Drawing2D->Points[0].Layer = 12;
  std::vector<uint8_t> block;
  AppendSceneBlock(block, TSceneWriteOptions{});
  auto sections = InflatedSections(block);
  // A key frame naming view record 5 of one.
  for (auto& s : sections) {
    if (s.first != 0xAF) continue;
    const int32_t bad = 5;
    std::memcpy(s.second.data() + 4 + 101 + 4, &bad, 4);
  }
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ordered;
  for (uint8_t tag : {0x01, 0x88, 0x90, 0xC0, 0xA0, 0xA1, 0xAF, 0x40, 0x20})
    for (auto& s : sections)
      if (s.first == tag) ordered.push_back(s);
  const std::string path = Path("refs.vxl");
  WriteBytes(path, MakeBlock(8, ordered));
  ResetProgramState();
  ASSERT_EQ(Load(path), 2) << MessagesText();
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);  // the picture only
  EXPECT_EQ(g.Scene.Animations[0].ViewIndices.size(), 1u);
  EXPECT_EQ(g.Scene.Drawing2D->Points[0].Layer, 0);
  const std::string text = MessagesText();
  EXPECT_NE(text.find("2 annotation(s)"), std::string::npos) << text;
  EXPECT_NE(text.find("1 animation key frame(s)"), std::string::npos) << text;
  EXPECT_NE(text.find("1 2D element(s)"), std::string::npos) << text;
}

// A version 6 file of one part with two shells, a note on `note_shell` and a view, and `facets`
// facets of the octahedron.
std::vector<uint8_t> OldFileWithNote(int32_t note_shell, int facets) {
  TByteWriter w;
  w.Raw("VXL", 3);
  w.U8(6);
  w.I32(1);
  w.I32(facets);
  w.I32(2);
  Materials(w);
  FileRecord(w, "old part", 2);
  ShellRecord(w, 136, "First", facets - facets / 2);
  ShellRecord(w, 136, "Second", facets / 2);
  w.I32(1);
  Note(w, 156, "note", 25, note_shell);
  w.I32(1);
  TcView v;
  v.Name = "Old view";
  WriteViewEntryOld(w, v, {}, {});
  w.I32(2);
  w.U8(1);
  w.U8(0);
  OctaFacets(w, facets);
  return w.Bytes();
}

TEST_F(PublishTest, OldNotesOnlyOnShellsTheFileHolds) {
  WriteBytes(Path("far_note.vxl"), OldFileWithNote(5, 8));
  ASSERT_EQ(Load(Path("far_note.vxl")), 1) << MessagesText();
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_EQ(g.Scene.CustomViews.size(), 1u);
  EXPECT_NE(MessagesText().find("1 annotation(s) attached to a part the file does not hold"),
            std::string::npos)
      << MessagesText();
  EXPECT_SCENE_SOUND(0);

  // Without a facet the load keeps nothing: neither the note nor the view.
  ResetProgramState();
  hooks.Messages.clear();
  WriteBytes(Path("no_facets.vxl"), OldFileWithNote(1, 0));
  EXPECT_EQ(Load(Path("no_facets.vxl")), 0);
  EXPECT_TRUE(SceneEmpty());
  EXPECT_NE(MessagesText().find("No Facets found"), std::string::npos) << MessagesText();
}

// Shells and files without a facet are dropped after the read; what is attached to them must
// not be left pointing at nothing.
TEST_F(PublishTest, AttachmentsFollowTheShellsAndFilesThatFacetsKeep) {
  auto save = [&](const std::string& name) {
    std::vector<uint8_t> block;
    AppendSceneBlock(block, TSceneWriteOptions{});
    WriteBytes(Path(name), block);
    ResetProgramState();
    hooks.Messages.clear();
    return Path(name);
  };
  auto note_on = [](int file, int shell) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kAnnotationNote;
    a->File1 = file;
    a->Shell1 = shell;
    a->File2 = a->Shell2 = -1;
    a->Text = "here";
    g.Scene.Annotations.push_back(std::move(a));
  };
  // An empty shell in front of the one a note is attached to: the note follows its shell.
  const int f = BuildTestMesh(Octahedron({0, 0, 0}, 1), "part");
  TFileSet& file = g.Scene.Files[f];
  file.Shells.insert(file.Shells.begin() + 1, TShell());
  ++file.ShellCount;
  note_on(f, 2);
  note_on(f, 1);  // on the empty shell: it goes with it
  ASSERT_EQ(Load(save("empty_shell.vxl")), 1) << MessagesText();
  EXPECT_EQ(g.Scene.Files[1].ShellCount, 1);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Shell1, 1);
  EXPECT_SCENE_SOUND(0);

  // No facet at all: the load keeps nothing, also none of the file's notes and views.
  ResetProgramState();
  const int e = test::NewTestFile("empty");
  g.Scene.Files[e].Shells.resize(2);
  g.Scene.Files[e].ShellCount = 1;
  note_on(e, 1);
  TcView view;
  view.Name = "front";
  InitViewShellState(view, e, 1, true);
  g.Scene.CustomViews.push_back(view);
  EXPECT_EQ(Load(save("no_facets.vxl")), 0);
  EXPECT_TRUE(SceneEmpty());
  EXPECT_NE(MessagesText().find("No Facets found"), std::string::npos) << MessagesText();
}

TEST_F(PublishTest, WrongVersionsAreRefused) {
  for (uint8_t version : {0, 9}) {
    ResetProgramState();
    hooks.Messages.clear();
    const std::vector<uint8_t> bytes = {'V', 'X', 'L', version, 0, 0, 0, 0};
    WriteBytes(Path("v.vxl"), bytes);
    EXPECT_EQ(Load(Path("v.vxl")), 0);
    EXPECT_NE(MessagesText().find("Wrong File version! Abort loading!"), std::string::npos);
  }
}

// The native readers return how the read ended; a failure's text is the one the report shows.
TEST_F(PublishTest, NativeReadersReturnHowTheReadEnded) {
  BuildSampleScene();
  const std::string good = Path("good.vxl");
  ASSERT_TRUE(WriteSceneToFile(good, false, true));
  std::vector<uint8_t> cut = ReadBytes(good);
  cut.resize(cut.size() / 2);
  WriteBytes(Path("cut.vxl"), cut);
  WriteBytes(Path("v9.vxl"), {'V', 'X', 'L', 9, 0, 0, 0, 0});
  WriteBytes(Path("v4.vxl"), {'V', 'X', 'L', 4, 1, 0});
  struct Row {
    const char* name;
    TStatusCode code;
    const char* message;
  } rows[] = {
      {"good.vxl", TStatusCode::Ok, ""},
      {"cut.vxl", TStatusCode::BadData, "File size Error. 3D-Data section is to short."},
      {"v9.vxl", TStatusCode::BadData, "Wrong File version! Abort loading!"},
      {"v4.vxl", TStatusCode::BadData, "Error while loading File: "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    hooks.Messages.clear();
    g.Scene.Files.resize(2);
    g.Scene.FileCount = 1;
    g.Load.LoadFileIndex = 1;
    const TStatus status = LoadSceneFile(Path(r.name));
    EXPECT_EQ(status.Code, r.code) << status.Message;
    EXPECT_EQ(status.Ok(), g.Load.LoadSucceeded);
    EXPECT_EQ(status.Message.rfind(r.message, 0), 0u) << status.Message;
    if (!status.Ok()) {
      ASSERT_FALSE(hooks.Messages.empty());
      EXPECT_EQ(hooks.Messages[0].Text, status.Message);
    }
  }
  ResetProgramState();
  g.Scene.Files.resize(2);
  g.Load.LoadFileIndex = 1;
  EXPECT_EQ(ReadSceneV7(4, Path("missing.vxl")).Code, TStatusCode::IoError);
}

TEST(ShellNames, SplitIntoPathAndName) {
  struct Case {
    const char* Path;
    const char* Name;
    const char* WantPath;
    const char* WantName;
  };
  for (const Case& c :
       {Case{"", "Asm+:+Sub-:-Leaf", "Asm+:+Sub-:-", "Leaf"}, Case{"Top-:-", "", "", "Top"},
        Case{"A", "b", "A-:-", "b"}, Case{"", "", "", " "}}) {
    SCOPED_TRACE(c.Name);
    TShell s;
    s.Path = c.Path;
    s.Name = c.Name;
    SplitShellName(s);
    EXPECT_EQ(s.Path, c.WantPath);
    EXPECT_EQ(s.Name, c.WantName);
  }
  EXPECT_EQ(NormaliseTreeMarks("a+:+b-:--:-c"), "a-:-b-:-c");
}

TEST_F(PublishTest, AnimationNamesKeepWholeCharactersWhenCut) {
  BuildSampleScene();
  std::string euros;
  for (int i = 0; i < 40; ++i) euros += "\xE2\x82\xAC";  // 120 bytes
  g.Scene.Animations[0].Name = euros;
  std::vector<uint8_t> block;
  AppendSceneBlock(block, TSceneWriteOptions{});
  auto sections = InflatedSections(block);
  for (auto& s : sections)
    if (s.first == 0xAF) {
      EXPECT_EQ(s.second[4], 99) << "the written name ends before the character it cannot hold";
    }
  // Another writer's record: length 200 over the 100 bytes of the field, the last character
  // broken off, and a byte that is no UTF-8 in the middle.
  for (auto& s : sections) {
    if (s.first != 0xAF) continue;
    s.second[4] = 200;
    std::string name = "Tour \xFF " + std::string(92, 'x');
    name += "\xE2\x82";  // 100 bytes
    std::memcpy(s.second.data() + 5, name.data(), 100);
  }
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ordered;
  for (uint8_t tag : {0x01, 0x88, 0x90, 0xC0, 0xA0, 0xA1, 0xAF, 0x40, 0x20})
    for (auto& s : sections)
      if (s.first == tag) ordered.push_back(s);
  const std::string path = Path("names.vxl");
  WriteBytes(path, MakeBlock(8, ordered));
  ResetProgramState();
  ASSERT_EQ(Load(path), 2) << MessagesText();
  ASSERT_EQ(g.Scene.Animations.size(), 1u);
  EXPECT_EQ(g.Scene.Animations[0].Name, "Tour \xFF " + std::string(92, 'x'));
  EXPECT_EQ(g.Scene.Animations[0].ViewIndices.size(), 2u) << "its key frames load";
}

}  // namespace
}  // namespace vx::test

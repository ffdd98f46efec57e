// DXF drawings through the 2D import: the fixtures ezdxf writes (every kind, R12, R2018,
// binary) against what ezdxf reads from them, and hostile files against the loaded drawing.
#include "draw2d/cad_import.h"
#include "draw2d/dxf_reader_2d.h"
#include "draw2d_support.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "support/require.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace vx {
namespace {

class DxfImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
    saved_ = Services();
    InitDrawing2DImportServices();
  }
  void TearDown() override {
    Services() = saved_;
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks;
  TSceneServices saved_;
};

struct TExpected {
  std::vector<std::pair<std::string, int>> Layers;
  std::vector<int> Counts;
  double Bounds[4] = {};
  std::vector<float> Dashes;
};

TExpected ReadExpected(const std::string& path) {
  TExpected e;
  std::istringstream in(test::ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    if (key == "layers") {
      std::string item;
      while (l >> item) {
        const size_t colon = item.rfind(':');
        e.Layers.emplace_back(item.substr(0, colon), std::stoi(item.substr(colon + 1)));
      }
    } else if (key == "counts") {
      int n;
      while (l >> n) e.Counts.push_back(n);
    } else if (key == "bounds") {
      l >> e.Bounds[0] >> e.Bounds[1] >> e.Bounds[2] >> e.Bounds[3];
    } else if (key == "dashes") {
      float v;
      while (l >> v) e.Dashes.push_back(v);
    }
  }
  return e;
}

// The polyline that starts at (x, y).
int PolylineAt(const TGeometry2D& d, float x, float y) {
  for (int i = 0; i < d.GetPolylineCount2D(); ++i)
    if (d.PolylinePoints[i][0].X == x && d.PolylinePoints[i][0].Y == y) return i;
  return -1;
}

class DxfFixture : public DxfImport, public ::testing::WithParamInterface<const char*> {};

TEST_P(DxfFixture, LoadsWhatEzdxfReads) {
  if (test::DxfFixtureFolder().empty()) VX_MISSING("python3-ezdxf is not installed");
  const std::string base = test::DxfFixtureFolder() + "/" + GetParam();
  const TExpected want = ReadExpected(base + ".txt");
  ASSERT_TRUE(Import2DDrawing(base + ".dxf"))
      << (hooks.Messages.empty() ? "" : hooks.Messages[0].Text);
  EXPECT_TRUE(hooks.Messages.empty());
  const TGeometry2D& d = *g.Scene.Drawing2D;
  EXPECT_TRUE(g.Scene.Data2DLoaded);

  std::vector<std::pair<std::string, int>> layers;
  for (const TLayer2D& l : d.Layers) layers.emplace_back(l.Name, l.Visible);
  EXPECT_EQ(layers, want.Layers);
  EXPECT_EQ(test::KindCounts(d), want.Counts)
      << "polylines, splines, arcs, solids, areas, points, texts";

  TVector3 lo, hi;
  d.GetBounds2D(lo, hi);
  const double size = std::max(want.Bounds[2] - want.Bounds[0], want.Bounds[3] - want.Bounds[1]);
  const double tol = 2e-3 * size;
  EXPECT_NEAR(lo.X, want.Bounds[0], tol);
  EXPECT_NEAR(lo.Y, want.Bounds[1], tol);
  EXPECT_NEAR(hi.X, want.Bounds[2], tol);
  EXPECT_NEAR(hi.Y, want.Bounds[3], tol);

  // The file's line-type scale; a dashed layer's pattern, and the pattern scaled by the
  // entity's own scale.
  EXPECT_FLOAT_EQ(d.LineTypeScale, 1.5f);
  const int by_layer = PolylineAt(d, 5, 5), own = PolylineAt(d, 5, 10);
  ASSERT_GE(by_layer, 0);
  ASSERT_GE(own, 0);
  EXPECT_EQ(d.PolylineDashes[by_layer], want.Dashes);
  ASSERT_EQ(d.PolylineDashes[own].size(), want.Dashes.size());
  const bool r12 = std::string(GetParam()).find("r12") != std::string::npos;
  const float own_scale = r12 ? 1.0f : 2.0f;
  for (size_t k = 0; k < want.Dashes.size(); ++k)
    EXPECT_FLOAT_EQ(d.PolylineDashes[own][k], want.Dashes[k] * own_scale);

  // The white line arrives black.
  const int white = PolylineAt(d, 20, 20);
  ASSERT_GE(white, 0);
  const TSceneMaterial& c = g.Scene.Colors2D.at(static_cast<size_t>(d.Polylines[white].Color));
  EXPECT_EQ(c.Red + c.Green + c.Blue, 0.0f);

  if (!r12) {
    // The hatch keeps its hole: two loops of four corners.
    ASSERT_EQ(d.GetAreaCount2D(), 1);
    ASSERT_EQ(d.AreaLoops[0].size(), 10u);
    EXPECT_EQ(LoopHeaderCount(d.AreaLoops[0][0]), 4);
    EXPECT_EQ(LoopHeaderCount(d.AreaLoops[0][5]), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfFixture,
                         ::testing::Values("every_kind_r2018", "every_kind_r12",
                                           "every_kind_binary", "every_kind_r12_binary"));

// Entities placed through blocks share one group per reference in the model space; rows and
// columns of an arrayed reference place the block in each cell.
TEST_F(DxfImport, NestedArrayedInsertsPlaceEveryCell) {
  const std::string dxf =
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n2\nDot\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDBLK\n"
      "0\nBLOCK\n2\nPair\n10\n0\n20\n0\n0\nINSERT\n2\nDot\n10\n0\n20\n0\n"
      "0\nINSERT\n2\nDot\n10\n5\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nINSERT\n8\nA\n2\nPair\n10\n100\n20\n0\n70\n3\n71\n2\n44\n20\n45\n10\n"
      "0\nINSERT\n8\nB\n2\nPair\n10\n0\n20\n0\n41\n2\n42\n2\n50\n90\n"
      "0\nENDSEC\n0\nEOF\n";
  ASSERT_TRUE(Import2DDrawing(test::Write2DFile("pairs.dxf", dxf)));
  const TGeometry2D& d = *g.Scene.Drawing2D;
  ASSERT_EQ(d.GetArcCount2D(), 3 * 2 * 2 + 2);
  // The last two: the turned and doubled pair, circles of radius 2 at (0, 0) and (0, 10).
  const TArc2D& turned = d.Arcs[13];
  EXPECT_FLOAT_EQ((turned.P1.X + turned.P2.X) / 2, 0);
  EXPECT_NEAR((turned.P1.Y + turned.P2.Y) / 2, 10, 1e-4);
  EXPECT_FLOAT_EQ((turned.P2.X - turned.P1.X) / 2, 2);
  // Cell (column 2, row 1) of the array: the pair's second circle at (100 + 40 + 5, 10).
  const TArc2D& cell = d.Arcs[11];
  EXPECT_FLOAT_EQ((cell.P1.X + cell.P2.X) / 2, 145);
  EXPECT_FLOAT_EQ((cell.P1.Y + cell.P2.Y) / 2, 10);
  EXPECT_EQ(d.Arcs[0].GroupId, d.Arcs[11].GroupId);
  EXPECT_NE(d.Arcs[0].GroupId, d.Arcs[13].GroupId);
  EXPECT_NE(d.Arcs[0].GroupId, 0);
}

// The cases of the conversion, on records as the readers deliver them.
TEST_F(DxfImport, ConversionCases) {
  auto line = [](float x0, float y0, float x1, float y1, const char* layer) {
    TCadRecord r;
    r.Kind = kCadLine;
    r.P[0] = {x0, y0, 0};
    r.P[1] = {x1, y1, 0};
    r.Layer = layer;
    return r;
  };
  TCadDocument doc;
  doc.Layers = {{"Empty", 0}, {"Off", kCadLayerOff}, {"On", 0}};
  doc.Pages.emplace_back();
  auto& rs = doc.Pages[0].Records;
  rs.push_back(line(0, 0, 0, 0, "On"));   // ends coincide: a point
  rs.push_back(line(0, 0, 1, 0, "Off"));  // on a layer that is off
  TCadRecord one;
  one.Kind = kCadLwPolyline;
  one.Points = {{1, 1, 0}};  // one point: dropped
  one.Layer = "On";
  rs.push_back(one);
  TCadRecord blank;
  blank.Kind = kCadText;
  blank.Text = " \t ";
  blank.Height = 1;
  blank.Layer = "On";
  rs.push_back(blank);  // dropped
  TCadRecord text = blank;
  text.Text = "  \xC2\xA4 50 ";
  text.P[0] = {10, 0, 0};
  text.Rotation = 90;
  rs.push_back(text);
  TCadRecord wide = line(0, 0, 5, 5, "On");
  wide.Thickness = 0.5f;
  wide.Colour = 0xFFFFFF;
  rs.push_back(wide);

  auto d = BuildDrawing2D(doc, false, 0);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->GetLayerCount2D(), 2) << "the layer without entities is left out";
  EXPECT_EQ(d->Layers[0].Name, "Off");
  EXPECT_EQ(d->Layers[0].Visible, 0);
  EXPECT_EQ(d->Layers[1].Name, "On");
  EXPECT_EQ(test::KindCounts(*d), (std::vector<int>{2, 0, 0, 0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(d->LineTypeScale, 1.0f) << "a file without line-type scale counts as 1";
  EXPECT_FLOAT_EQ(d->Polylines[1].Width, 0.5f);
  EXPECT_EQ(d->TextStrings[0], "\xC3\x98 50");
  // The text stands 1.27 heights above its anchor along its up direction (here -X).
  EXPECT_NEAR(d->Texts[0].InsertionPoint.X, 10 - 1.27, 1e-5);
  EXPECT_NEAR(d->Texts[0].InsertionPoint.Y, 0, 1e-5);
  const TSceneMaterial& white =
      g.Load.ImportColors.at(static_cast<size_t>(d->Polylines[1].Color - 1));
  EXPECT_EQ(white.Red + white.Green + white.Blue, 0.0f) << "white arrives black";

  // Entities on layers the file does not list: the one layer "Default".
  TCadDocument unknown;
  unknown.Layers = {{"A", 0}};
  unknown.Pages.emplace_back();
  unknown.Pages[0].Records.push_back(line(0, 0, 1, 1, "Elsewhere"));
  auto u = BuildDrawing2D(unknown, false, 0);
  ASSERT_TRUE(u);
  ASSERT_EQ(u->GetLayerCount2D(), 1);
  EXPECT_EQ(u->Layers[0].Name, "Default");

  TCadDocument empty;
  empty.Pages.emplace_back();
  EXPECT_FALSE(BuildDrawing2D(empty, false, 0));
}

// Texts: code pages of older files, the special sequences and the multi-line text codes.
TEST_F(DxfImport, TextsAreDecoded) {
  struct Row {
    const char* version;
    const char* codepage;
    std::string raw;
    const char* kind;
    const char* want;
  } rows[] = {
      {"AC1015", "ANSI_1252", "Ma\xDF %%c20", "TEXT",
       "Ma\xC3\x9F \xC3\x98"
       "20"},
      {"AC1015", "ANSI_1251", "\xC4\xE0", "TEXT", "\xD0\x94\xD0\xB0"},
      {"AC1032", "ANSI_1252", "Ma\xC3\x9F 90%%d %%p1", "TEXT",
       "Ma\xC3\x9F 90\xC2\xB0 \xC2\xB1"
       "1"},
      {"AC1032", "ANSI_1252", "\\U+00E9t\\U+00E9", "TEXT", "\xC3\xA9t\xC3\xA9"},
      {"AC1032", "ANSI_1252", "{\\fArial|b1;Top}\\PLine \\S1^2;", "MTEXT", "Top Line 1/2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.raw);
    const std::string dxf = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + r.version +
                            "\n9\n$DWGCODEPAGE\n3\n" + r.codepage +
                            "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n" + r.kind +
                            "\n10\n0\n20\n0\n40\n1\n1\n" + r.raw + "\n0\nENDSEC\n0\nEOF\n";
    TCadDocument doc;
    std::string error;
    ASSERT_TRUE(ReadDxf2D(reinterpret_cast<const uint8_t*>(dxf.data()), dxf.size(), doc, error))
        << error;
    ASSERT_EQ(doc.Pages[0].Records.size(), 1u);
    EXPECT_EQ(doc.Pages[0].Records[0].Text, r.want);
  }
}

// Hostile files: a message that names the file and the line, and the loaded drawing stays.
TEST_F(DxfImport, HostileFilesKeepTheLoadedDrawing) {
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  struct Row {
    const char* name;
    std::string text;
    const char* message;  // the reason, ending in the line
  } rows[] = {
      {"non-number", head + "0\nLINE\n10\n1,5\n20\n0\n11\n1\n21\n1\n" + end,
       "The value of group 10 is not a number (line 8)"},
      {"bad code", head + "0\nLINE\nten\n1\n" + end, "\"ten\" is not a group code (line 7)"},
      {"huge vertex count",
       head + "0\nLWPOLYLINE\n90\n2000000000\n10\n0\n20\n0\n10\n1\n20\n1\n" + end,
       "The vertex count 2000000000 of a LWPOLYLINE differs from its 2 vertices (line 8)"},
      {"huge loop count",
       head + "0\nHATCH\n70\n1\n91\n999999999\n92\n2\n72\n0\n73\n1\n93\n0\n" + end,
       "A HATCH has fewer boundary paths than it counts (line 18)"},
      {"huge edge count",
       head + "0\nHATCH\n70\n1\n91\n1\n92\n1\n93\n99999999\n72\n1\n10\n0\n20\n0\n11\n1\n21\n0\n" +
           end,
       "A HATCH boundary has fewer edges than it counts (line 24)"},
      {"self-inserting block",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLoop\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
       "0\nINSERT\n2\nLoop\n10\n1\n20\n1\n0\nENDBLK\n0\nENDSEC\n" +
           head + "0\nINSERT\n2\nLoop\n" + end,
       "The block \"Loop\" inserts itself (line 20)"},
      {"huge array",
       head + "0\nCIRCLE\n40\n1\n" + end.substr(0, 0) +
           "0\nINSERT\n2\nX\n70\n100000\n71\n100000\n" + end,
       nullptr},
      {"no end", head + "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n",
       "The file ends before its end marker EOF (line 14)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    hooks.Messages.clear();
    test::LoadOldDrawing();
    const std::string path = test::Write2DFile("hostile.dxf", r.text);
    const bool ok = Import2DDrawing(path);
    if (!r.message) {  // an array of an undefined block draws nothing but the circle
      EXPECT_TRUE(ok);
      continue;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(hooks.Messages.size(), 1u);
    EXPECT_EQ(hooks.Messages[0].Text, "Error while loading File: " + path + "\r\n" + r.message);
    EXPECT_TRUE(test::OldDrawingKept());
  }
}

TEST_F(DxfImport, ArraysThatPlaceTooMuchAreRefused) {
  const std::string lines = [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
    return s;
  }();
  const std::string blocks =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n" + lines + "0\nENDBLK\n0\nENDSEC\n";
  struct Row {
    const char* name;
    const char* insert;
    const char* message;
  } rows[] = {
      {"too many cells", "0\nINSERT\n2\nB\n70\n3000\n71\n3000\n",
       "An INSERT's array has more cells than can be placed (line 118)"},
      {"too many entities", "0\nINSERT\n2\nB\n70\n30\n71\n20\n",
       "Block references place more than 5000 entities (line 118)"},
  };
  TDxfReadOptions options;
  options.MaxInsertedEntities = 5000;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string dxf = blocks + "0\nSECTION\n2\nENTITIES\n" + r.insert + "0\nENDSEC\n0\nEOF\n";
    TCadDocument doc;
    std::string error;
    EXPECT_FALSE(
        ReadDxf2D(reinterpret_cast<const uint8_t*>(dxf.data()), dxf.size(), doc, error, options));
    EXPECT_EQ(error, r.message);
  }
  // Within the limit the array is placed whole.
  const std::string fits =
      blocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n70\n20\n71\n25\n" + "0\nENDSEC\n0\nEOF\n";
  TCadDocument doc;
  std::string error;
  ASSERT_TRUE(
      ReadDxf2D(reinterpret_cast<const uint8_t*>(fits.data()), fits.size(), doc, error, options));
  EXPECT_EQ(doc.Pages[0].Records.size(), 5000u);
}

// Every cut of every fixture before its end marker is refused with a message naming the file
// and the place; the loaded drawing stays.
class DxfTruncation : public DxfImport, public ::testing::WithParamInterface<const char*> {};

TEST_P(DxfTruncation, EveryCutIsRefused) {
  if (test::DxfFixtureFolder().empty()) VX_MISSING("python3-ezdxf is not installed");
  const std::string whole = test::ReadText(test::DxfFixtureFolder() + "/" + GetParam() + ".dxf");
  const size_t eof = whole.rfind("EOF");
  ASSERT_NE(eof, std::string::npos);
  const bool binary = std::string(GetParam()).find("binary") != std::string::npos;
  const size_t step = std::max<size_t>(1, eof / 150);
  for (size_t cut = 0; cut < eof + (binary ? 4 : 3); cut += (cut + 40 > eof ? 1 : step)) {
    SCOPED_TRACE(cut);
    hooks.Messages.clear();
    test::LoadOldDrawing();
    const std::string path = test::Write2DFile("cut.dxf", whole.substr(0, cut));
    ASSERT_FALSE(Import2DDrawing(path));
    ASSERT_EQ(hooks.Messages.size(), 1u);
    const std::string& m = hooks.Messages[0].Text;
    EXPECT_EQ(m.rfind("Error while loading File: " + path + "\r\n", 0), 0u) << m;
    if (cut > 0) {
      EXPECT_NE(m.find(binary ? " (byte " : " (line "), std::string::npos) << m;
    }
    ASSERT_TRUE(test::OldDrawingKept());
  }
  const size_t complete = eof + (binary ? 4 : 3);
  EXPECT_TRUE(Import2DDrawing(test::Write2DFile("cut.dxf", whole.substr(0, complete))))
      << "the end marker without its line end is complete";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfTruncation,
                         ::testing::Values("every_kind_r2018", "every_kind_r12",
                                           "every_kind_binary", "every_kind_r12_binary"));

TEST_F(DxfImport, DwgIsNotReadable) {
  test::LoadOldDrawing();
  const std::string path = test::Write2DFile("plan.dwg", "AC1032 binary");
  EXPECT_FALSE(Import2DDrawing(path));
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "DWG drawings cannot be read by this build of Vexlora: " +
                                        path + "\r\nSave the drawing as DXF and load that file.");
  EXPECT_TRUE(test::OldDrawingKept());
}

// The loader asks before it replaces a drawing, and replaces it only when the new one is read.
TEST_F(DxfImport, TheLoaderReplacesTheDrawingOnlyOnSuccess) {
  const std::string good = test::Write2DFile(
      "good.dxf",
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nNew\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
  const std::string bad = test::Write2DFile("bad.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n");
  test::LoadOldDrawing();
  hooks.Answers.push_back(mrYes);
  Load2DFile(bad);
  ASSERT_EQ(hooks.Messages.size(), 2u);
  EXPECT_EQ(hooks.Messages[0].Text, "Create new 2D-Drawing and delete used 2D-Data?");
  EXPECT_EQ(hooks.Messages[1].Text.rfind("Error while loading File: " + bad, 0), 0u);
  EXPECT_TRUE(test::OldDrawingKept());

  hooks.Answers.push_back(mrYes);
  Load2DFile(good);
  ASSERT_TRUE(g.Scene.Drawing2D);
  EXPECT_EQ(g.Scene.Drawing2D->Layers.size(), 1u);
  EXPECT_EQ(g.Scene.Drawing2D->Layers[0].Name, "Default");
  EXPECT_EQ(g.Scene.Drawing2D->GetPolylineCount2D(), 1);
}

}  // namespace
}  // namespace vx

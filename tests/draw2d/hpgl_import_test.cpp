// HPGL plot files through the 2D import: layers by pen thickness or colour, pages, scaling, and
// the drawing against the DXF that hp2xx makes of the same file.
#include "draw2d/cad_import.h"
#include "draw2d/hpgl_reader.h"
#include "draw2d_support.h"
#include "model/curves2d.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace vx {
namespace {

class HpglImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
    saved_ = Services();
    InitDrawing2DImportServices();
    g.Settings.Units = 1;
  }
  void TearDown() override {
    Services() = saved_;
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  const TGeometry2D& Load(const std::string& hpgl, const char* name = "plot.plt") {
    const std::string path = test::Write2DFile(name, hpgl);
    EXPECT_TRUE(Import2DDrawing(path)) << (hooks.Messages.empty() ? "" : hooks.Messages[0].Text);
    static const TGeometry2D empty;
    return g.Scene.Drawing2D ? *g.Scene.Drawing2D : empty;
  }
  TSceneServices saved_;
  TScriptedHooks hooks;
};

std::string ThicknessLayer(double value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "Thickness %.51f", value);
  return buf;
}

TEST_F(HpglImport, OnePenColourGivesThicknessLayersColouredByPosition) {
  // Twelve widths, written in reverse order; then a label and a circle after the widest line.
  std::string plot = "IN;SP1;";
  for (int i = 12; i >= 1; --i)
    plot += "PW" + std::to_string(i * 0.1).substr(0, 3) + ";PU0," + std::to_string(i * 100) +
            ";PD1000," + std::to_string(i * 100) + ";PU;";
  plot += "PA0,0;LBNote\x03;";
  const TGeometry2D& d = Load(plot);
  ASSERT_EQ(d.GetLayerCount2D(), 13) << "twelve widths and the label's 0";
  // Sorted by name: 0, then the widths 0.1 .. 1.2 mm in plotter units (4, 8, ... 48).
  EXPECT_EQ(d.Layers[0].Name, ThicknessLayer(0));
  std::vector<std::string> names;
  for (const TLayer2D& l : d.Layers) names.push_back(l.Name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The label sits on the layer of thickness 0, not on the width of the line before it.
  ASSERT_EQ(d.GetTextCount2D(), 1);
  EXPECT_EQ(d.Texts[0].Layer, 0);
  const TSceneMaterial* colours = g.Scene.Colors2D.data();
  auto colour_of = [&](int polyline) {
    const TSceneMaterial& c = colours[d.Polylines[polyline].Color];
    return std::vector<int>{static_cast<int>(std::lround(c.Red * 255)),
                            static_cast<int>(std::lround(c.Green * 255)),
                            static_cast<int>(std::lround(c.Blue * 255))};
  };
  for (int p = 0; p < d.GetPolylineCount2D(); ++p) {
    const int layer = d.Polylines[p].Layer;
    SCOPED_TRACE(d.Layers[layer].Name);
    const uint8_t* want = HpglLayerColors[layer % 11];
    EXPECT_EQ(colour_of(p), (std::vector<int>{want[0], want[1], want[2]}));
  }
  // The twelfth layer (index 11) is cyan again.
  bool saw_twelfth = false;
  for (int p = 0; p < d.GetPolylineCount2D(); ++p)
    if (d.Polylines[p].Layer == 11) {
      saw_twelfth = true;
      EXPECT_EQ(colour_of(p), (std::vector<int>{0, 255, 255}));
    }
  EXPECT_TRUE(saw_twelfth);
}

TEST_F(HpglImport, SeveralPenColoursGiveColourLayers) {
  const TGeometry2D& d = Load("IN;SP2;PU0,0;PD100,0;SP5;PD100,100;SP0;PD0,100;SP2;CI50;");
  std::vector<std::string> names;
  for (const TLayer2D& l : d.Layers) names.push_back(l.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Color 0_0_255", "Color 255_0_0"}));
  ASSERT_EQ(d.GetPolylineCount2D(), 2);
  EXPECT_EQ(d.Polylines[0].Layer, 1) << "pen 2 is red";
  EXPECT_EQ(d.Polylines[1].Layer, 0) << "pen 5 is blue";
  const TSceneMaterial& red = g.Scene.Colors2D.at(static_cast<size_t>(d.Polylines[0].Color));
  EXPECT_EQ(red.Red, 1.0f);
  EXPECT_EQ(red.Blue, 0.0f);
  ASSERT_EQ(d.GetArcCount2D(), 1);
  EXPECT_EQ(d.Arcs[0].Layer, 1);
}

TEST_F(HpglImport, PagesAreChosenInTheDialog) {
  const std::string two = "IN;SP1;PU0,0;PD400,0;PG;SP1;PU0,0;PD0,800;PD800,800;PG;";
  hooks.PageAnswers.push_back(1);
  const TGeometry2D& d = Load(two);
  ASSERT_EQ(hooks.PageChoices.size(), 1u);
  EXPECT_EQ(hooks.PageChoices[0], (std::vector<std::string>{"Page 1", "Page 2"}));
  ASSERT_EQ(d.GetPolylineCount2D(), 1);
  EXPECT_EQ(d.PolylinePoints[0].size(), 3u) << "the second page";
  // 800 plotter units of 0.025 mm.
  EXPECT_FLOAT_EQ(d.PolylinePoints[0][2].X, 20.0f);

  hooks.PageChoices.clear();
  g.Settings.Units = 2;
  const TGeometry2D& one = Load("IN;SP1;PU0,0;PD1016,0;PG;", "one.hpgl");
  EXPECT_TRUE(hooks.PageChoices.empty()) << "one page: no dialog";
  ASSERT_EQ(one.GetPolylineCount2D(), 1);
  EXPECT_FLOAT_EQ(one.PolylinePoints[0][1].X, 1.0f) << "1016 plotter units are an inch";
}

TEST_F(HpglImport, CommandsAndTheirParameters) {
  struct Row {
    const char* name;
    std::string plot;
    std::vector<int> counts;  // polylines, splines, arcs, solids, areas, points, texts
  } rows[] = {
      {"unknown commands are skipped", "IN;XX1,2;SP1;ZZ;PU0,0;PD10,0;QQ;", {1, 0, 0, 0, 0, 0, 0}},
      {"relative moves", "IN;SP1;PR;PU10,10;PD10,0,0,10;", {1, 0, 0, 0, 0, 0, 0}},
      {"encoded polyline", "IN;SP1;PU0,0;PEO\xDE\xBF\xBFO\xDE;", {1, 0, 0, 0, 0, 0, 0}},
      {"arcs and circles",
       "IN;SP1;PU100,0;PD;AA0,0,90;AR-100,0,-45;PU;CI20;",
       {0, 0, 3, 0, 0, 0, 0}},
      {"rectangles", "IN;SP1;PU0,0;EA100,50;RA30,30;", {1, 0, 0, 1, 0, 0, 0}},
      {"label with its terminator", "IN;SP1;DT*;SI0.2,0.3;DI0,1;LBup*;", {0, 0, 0, 0, 0, 0, 1}},
      {"a pen up draws nothing", "IN;SP1;PU0,0,10,10;", {0, 0, 0, 0, 0, 0, 0}},
      {"no pen draws nothing", "IN;SP0;PD0,0,10,10;SP1;PD20,20;", {1, 0, 0, 0, 0, 0, 0}},
      {"garbled numbers stop the command",
       "IN;SP1;PD0,0,1e999,5,6;PD10,10;",
       {1, 0, 0, 0, 0, 0, 0}},
      {"PCL around the plot",
       "\x1b%-1BIN;SP1;PD0,0,5,5;\x1b%0A\x1b"
       "E",
       {1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TCadDocument doc;
    std::string error;
    const bool ok =
        ReadHpgl(reinterpret_cast<const uint8_t*>(r.plot.data()), r.plot.size(), doc, error);
    int total = 0;
    for (int c : r.counts) total += c;
    ASSERT_EQ(ok, total > 0) << error;
    if (!ok) {
      EXPECT_EQ(error, "The file holds no HPGL drawing commands");
      continue;
    }
    const auto d = BuildDrawing2D(doc, true, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(test::KindCounts(*d), r.counts);
  }
  // The encoded polyline: from (0, 0) by (1000, 0), then by (0, 1000).
  TCadDocument doc;
  std::string error;
  const std::string pe = "IN;SP1;PU0,0;PEO\xDE\xBF\xBFO\xDE;";
  ASSERT_TRUE(ReadHpgl(reinterpret_cast<const uint8_t*>(pe.data()), pe.size(), doc, error));
  const auto& pts = doc.Pages[0].Records[0].Points;
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1].X, 1000);
  EXPECT_EQ(pts[2].Y, 1000);
}

TEST_F(HpglImport, AFileWithoutDrawingKeepsTheLoadedOne) {
  test::LoadOldDrawing();
  const std::string path = test::Write2DFile("empty.plt", "IN;SP1;PU100,100;");
  EXPECT_FALSE(Import2DDrawing(path));
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text,
            "Error while loading File: " + path + "\r\nThe file holds no HPGL drawing commands");
  EXPECT_TRUE(test::OldDrawingKept());
}

// Every cut of a plot either loads what stands before the cut or, when nothing drawable is
// left, says so and keeps the loaded drawing.
TEST_F(HpglImport, EveryCutLoadsWhatIsThereOrKeepsTheLoadedDrawing) {
  const std::string plot =
      "\x1b%-1BIN;SP1;PW0.5;PU0,0;PD1000,0,1000,800;PU;CI300;PA2000,0;PD;AA2000,500,90;PU;"
      "EA3000,900;RA3500,1200;LT2,3;PR;PD100,100;PEO\xDE\xBF\xBF;DT*;LBlabel*;PG;SP2;PD0,0,50,50;"
      "PG;";
  for (size_t cut = 0; cut <= plot.size(); ++cut) {
    SCOPED_TRACE(cut);
    hooks.Messages.clear();
    test::LoadOldDrawing();
    hooks.PageAnswers.push_back(1);
    const std::string path = test::Write2DFile("cut.plt", plot.substr(0, cut));
    if (Import2DDrawing(path)) {
      ASSERT_TRUE(g.Scene.Drawing2D);
      EXPECT_NE(test::KindCounts(*g.Scene.Drawing2D), std::vector<int>(7, 0));
      EXPECT_TRUE(hooks.Messages.empty());
    } else {
      ASSERT_EQ(hooks.Messages.size(), 1u);
      EXPECT_EQ(hooks.Messages[0].Text.rfind("Error while loading File: " + path + "\r\n", 0), 0u);
      EXPECT_TRUE(test::OldDrawingKept());
    }
  }
}

// ---- Against hp2xx ---------------------------------------------------------------------------

struct TSeg {
  double X0, Y0, X1, Y1;
};

double PointSegment(double px, double py, const TSeg& s) {
  const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - s.X0) * dx + (py - s.Y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (s.X0 + t * dx), py - (s.Y0 + t * dy));
}

// Scales the segments into the unit box of their own bounds.
void ToUnitBox(std::vector<TSeg>& segs) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TSeg& s : segs) {
    x0 = std::min({x0, s.X0, s.X1}), x1 = std::max({x1, s.X0, s.X1});
    y0 = std::min({y0, s.Y0, s.Y1}), y1 = std::max({y1, s.Y0, s.Y1});
  }
  const double k = 1 / std::max(x1 - x0, y1 - y0);
  for (TSeg& s : segs) s = {(s.X0 - x0) * k, (s.Y0 - y0) * k, (s.X1 - x0) * k, (s.Y1 - y0) * k};
}

std::vector<TSeg> DrawingSegments(const TGeometry2D& d) {
  std::vector<TSeg> out;
  auto add = [&](const std::vector<TVector3>& pts) {
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      out.push_back({pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y});
  };
  for (const auto& pts : d.PolylinePoints) add(pts);
  for (const TArc2D& a : d.Arcs) {
    std::vector<TVector3> pts;
    ArcToPoints(a.P1, a.P2, a.P3, a.P4, 256, pts);
    add(pts);
  }
  return out;
}

double WorstDistance(const std::vector<TSeg>& from, const std::vector<TSeg>& to) {
  double worst = 0;
  for (const TSeg& s : from) {
    for (int end = 0; end < 2; ++end) {
      const double px = end ? s.X1 : s.X0, py = end ? s.Y1 : s.Y0;
      double best = 1e300;
      for (const TSeg& t : to) best = std::min(best, PointSegment(px, py, t));
      worst = std::max(worst, best);
    }
  }
  return worst;
}

class HpglAgainstHp2xx : public HpglImport, public ::testing::WithParamInterface<const char*> {};

TEST_P(HpglAgainstHp2xx, SegmentsMatchInTheirBox) {
  if (!test::HaveHp2xx()) VX_MISSING("hp2xx is not installed");
  if (!test::HaveEzdxf()) VX_MISSING("python3-ezdxf is not installed");
  const std::string plot = GetParam();
  const std::string path = test::Write2DFile("compare.plt", plot);
  const TGeometry2D& d = Load(plot, "compare.plt");
  std::vector<TSeg> ours = DrawingSegments(d);
  ASSERT_FALSE(ours.empty());

  const std::string dxf = test::ProcessTempPath("compare_hp2xx.dxf").string();
  const std::string txt = test::ProcessTempPath("compare_hp2xx.txt").string();
  ASSERT_EQ(test::Run("hp2xx -q -m dxf -f " + dxf + " " + path + " >/dev/null 2>&1"), 0);
  const std::string script =
      "import ezdxf, sys\n"
      "out = open(sys.argv[2], 'w')\n"
      "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('LINE'):\n"
      "    out.write('%r %r %r %r\\n' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, "
      "e.dxf.end.y))\n";
  ASSERT_EQ(test::Run("/usr/bin/python3 -c \"" + script + "\" " + dxf + " " + txt), 0);
  std::vector<TSeg> theirs;
  std::istringstream in(test::ReadText(txt));
  TSeg s;
  while (in >> s.X0 >> s.Y0 >> s.X1 >> s.Y1) theirs.push_back(s);
  std::remove(dxf.c_str());
  std::remove(txt.c_str());
  ASSERT_FALSE(theirs.empty());
  ToUnitBox(ours);
  ToUnitBox(theirs);
  EXPECT_LT(WorstDistance(theirs, ours), 0.005) << "hp2xx's points lie on our drawing";
  EXPECT_LT(WorstDistance(ours, theirs), 0.005) << "our points lie on hp2xx's drawing";
}

INSTANTIATE_TEST_SUITE_P(
    Plots, HpglAgainstHp2xx,
    ::testing::Values("IN;SP1;PU0,0;PD4000,0,4000,3000,0,3000,0,0;PU1000,1000;PD3000,2000;",
                      "IN;SP1;PA;PU500,500;PR;PD1000,0,0,1000,-1000,0;PU2000,0;PD0,-500;",
                      "IN;SP1;PU2000,2000;CI1000;PU3000,2000;PD;AA2000,2000,90;PU;"
                      "PA0,0;EA4000,4000;",
                      "IN;SP1;PU0,0;PEO\xDE\xBF\xBFO\xDE;PU100,100;PD200,900;",
                      "IN;SP2;PU0,0;PD1000,0;SP3;PD1000,1000;PU;PA500,500;PD;AR0,-300,-180;"));

}  // namespace
}  // namespace vx

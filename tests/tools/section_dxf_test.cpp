// The DXF export of the section contours: the number format, the layer names, a byte-exact file
// for one closed and one open contour, its audit by an independent DXF reader, and the points of
// a shell shown under its own transformation.
#include "tools/section_dxf.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "support/mesh_fixtures.h"
#include "support/require.h"
#include "support/temp_dir.h"
#include "tools/section_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vx {
namespace {

using test::TTriangle;

TEST(DxfNumber, SixSignificantDigitsInFixedOrExponentForm) {
  const struct {
    double Value;
    const char* Text;
  } rows[] = {
      {0, "0"},
      {1, "1"},
      {-2.25, "-2.25"},
      {0.5, "0.5"},
      {123.4567891, "123.457"},
      {999999.4, "999999"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1234567, "1.23457E06"},
      {-1e20, "-1E20"},
      {1e-100, "1E-100"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    EXPECT_EQ(FormatDxfNumber(row.Value), row.Text);
  }
}

TEST(DxfLayer, NumberedPlainAndCutTo31Characters) {
  const struct {
    int Files, File, Shell;
    const char* Name;
    const char* Layer;
  } rows[] = {
      {1, 1, 3, "Bolt M8", "3_Bolt_M8"},
      {2, 2, 1, "Bolt", "2_1_Bolt"},
      {1, 1, 1,
       "Gr\xC3\xB6\xC3\x9F"
       "e \xC3\xA4\xC3\xBC",
       "1_Grose_au"},
      {1, 1, 1, "\xE2\x82\xAC/x", "1___x"},
      {1, 1, 1, "bad \xFF byte", "1_bad___byte"},
      {1, 1, 12, "abcdefghijklmnopqrstuvwxyz0123456789", "12_abcdefghijklmnopqrstuvwxyz01"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Layer);
    EXPECT_EQ(DxfLayerName(row.Files, row.File, row.Shell, row.Name), row.Layer);
  }
}

class SectionDxf : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    ResetProgramState();
    std::remove(Path().c_str());
  }

  // A closed unit box and an open wall beside it, both cut at z = 0.5.
  void BuildBoxAndWall() {
    test::BuildTestMesh(test::Box({0, 0, 0}, {1, 1, 1}), "box");
    test::BuildTestMesh({TTriangle{{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}}},
                         TTriangle{{{2, 0, 0}, {3, 0, 1}, {2, 0, 1}}}},
                        "wall");
    TSectionCut cut;
    cut.Plane[3] = -0.5f;
    std::copy(cut.Plane, cut.Plane + 4, g.Display.SectionPlane);
    BuildSectionContours(0, 0, cut);
  }
  std::string Write(bool to_xy, const TMatrix4& m) {
    const std::string path = Path();
    EXPECT_TRUE(WriteSectionDXF(path, to_xy, m));
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Path() { return test::ProcessTempPath("vx_section.dxf").string(); }
};

// Group code and value pairs "code|value" separated by ';', as the file's CR LF lines.
std::string DxfLines(std::initializer_list<const char*> items) {
  std::string out;
  for (const char* item : items) {
    std::string rest = item;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find(';'), rest.size());
      const std::string pair = rest.substr(0, end);
      const size_t bar = pair.find('|');
      out += pair.substr(0, bar) + "\r\n" + pair.substr(bar + 1) + "\r\n";
      rest.erase(0, end == rest.size() ? end : end + 1);
    }
  }
  return out;
}

TEST_F(SectionDxf, GoldenFileOfAClosedAndAnOpenContour) {
  BuildBoxAndWall();
  const std::string expected = DxfLines({
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;9|$INSBASE;10|0;20|0;30|0;9|$EXTMIN;10|0;20|0;30|0;9|"
      "$EXTMAX;10|3;20|1;30|1",
      "0|ENDSEC",
      "0|SECTION;2|TABLES",
      "0|TABLE;2|LTYPE;70|1",
      "0|LTYPE;2|CONTINUOUS;70|64;3|Solid line;72|65;73|0;40|0.00",
      "0|ENDTAB",
      "0|TABLE;2|LAYER;70|2",
      "0|LAYER;2|1_1_Shell_1;70|64;62|1;6|CONTINUOUS",
      "0|LAYER;2|2_1_Shell_1;70|64;62|2;6|CONTINUOUS",
      "0|ENDTAB",
      "0|TABLE;2|STYLE;70|0",
      "0|ENDTAB",
      "0|ENDSEC",
      "0|SECTION;2|BLOCKS",
      "0|ENDSEC",
      "0|SECTION;2|ENTITIES",
      "0|POLYLINE;8|1_1_Shell_1;66|1;10|0.00;20|0.00;30|0.00;40|0.00;41|0.00;70|1",
      "0|VERTEX;8|1_1_Shell_1;10|0;20|0;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|0.5;20|0;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|1;20|0;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|1;20|0.5;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|1;20|1;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|0.5;20|1;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|0;20|1;30|0.5",
      "0|VERTEX;8|1_1_Shell_1;10|0;20|0.5;30|0.5",
      "0|SEQEND;8|1_1_Shell_1",
      "0|POLYLINE;8|2_1_Shell_1;66|1;10|0.00;20|0.00;30|0.00;40|0.00;41|0.00",
      "0|VERTEX;8|2_1_Shell_1;10|2;20|0;30|0.5",
      "0|VERTEX;8|2_1_Shell_1;10|2.5;20|0;30|0.5",
      "0|VERTEX;8|2_1_Shell_1;10|3;20|0;30|0.5",
      "0|SEQEND;8|2_1_Shell_1",
      "0|ENDSEC",
      "0|EOF",
  });
  EXPECT_EQ(Write(false, TMatrix4()), expected);
}

// The plane's own coordinates: the X-Z plane at y = 0.25 becomes the X-Y plane, z 0.
TEST_F(SectionDxf, TheExportMatrixPutsThePlaneIntoTheXYPlane) {
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    const TMatrix4 m = SectionExportMatrix(axis, -0.25f);
    TVector3 p{0.25f, 0.25f, 0.25f}, q;
    VectorTransform(p, m, q);
    EXPECT_FLOAT_EQ(q.Z, 0);
  }
}

// A shell shown under its explode transformation is exported where it is drawn.
TEST_F(SectionDxf, AnExplodedShellIsWrittenWhereItIsShown) {
  BuildBoxAndWall();
  TShell& box = ShellAt(1, 1);
  box.HasTransform = 1;
  box.Transform = TMatrix4();
  box.Transform[12] = 10;  // moved by 10 along x
  g.UiState.Explode.Visible = true;
  const std::string text = Write(false, TMatrix4());
  EXPECT_NE(text.find("10\r\n11\r\n20\r\n0.5\r\n30\r\n0.5\r\n"), std::string::npos)
      << "the corner (1, 0.5) of the box at x + 10";
  EXPECT_EQ(text.find("10\r\n1\r\n20\r\n0.5\r\n30\r\n0.5\r\n"), std::string::npos);
  g.UiState.Explode.Visible = false;
  EXPECT_NE(Write(false, TMatrix4()).find("10\r\n1\r\n20\r\n0.5\r\n"), std::string::npos)
      << "without the explosion shown the box is written where it is";
}

// An independent DXF reader opens the file and its audit finds nothing to mend; the polylines
// hold the contours' points.
TEST_F(SectionDxf, AnIndependentReaderAuditsTheFileWithoutErrors) {
  const char* python = "/usr/bin/python3";
  if (std::system((std::string(python) + " -c 'import ezdxf' 2>/dev/null").c_str()) != 0)
    VX_MISSING("python3-ezdxf is not installed");
  BuildBoxAndWall();
  Write(true, SectionExportMatrix(0, -0.5f));
  const std::string report = test::ProcessTempPath("vx_section_audit.txt").string();
  const std::string script =
      "import ezdxf, sys\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "audit = doc.audit()\n"
      "lines = doc.modelspace().query('POLYLINE')\n"
      "out = open(sys.argv[2], 'w')\n"
      "out.write('errors %d fixes %d\\n' % (len(audit.errors), len(audit.fixes)))\n"
      "for p in lines:\n"
      "    out.write('%s %d %d' % (p.dxf.layer, p.is_closed, len(p)))\n"
      "    for v in p.points(): out.write(' %g,%g,%g' % (v[0], v[1], v[2]))\n"
      "    out.write('\\n')\n";
  const std::string command =
      std::string(python) + " -c \"" + script + "\" " + Path() + " " + report;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(report);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(report.c_str());
  EXPECT_EQ(s.str(),
            "errors 0 fixes 0\n"
            "1_1_Shell_1 1 8 0,0,0 0.5,0,0 1,0,0 1,0.5,0 1,1,0 0.5,1,0 0,1,0 0,0.5,0\n"
            "2_1_Shell_1 0 3 2,0,0 2.5,0,0 3,0,0\n");
}

}  // namespace
}  // namespace vx

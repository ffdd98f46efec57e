// 2D drawings loaded through File > Load of the real window: a DXF that ezdxf wrote, an HPGL
// plot of two pages (the page choice), and a drawing chosen with the 3D DXF filter.
#include "app/dialogs/choose_page_box.h"
#include "gui_fixture.h"
#include "import/loader.h"
#include "model/globals.h"
#include "support/dialog_script.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vx {
namespace {

class Drawing2DWindow : public test::GuiWindowTest {};

std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = test::ProcessTempPath(name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<int> Counts(const TGeometry2D& d) {
  return {d.GetPolylineCount2D(), d.GetSplineCount2D(), d.GetArcCount2D(), d.GetSolidCount2D(),
          d.GetAreaCount2D(),     d.GetPointCount2D(),  d.GetTextCount2D()};
}

TEST_F(Drawing2DWindow, ADxfLoadsWithTheKindsEzdxfReads) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    VX_MISSING("python3-ezdxf is not installed");
  const std::filesystem::path dir = test::ProcessTempPath("vx_gui_dxf2d");
  std::filesystem::create_directories(dir);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(VX_SOURCE_ROOT) +
                         "/tests/draw2d/dxf_fixtures.py " + dir.string())
                            .c_str()),
            0);
  std::ifstream in(dir / "every_kind_r2018.txt");
  std::vector<int> want;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("counts ", 0) != 0) continue;
    std::istringstream l(line.substr(7));
    for (int n; l >> n;) want.push_back(n);
  }
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{(dir / "every_kind_r2018.dxf").string()}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Drawing2D) << hooks_.LastMessage();
  EXPECT_TRUE(g.Scene.Data2DLoaded);
  EXPECT_EQ(Counts(*g.Scene.Drawing2D), want);
  EXPECT_EQ(g.Scene.FileCount, 1) << "the 3D model stays";
  std::filesystem::remove_all(dir);
}

TEST_F(Drawing2DWindow, TwoPagesOpenThePageChoiceAndEnterLoadsTheChosenOne) {
  const std::string path =
      WriteText("vx_gui_pages.plt", "IN;SP1;PU0,0;PD400,0;PG;SP2;PU0,0;PD0,800,800,800;PG;");
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{path}};
  bool shown = false;
  test::TDialogScript script({{QStringLiteral("Imp_ChosePageBox"), [&](QDialog& d) {
                                 shown = true;
                                 test::ShowForScript(d);
                                 EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose page"));
                                 auto* pages = d.findChild<QComboBox*>("I_CP_CBPages");
                                 EXPECT_NE(pages, nullptr);
                                 if (!pages) return int(QDialog::Rejected);
                                 EXPECT_EQ(pages->count(), 2);
                                 EXPECT_EQ(pages->currentIndex(), 0);
                                 if (const char* shots = std::getenv("VX_SHOT_DIR"))
                                   d.grab().save(QString::fromLocal8Bit(shots) +
                                                 "/Imp_ChosePageBox.png");
                                 pages->setCurrentIndex(1);
                                 pages->setFocus();
                                 QTest::keyClick(pages, Qt::Key_Return);
                                 return d.result();
                               }}});
  w.Action("MM_File_Load")->trigger();
  EXPECT_TRUE(shown);
  ASSERT_TRUE(g.Scene.Drawing2D) << hooks_.LastMessage();
  const TGeometry2D& d = *g.Scene.Drawing2D;
  ASSERT_EQ(d.GetPolylineCount2D(), 1);
  EXPECT_EQ(d.PolylinePoints[0].size(), 3u) << "the second page's polyline";
  std::filesystem::remove(path);
}

TEST_F(Drawing2DWindow, ADrawingChosenAsThreeDAsksToLoadItAsTwoD) {
  const std::string path = WriteText(
      "vx_gui_lines.dxf",
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{path}};
  hooks_.OpenFilterIndex = kFilterDxf3D;
  hooks_.Answers.push_back(mrYes);
  w.Action("MM_File_Load")->trigger();
  ASSERT_FALSE(hooks_.Messages.empty());
  EXPECT_EQ(hooks_.Messages[0].Text,
            "No Facets found in File: " + path + "\r\nLoad DXF-File as 2D-File?");
  ASSERT_TRUE(g.Scene.Drawing2D) << hooks_.LastMessage();
  EXPECT_EQ(g.Scene.Drawing2D->GetPolylineCount2D(), 1);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vx

// File > Save As in the export formats through the real window: the full list of formats, the
// options box each format asks with (shown, laid out and answered), and the files written, read
// back by the window's own File > Load where the program reads the format.
#include "app/caption_panel.h"
#include "gui/gui_fixture.h"
#include "gui/layout_check.h"
#include "support/dialog_script.h"
#include "support/temp_dir.h"

#include <QCheckBox>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vx {
namespace {

using test::TDialogScript;

class WindowExports : public test::GuiWindowTest {
 protected:
  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct TBoxSeen {
  std::vector<std::string> Shown;
  std::vector<bool> Checked;
  std::vector<std::string> Problems;
  std::string Caption;
};

// The options box as shown: its visible check boxes and their ticks, its layout problems; the
// boxes named in `untick` are unticked before OK.
TDialogScript OptionsScript(TBoxSeen& seen, const QString& shot,
                            std::vector<std::string> untick = {}) {
  return TDialogScript({{QStringLiteral("OptionsBox"), [&seen, shot, untick](QDialog& box) {
                           test::ShowForScript(box);
                           seen.Problems = test::LayoutProblems(&box);
                           test::Shoot(&box, shot);
                           if (auto* bar =
                                   box.findChild<TCaptionPanel*>(QStringLiteral("CaptionPanel")))
                             seen.Caption = bar->Caption().toStdString();
                           for (auto* c : box.findChildren<QCheckBox*>()) {
                             if (!c->isVisible()) continue;
                             seen.Shown.push_back(c->text().toStdString());
                             seen.Checked.push_back(c->isChecked());
                             for (const std::string& u : untick)
                               if (c->text().toStdString() == u) c->setChecked(false);
                           }
                           box.accept();
                           return static_cast<int>(QDialog::Accepted);
                         }}});
}

TEST_F(WindowExports, SaveAsWritesVrml3dsAndPovRayFiles) {
  TglRender w;
  OpenWindow(w);
  const int facets = g.Scene.Files[1].FacetTotal;
  ASSERT_GT(facets, 0);
  const std::string dir = test::ProcessTempPath("vx_gui_exports").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  // VRML 2.0, entry 5 of this build's list: the box asks only for the smooth information,
  // unticked while the view is not smooth shaded.
  {
    TBoxSeen seen;
    TDialogScript script = OptionsScript(seen, QStringLiteral("options_box_vrml"));
    hooks_.SaveAnswers = {{dir + "/model", 5}};
    g.Scene.CurrentFileIndex = 1;
    w.Action("MM_File_SaveAs")->trigger();
    ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
    std::vector<std::string> filters;
    for (const TFileFilter& f : hooks_.SaveRequests[0].Filters)
      filters.push_back(f.Description + "|" + f.Patterns);
    EXPECT_EQ(filters, (std::vector<std::string>{"Viewer program|*", "Vexlora Format *.vxl|*.vxl",
                                                 "Colored STL binary-Format *.stl|*.stl",
                                                 "STL binary-Format *.stl (without colors)|*.stl",
                                                 "VRML 2.0 *.wrl|*.wrl", "3D-Studio *.3ds|*.3ds",
                                                 "POV-Ray (inc), Moray (udo)|*.inc"}));
    EXPECT_EQ(seen.Caption, "Save options");
    EXPECT_EQ(seen.Shown, (std::vector<std::string>{"Include smooth Information"}));
    EXPECT_EQ(seen.Checked, (std::vector<bool>{false}));
    EXPECT_TRUE(seen.Problems.empty()) << seen.Problems.front();
    ASSERT_TRUE(std::filesystem::exists(dir + "/model.wrl")) << hooks_.LastMessage();
    EXPECT_EQ(Text(dir + "/model.wrl").rfind("#VRML V2.0 utf8\r\n", 0), 0u);
  }
  // 3DS, entry 6: no box.
  {
    int boxes = 0;
    TDialogScript script({{QStringLiteral("OptionsBox"), [&](QDialog&) {
                             ++boxes;
                             return static_cast<int>(QDialog::Rejected);
                           }}});
    hooks_.SaveAnswers = {{dir + "/model", 6}};
    w.Action("MM_File_SaveAs")->trigger();
    EXPECT_EQ(boxes, 0);
    ASSERT_TRUE(std::filesystem::exists(dir + "/model.3ds")) << hooks_.LastMessage();
  }
  // POV-Ray, entry 7, typed with the UDO file's extension: the include file gets ".inc" and
  // the UDO file of the same stem is written beside it. The colours are left out.
  {
    TBoxSeen seen;
    TDialogScript script =
        OptionsScript(seen, QStringLiteral("options_box_povray"), {"Include Color Information"});
    hooks_.SaveAnswers = {{dir + "/scene.udo", 7}};
    w.Action("MM_File_SaveAs")->trigger();
    EXPECT_EQ(seen.Shown,
              (std::vector<std::string>{"Include smooth Information", "Include Color Information",
                                        "Create UDO-File"}));
    EXPECT_EQ(seen.Checked, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(seen.Problems.empty()) << seen.Problems.front();
    const std::string inc = Text(dir + "/scene.inc");
    EXPECT_EQ(inc.rfind("#declare vxl_scene = union\r\n{\r\n", 0), 0u) << inc.substr(0, 200);
    EXPECT_EQ(inc.find("material {"), std::string::npos);
    const std::string udo = Text(dir + "/scene.udo");
    EXPECT_EQ(udo.rfind("IncludeFile '" + dir + "/scene.inc'\r\nName 'vxl_scene'\r\n", 0), 0u);
    EXPECT_NE(udo.find("[vxl_scene:Edges]\r\n12\r\n"), std::string::npos) << udo;
  }
  EXPECT_TRUE(hooks_.Messages.empty()) << hooks_.LastMessage();

  // The VRML and 3DS files load back in the window with the model's facets.
  for (const char* name : {"model.wrl", "model.3ds"}) {
    SCOPED_TRACE(name);
    const int before = g.Scene.FileCount;
    hooks_.OpenAnswers = {{dir + "/" + name}};
    w.Action("MM_File_Load")->trigger();
    ASSERT_EQ(g.Scene.FileCount, before + 1) << hooks_.LastMessage();
    EXPECT_EQ(g.Scene.Files[before + 1].FacetTotal, facets);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx

// A STEP file that crashes OpenCASCADE, loaded through File > Load of the real window: the CAD
// import program dies in its place, the window says why, and the model it showed stays.
#include "gui_fixture.h"

#include "app/dialogs/faceter_options_box.h"
#include "model/globals.h"
#include "support/dialog_script.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>

#include <filesystem>

namespace vx {
namespace {

using test::DifferentPixels;

class CadImportWindow : public test::GuiWindowTest {};

TEST_F(CadImportWindow, AFileThatCrashesTheImportFailsTheLoadAndKeepsTheModel) {
  TglRender w;
  OpenWindow(w);
  ASSERT_EQ(g.Scene.FileCount, 1);
  const QImage before = Frame(w);
  const std::filesystem::path path = test::ProcessTempPath("vx_gui_damaged.stp");
  std::filesystem::copy_file(
      std::filesystem::path(VX_SOURCE_ROOT) / "tests/data/fuzz/step/record_that_makes_no_entity",
      path, std::filesystem::copy_options::overwrite_existing);
  hooks_.OpenAnswers = {{path.string()}};
  test::TDialogScript script({{QStringLiteral("Imp_HWLibOptionsBox"), [&](QDialog& d) {
                                 test::ShowForScript(d);
                                 static_cast<TImp_HWLibOptionsBox&>(d).ButtonRead()->click();
                                 return d.result();
                               }}});
  w.Action("MM_File_Load")->trigger();
  EXPECT_EQ(g.Scene.FileCount, 1);
  EXPECT_EQ(
      hooks_.LastMessage().rfind(
          "Import Error!\r\nThe CAD import stopped unexpectedly while reading this file (", 0),
      0u)
      << hooks_.LastMessage();
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the model is drawn as before";
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vx

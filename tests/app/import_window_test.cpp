#include "app/dialogs/import_window.h"
#include "app/qt_hooks.h"
#include "qt_test_app.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ImportWindow, ShowsTheFileWhileTheWorkRunsAndClosesAfterIt) {
  EnsureQtApp();
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  owner.activateWindow();
  TQtUiHooks hooks;
  TImportWindowView view;
  view.TypeLabel = "Import STL - File";
  view.FileName = "part.stl";
  int runs = 0;
  hooks.RunImportWindow(view, [&] {
    ++runs;
    TImp_FormWindow* form = RunningImportWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());  // painted before the work starts
    EXPECT_EQ(form->objectName(), "Imp_Form");
    EXPECT_EQ(form->TypeLabel()->text(), "Import STL - File");
    EXPECT_EQ(form->La_FileName()->text(), "part.stl");
    EXPECT_FALSE(form->Label1()->isVisible());
    hooks.SetImportLabel("Triangles: 12");
    EXPECT_EQ(form->Label1()->text(), "Triangles: 12");
    EXPECT_TRUE(form->Label1()->isVisible());
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(RunningImportWindow(), nullptr);
  hooks.SetImportLabel("nothing runs");  // harmless without a window
}

}  // namespace
}  // namespace vx

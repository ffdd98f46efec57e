// The faceter options dialog and the CAD import window.
#include "app/dialogs/cad_import_box.h"
#include "app/dialogs/faceter_options_box.h"
#include "app/qt_hooks.h"
#include "model/hooks.h"
#include "qt_test_app.h"

#include "support/dialog_script.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

TFaceterOptionsView Offered() {
  TFaceterOptionsView v;
  v.Caption = "Faceter Options for: car";
  v.ChordEdit = "0.025";
  v.AngleEdit = "15.00";
  v.EdgeEdit = "0.000";
  v.AspectEdit = "0.000";
  v.CreateBrepsCB = true;
  return v;
}

void PressEnter(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

std::string Name(const QWidget* w) {
  return w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                   : w->objectName().toStdString();
}

// Every two visible controls of `parent` that are not containers lie apart and inside it.
void ExpectLaidOut(QWidget* parent) {
  std::vector<QWidget*> controls;
  for (QWidget* w : parent->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->findChildren<QWidget*>().size() > 0) continue;
    if (qobject_cast<QLabel*>(w) && qobject_cast<QLabel*>(w)->text().isEmpty()) continue;
    controls.push_back(w);
  }
  for (QWidget* a : controls) {
    const QRect ra(a->mapTo(parent, QPoint(0, 0)), a->size());
    EXPECT_TRUE(parent->rect().contains(ra)) << Name(a);
    for (QWidget* b : controls) {
      if (a >= b) continue;
      const QRect rb(b->mapTo(parent, QPoint(0, 0)), b->size());
      EXPECT_FALSE(ra.intersects(rb)) << Name(a) << " / " << Name(b);
    }
    // The text fits its control.
    if (auto* label = qobject_cast<QLabel*>(a)) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
    }
  }
}

class CadDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    SetUiHooks(&hooks);
  }
  void TearDown() override { SetUiHooks(nullptr); }
  TScriptedHooks hooks;
};

TEST_F(CadDialogs, FaceterOptionsShowTheValuesAndReadThemBack) {
  TImp_HWLibOptionsBox box(Offered());
  EXPECT_EQ(box.size(), QSize(353, 163));
  EXPECT_EQ(box.windowTitle(), "Faceter Options for: car");
  EXPECT_EQ(box.ChordEdit()->text(), "0.025");
  EXPECT_EQ(box.AngleEdit()->text(), "15.00");
  EXPECT_FALSE(box.ReadBlankedCB()->isChecked());
  EXPECT_TRUE(box.CreateBrepsCB()->isChecked());
  EXPECT_EQ(box.ButtonRead()->text(), "Read");
  EXPECT_EQ(box.Button1()->text(), "Read All");
  EXPECT_EQ(box.Buttonabort()->text(), "Cancel");
  box.EdgeEdit()->setText("2,5");
  box.ReadBlankedCB()->setChecked(true);
  const TFaceterOptionsView v = box.View();
  EXPECT_EQ(v.EdgeEdit, "2,5");
  EXPECT_TRUE(v.ReadBlankedCB);
  EXPECT_FALSE(v.ReadAll);
}

TEST_F(CadDialogs, AnInvalidNumberKeepsTheDialogOpenWithItsMessage) {
  TImp_HWLibOptionsBox box(Offered());
  box.show();
  box.AngleEdit()->setText("1,5,2");
  box.AspectEdit()->setText("-1");
  box.ButtonRead()->click();
  EXPECT_TRUE(box.isVisible());
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "Please enter a numeric Value ( >= 0 ) for Angle Tolerance!");
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Error);
  box.AngleEdit()->setText("5");
  box.Button1()->click();
  EXPECT_EQ(hooks.Messages.back().Text,
            "Please enter a numeric Value ( >= 0 ) for max. Aspect Ratio!");
  EXPECT_TRUE(box.isVisible());
  box.AspectEdit()->setText("0");
  box.Button1()->click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_TRUE(box.View().ReadAll);
}

TEST_F(CadDialogs, EnterActsLikeReadNeverLikeReadAll) {
  struct Row {
    const char* control;
    bool closes;
  };
  const Row rows[] = {{"ChordEdit", true},  {"AngleEdit", true},     {"EdgeEdit", true},
                      {"AspectEdit", true}, {"ReadBlankedCB", true}, {"CreateBrepsCB", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    TImp_HWLibOptionsBox box(Offered());
    box.show();
    PressEnter(box.findChild<QWidget*>(QString::fromLatin1(row.control)));
    EXPECT_EQ(box.isVisible(), !row.closes);
    EXPECT_FALSE(box.View().ReadAll);
  }
}

TEST_F(CadDialogs, EscCancels) {
  TFaceterOptionsView v = Offered();
  test::TDialogScript script({{QStringLiteral("Imp_HWLibOptionsBox"), [](QDialog& d) {
                                 test::ShowForScript(d);
                                 QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                 QApplication::sendEvent(&d, &esc);
                                 EXPECT_FALSE(d.isVisible());
                                 return d.result();
                               }}});
  EXPECT_EQ(RunFaceterOptionsDialog(v), mrCancel);
  EXPECT_EQ(v.ChordEdit, "0.025");
}

TEST_F(CadDialogs, TheQtHooksRunTheDialogAndTakeItsValues) {
  TQtUiHooks qt;
  TFaceterOptionsView v = Offered();
  test::TDialogScript script({{QStringLiteral("Imp_HWLibOptionsBox"), [](QDialog& d) {
                                 test::ShowForScript(d);
                                 auto& box = static_cast<TImp_HWLibOptionsBox&>(d);
                                 box.ChordEdit()->setText("0.5");
                                 box.ButtonRead()->click();
                                 return d.result();
                               }}});
  EXPECT_EQ(qt.FaceterOptionsDialog(v), mrOk);
  EXPECT_EQ(v.ChordEdit, "0.5");
}

TEST_F(CadDialogs, ImportWindowShowsTheRunAndClosesAfterIt) {
  TQtUiHooks qt;
  TCADImportWindowView view;
  view.Label1 = "Import STEP - File";
  view.LA_FileName = "car.stp";
  int runs = 0;
  qt.RunCADImportWindow(view, [&] {
    ++runs;
    TImp_HWLibBoxWindow* w = RunningCADImportWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(323, 166));
    EXPECT_EQ(w->Label1()->text(), "Import STEP - File");
    EXPECT_EQ(w->LA_FileName()->text(), "car.stp");
    EXPECT_EQ(w->label_message()->text(), "Analyzing ...");
    EXPECT_EQ(w->Label5()->text(), "0");
    TCADImportWindowView later = view;
    later.label_message = "Surface: 3 of 9";
    later.MessageRed = true;
    later.Label5 = "1204";
    later.LabelHeart = "|";
    later.LabelName = "Bolt";
    qt.CADImportWindowChanged(later);
    EXPECT_EQ(w->label_message()->text(), "Surface: 3 of 9");
    EXPECT_NE(w->label_message()->styleSheet().indexOf("#ff0000"), -1);
    EXPECT_EQ(w->Label5()->text(), "1204");
    EXPECT_EQ(w->LabelHeart()->text(), "|");
    EXPECT_EQ(w->LabelName()->text(), "Bolt");
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(RunningCADImportWindow(), nullptr);
  qt.CADImportWindowChanged(view);  // harmless without a window
}

TEST_F(CadDialogs, LayoutsLeaveEveryControlWholeAndApart) {
  TImp_HWLibOptionsBox box(Offered());
  box.show();
  ExpectLaidOut(&box);
  TCADImportWindowView view;
  view.Label1 = "Import PARASOLID - File";
  view.LA_FileName = "a_rather_long_file_name_of_a_part.step";
  view.label_message = "Surface: 12345 of 12345";
  view.Label5 = "12345678";
  view.LabelHeart = "/";
  view.LabelName = "Frame:2-:-Bolt:12";
  TImp_HWLibBoxWindow window(view);
  window.show();
  ExpectLaidOut(&window);
  // Pictures to look at, when asked for: VX_SCREENSHOT_DIR=folder.
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR")) {
    box.grab().save(QString::fromLocal8Bit(dir) + "/faceter_options.png");
    window.grab().save(QString::fromLocal8Bit(dir) + "/cad_import.png");
  }
}

}  // namespace
}  // namespace vx

#include "app/caption_panel.h"
#include "app/dialogs/license_terms_box.h"
#include "app/dialogs/new_scene_box.h"
#include "app/dialogs/start_exe_box.h"
#include "app/small_controls.h"
#include "qt_test_app.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(CaptionPanel, BarLayout) {
  EnsureQtApp();
  TCaptionPanel panel;
  TImageStrip strip;
  strip.Strip = QImage(16 * 4, 16, QImage::Format_ARGB32);
  struct Case {
    const char* Name;
    int Index;
    TGlyphPos Pos;
    bool Glyph;
    int TextX, GlyphX;
  };
  const Case cases[] = {
      {"index -1: no glyph", -1, TGlyphPos::gpLeft, false, 10, 0},
      {"index past the strip: no glyph", 4, TGlyphPos::gpLeft, false, 10, 0},
      {"left glyph moves the text", 0, TGlyphPos::gpLeft, true, 36, 10},
      {"right glyph at the right edge", 3, TGlyphPos::gpRight, true, 10, 200 - 16 - 10},
  };
  panel.Title().SetImageList(&strip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    panel.Title().SetIndex(c.Index);
    panel.Title().SetGlyphPos(c.Pos);
    const TCaptionLayout l = CaptionBarLayout(panel.Title(), 200, -11);
    EXPECT_EQ(l.GlyphShown, c.Glyph);
    EXPECT_EQ(l.TextX, c.TextX);
    if (c.Glyph) {
      EXPECT_EQ(l.GlyphX, c.GlyphX);
      EXPECT_EQ(l.GlyphY, (23 - 16) / 2 - 1);  // one higher with the engraved line
    }
    EXPECT_EQ(l.TextY, (23 - 11) / 2 - 1);
  }
  panel.Title().SetButtonLine(false);
  EXPECT_EQ(CaptionBarLayout(panel.Title(), 200, 11).TextY, 6);
}

TEST(CaptionPanel, SwitchesExcludeEachOther) {
  EnsureQtApp();
  TCaptionPanel panel;
  panel.SetAlignPanel(TPanelAlign::alTop);
  panel.SetAllowMinimize(true);
  EXPECT_EQ(panel.AlignPanel(), TPanelAlign::alNone);
  panel.SetMoveable(true);
  EXPECT_FALSE(panel.AllowMinimize());
  panel.SetAlignPanel(TPanelAlign::alLeft);
  EXPECT_FALSE(panel.Moveable());
  EXPECT_FALSE(panel.AllowMinimize());
}

TEST(CaptionPanel, DoubleClickFoldsAndRestores) {
  EnsureQtApp();
  QWidget parent;
  parent.resize(400, 300);
  auto* panel = new TCaptionPanel(&parent);
  panel->setGeometry(20, 30, 150, 120);
  panel->SetRestoreRect(panel->geometry());
  const int bar = panel->Title().Height();
  // Not allowed to fold, at its restore place: nothing changes.
  panel->CaptionDoubleClicked();
  EXPECT_EQ(panel->geometry(), QRect(20, 30, 150, 120));
  panel->SetAllowMinimize(true);
  panel->CaptionDoubleClicked();
  EXPECT_EQ(panel->geometry(), QRect(20, 300 - bar - 24, 150, bar));
  panel->CaptionDoubleClicked();
  EXPECT_EQ(panel->geometry(), QRect(20, 30, 150, 120));
  // An aligned panel never folds.
  panel->SetAlignPanel(TPanelAlign::alTop);
  panel->CaptionDoubleClicked();
  EXPECT_EQ(panel->geometry(), QRect(20, 30, 150, 120));
}

TEST(SmallControls, VetoedClickKeepsTheSelection) {
  EnsureQtApp();
  TOwnListView view;
  view.resize(200, 200);
  auto* a = new QTreeWidgetItem(&view, {"a"});
  new QTreeWidgetItem(&view, {"b"});
  a->setSelected(true);
  int downs = 0;
  view.OnAllowSelect = [](int, int) { return false; };
  view.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  view.show();
  const QPoint at = view.visualItemRect(view.topLevelItem(1)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &press);
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(a->isSelected());
  EXPECT_FALSE(view.topLevelItem(1)->isSelected());
  int changes = 0;
  QObject::connect(&view, &QTreeWidget::itemSelectionChanged, [&] { ++changes; });
  ClearSelectionQuiet(&view);
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(changes, 0);
}

TEST(SmallControls, LicenseTermsAndStartDialog) {
  EnsureQtApp();
  TLicenseTermsBox box;
  EXPECT_TRUE(box.Terms().startsWith("Vexlora License Terms"));
  EXPECT_EQ(box.windowTitle(), "Vexlora License Terms");
  // The box wraps the text to its width: a paragraph is one line, never broken by hand (a line
  // of a paragraph ends its sentence; list items stand on lines of their own).
  const QStringList lines = box.Terms().split(QLatin1Char('\n'));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& l = lines[i];
    if (l.isEmpty() || l.startsWith(QStringLiteral("- "))) continue;
    EXPECT_TRUE(l.endsWith(QLatin1Char('.')) || l.endsWith(QLatin1Char(':'))) << l.toStdString();
  }
  // The start message is plain text: markup shows as it stands.
  TStartExeBox with("<b>Hello</b>", true);
  auto* memo = with.findChild<QWidget*>("SE_MemoMsg");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(with.findChild<QWidget*>("SE_LaNoMsg"), nullptr);
  EXPECT_NE(with.findChild<QWidget*>("ButtonAbort"), nullptr);
  TStartExeBox without("", true);
  EXPECT_NE(without.findChild<QWidget*>("SE_LaNoMsg"), nullptr);
  EXPECT_EQ(without.height(), 210);
  TStartExeBox not_viewer("msg", false);
  EXPECT_EQ(not_viewer.findChild<QWidget*>("ButtonAbort"), nullptr);
  EXPECT_EQ(not_viewer.findChild<QWidget*>("SE_GBHWAccel"), nullptr);
}

}  // namespace
}  // namespace vx

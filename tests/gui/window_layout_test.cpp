// The main window as a new user first meets it, in windows of different sizes: the tool bars
// wrap their buttons into rows or columns instead of hiding them; the Scale panel shows its one
// factor without an empty row or a stray axis label; the section panel leaves the orientation axes
// free; the open dialog shows its Size, Type and Date columns whole; the light box moves the
// light.
#include "app/caption_panel.h"
#include "app/commands/command_table.h"
#include "app/window/button_rows.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include <algorithm>
#include <functional>

namespace vx {
namespace {

using test::LayoutProblems;
using test::Shoot;
using test::Spin;

class WindowLayout : public test::GuiWindowTest {};

// Every shown button of the top and side bars lies whole inside its bar and apart from the
// others, and no bar needs an overflow arrow; the rows (the side bar's columns) grow as the
// window shrinks.
TEST_F(WindowLayout, TheToolBarsWrapTheirButtonsInsteadOfHidingThem) {
  const struct {
    int Width, Height, TopRows, SideColumns;
  } rows[] = {{1240, 900, 1, 1}, {800, 640, 2, 1}, {300, 210, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height);
    TglRender w;
    OpenWindow(w, row.Width, row.Height);
    Settle();
    for (const char* name : {"ToolBarTop", "ToolBarSide"}) {
      SCOPED_TRACE(name);
      const bool top = name == std::string("ToolBarTop");
      auto* bar = Control<QToolBar>(w, name);
      // (found by name: the button rows carry no meta-object of their own)
      auto* buttons = static_cast<TButtonRows*>(
          bar->findChild<QWidget*>(QString::fromLatin1(name) + QStringLiteral("Buttons")));
      ASSERT_NE(buttons, nullptr);
      ASSERT_TRUE(Spin([&] {
        return top ? buttons->height() == buttons->sizeHint().height()
                   : buttons->width() == buttons->sizeHint().width();
      })) << buttons->width()
          << " x " << buttons->height() << " hint " << buttons->sizeHint().width() << " x "
          << buttons->sizeHint().height() << " bar " << bar->width() << " x " << bar->height();
      std::vector<QRect> shown;
      for (QWidget* b : buttons->Buttons()) {
        if (!b->isVisible()) continue;
        const QRect r(b->mapTo(bar, QPoint(0, 0)), b->size());
        EXPECT_TRUE(bar->rect().contains(r)) << b->objectName().toStdString();
        for (const QRect& other : shown)
          EXPECT_FALSE(other.intersects(r)) << b->objectName().toStdString();
        shown.push_back(r);
      }
      EXPECT_GE(shown.size(), top ? 30u : 20u) << "the 3D mode's buttons";
      for (auto* ext : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(ext->isVisible()) << "no overflow arrow";
      const int expected = top ? row.TopRows : row.SideColumns;
      if (expected > 0) {
        EXPECT_EQ(buttons->Rows(), expected);
      } else {
        EXPECT_GT(buttons->Rows(), 2);
      }
    }
    EXPECT_GT(w.OpenGLPanel()->height(), 0) << "the view keeps room beside the bars";
    Shoot(&w, QStringLiteral("Window%1x%2").arg(row.Width).arg(row.Height));
    hooks_.Answers = {mrNo};
    w.close();
  }
}

// One factor for all directions: the y field alone in the row under the mode, no axis label;
// each direction on its own: the three labelled fields in order.
TEST_F(WindowLayout, TheScalePanelShowsOneFactorOrThreeLabelledOnes) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.RunCommand(TCommandId::ToolScale));
  Settle();
  auto* panel = Control<TCaptionPanel>(w, "ScalePanel");
  auto* uniform = Control<QCheckBox>(w, "Scale_CBUniform");
  auto* close = Control<QPushButton>(w, "ScaleDone");
  const char* const fields[3] = {"Scale_x_Edit", "Scale_y_Edit", "Scale_z_Edit"};
  auto labels = [&] {
    QStringList shown;
    for (QLabel* l : panel->findChildren<QLabel*>())
      if (l->isVisible() && l->text().size() == 2 && l->text().endsWith(QLatin1Char(':')))
        shown << l->text();
    return shown;
  };
  ASSERT_TRUE(uniform->isChecked());
  EXPECT_FALSE(Control<QLineEdit>(w, fields[0])->isVisible());
  EXPECT_FALSE(Control<QLineEdit>(w, fields[2])->isVisible());
  auto* y = Control<QLineEdit>(w, fields[1]);
  ASSERT_TRUE(y->isVisible());
  EXPECT_TRUE(labels().isEmpty()) << labels().join(QLatin1Char(' ')).toStdString();
  EXPECT_LT(std::abs(y->geometry().center().y() - close->geometry().center().y()), 6)
      << "the field stands in the Close button's row";
  for (const std::string& problem : LayoutProblems(panel)) ADD_FAILURE() << problem;
  Shoot(panel, QStringLiteral("ScalePanelUniform"));

  uniform->click();
  Settle();
  EXPECT_EQ(labels(),
            (QStringList{QStringLiteral("x:"), QStringLiteral("y:"), QStringLiteral("z:")}));
  int above = -1;
  for (const char* name : fields) {
    auto* f = Control<QLineEdit>(w, name);
    EXPECT_TRUE(f->isVisible()) << name;
    EXPECT_GT(f->geometry().top(), above) << name;
    above = f->geometry().bottom();
  }
  for (const std::string& problem : LayoutProblems(panel)) ADD_FAILURE() << problem;
  Shoot(panel, QStringLiteral("ScalePanelPerAxis"));
}

// The section panel runs along the top of the view: the orientation axes in the bottom left
// corner are drawn as before, and a tool panel opened beside it stands below it.
TEST_F(WindowLayout, TheSectionPanelLeavesTheOrientationAxesFree) {
  TglRender w;
  OpenWindow(w);
  QWidget* view = w.OpenGLPanel();
  const QRect corner(0, view->height() - 90, 90, 90);
  const QImage before = view->grab(corner).toImage();
  ASSERT_TRUE(w.RunCommand(TCommandId::Section));
  Settle();
  auto* section = Control<QWidget>(w, "SectionPanel");
  ASSERT_TRUE(section->isVisible());
  EXPECT_EQ(section->geometry().top(), 0);
  EXPECT_FALSE(section->geometry().intersects(corner));
  Frame(w);
  const QImage after = view->grab(corner).toImage();
  EXPECT_EQ(test::DifferentPixels(before, after), 0) << "the axes' corner looks as it did";
  Shoot(&w, QStringLiteral("SectionPanelAtTop"));
}

// File > Load: the file list shows the Size, Type and Date of a file whole.
TEST_F(WindowLayout, TheOpenDialogShowsItsColumnsWhole) {
  QTemporaryDir dir;
  {
    QFile f(dir.filePath(QStringLiteral("a part with a long name.stl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(684, '\0'));
  }
  TglRender w;
  OpenWindow(w);
  struct {
    bool Seen = false;
    std::vector<std::string> Cut;
    std::vector<std::string> Problems;
  } seen;
  // The list fills and lays out its columns while the dialog is open: the columns are checked
  // until they fit (or the time is up, with what was cut the last time).
  int tries = 0;
  std::function<void()> poll = [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible() && d->objectName() == QStringLiteral("FileOpenDialog")) {
      if (!seen.Seen) {
        seen.Seen = true;
        d->setDirectory(dir.path());
      }
      auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      const QModelIndex root = list ? list->rootIndex() : QModelIndex();
      if (list && list->model()->rowCount(root) > 0 &&
          !list->model()->index(0, 1, root).data().toString().isEmpty()) {
        seen.Cut.clear();
        QHeaderView* header = list->header();
        const QFontMetrics metrics(list->font());
        for (int column = 1; column < 4; ++column) {
          // The header's own text and every cell's text.
          int need = header->sectionSizeHint(column);
          for (int r = 0; r < list->model()->rowCount(root); ++r)
            need = std::max(need, metrics.horizontalAdvance(
                                      list->model()->index(r, column, root).data().toString()));
          if (header->sectionSize(column) < need)
            seen.Cut.push_back(
                list->model()->headerData(column, Qt::Horizontal).toString().toStdString() + " " +
                std::to_string(header->sectionSize(column)) + " < " + std::to_string(need));
        }
        if (header->sectionSize(0) < 150) seen.Cut.push_back("Name");
        if (!d->screen()->availableGeometry().contains(d->frameGeometry()))
          seen.Cut.push_back("off the screen");
        if (seen.Cut.empty() || tries > 300) {
          // The filter of every supported pattern is longer than a screen is wide: its combo
          // shows the start and opens to the whole text. The dialog's size grip sits in its
          // corner over whatever is there.
          for (const std::string& p : LayoutProblems(d))
            if (p.rfind("fileTypeCombo", 0) != 0 && p.find("QSizeGrip") == std::string::npos)
              seen.Problems.push_back(p);
          Shoot(d, QStringLiteral("OpenDialog"));
          d->reject();
          return;
        }
      }
    }
    if (++tries < 600) QTimer::singleShot(10, poll);
  };
  QTimer::singleShot(0, poll);
  hooks_.RealOpenDialog = true;
  w.Action(QStringLiteral("MM_File_Load"))->trigger();
  EXPECT_TRUE(seen.Seen);
  for (const std::string& c : seen.Cut) ADD_FAILURE() << "cut: " << c;
  for (const std::string& p : seen.Problems) ADD_FAILURE() << p;
  EXPECT_EQ(g.Scene.FileCount, 1) << "cancelled: nothing loaded";
}

// The light box: a preset moves the light and shades the model anew; a press on the pad moves
// the light there and shows no preset; a drag beyond the circle keeps the light on its edge, and
// a drag onto a preset's place shows that preset; "Normal" is the stored default.
TEST_F(WindowLayout, TheLightBoxMovesTheLightAndShowsItsPreset) {
  TglRender w;
  OpenWindow(w);
  auto* box = Control<QGroupBox>(w, "Light_GB");
  ASSERT_TRUE(box->isEnabled());
  for (const std::string& problem : LayoutProblems(box)) ADD_FAILURE() << problem;
  Shoot(box, QStringLiteral("LightBox"));
  auto checked = [&] {
    for (int i = 1; i <= 7; ++i)
      if (w.findChild<QRadioButton*>(QStringLiteral("Light_RB%1").arg(i))->isChecked()) return i;
    return 0;
  };
  auto light = [] {
    const float* l = g.Display.LightPositionCurrent;
    return std::vector<float>(l, l + 4);
  };
  ASSERT_EQ(light(), (std::vector<float>{4, 4, 26, 0})) << "the stored default";
  EXPECT_EQ(checked(), 5);
  const QImage normal = Frame(w);

  Control<QRadioButton>(w, "Light_RB1")->click();
  EXPECT_EQ(light(), (std::vector<float>{-8, 8, 24, 0}));
  EXPECT_EQ(checked(), 1);
  const QImage top_left = Frame(w);
  EXPECT_GT(test::DifferentPixels(normal, top_left), 1000) << "the model is lit anew";
  Control<QRadioButton>(w, "Light_RB4")->click();
  EXPECT_EQ(light(), (std::vector<float>{8, -8, 24, 0}));
  EXPECT_GT(test::DifferentPixels(top_left, Frame(w)), 1000);

  QWidget* pad = Control<QWidget>(w, "Light_SunMask");
  auto mouse = [&](QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), pad->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(pad, &e);
  };
  mouse(QEvent::MouseButtonPress, QPoint(45, 25));
  EXPECT_EQ(light()[0], 10);
  EXPECT_EQ(light()[1], 10);
  EXPECT_EQ(checked(), 7) << "a press shows no preset";
  mouse(QEvent::MouseMove, QPoint(95, 35));
  EXPECT_EQ(light()[0], 30) << "pulled onto the circle";
  EXPECT_EQ(light()[1], 0);
  mouse(QEvent::MouseMove, QPoint(39, 31));
  EXPECT_EQ(light(), (std::vector<float>{4, 4, 26, 0}));
  EXPECT_EQ(checked(), 5) << "dragged onto the default";
  mouse(QEvent::MouseButtonRelease, QPoint(39, 31));
  EXPECT_EQ(test::DifferentPixels(normal, Frame(w)), 0) << "lit as at the start";
  mouse(QEvent::MouseButtonPress, QPoint(2, 2));
  EXPECT_EQ(checked(), 5) << "a press outside the circle changes nothing";
  Control<QRadioButton>(w, "Light_RB6")->click();
  EXPECT_EQ(light(), (std::vector<float>{0, 0, 30, 0}));
  Control<QRadioButton>(w, "Light_RB5")->click();
  EXPECT_EQ(light(), (std::vector<float>{4, 4, 26, 0}));
}

}  // namespace
}  // namespace vx

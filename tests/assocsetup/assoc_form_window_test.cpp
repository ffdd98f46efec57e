// The association tool's window, shown and worked with mouse and keys: its sixteen boxes in
// their columns and tab order, and what the register button writes and says.
#include "assoc_sandbox.h"

#include "assocsetup/assoc_form.h"
#include "assocsetup/desktop_files.h"
#include "assocsetup/registration.h"
#include "gui/layout_check.h"
#include "support/require.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

using test::ReadAll;
using test::Snapshot;
using test::TAssocSandbox;

QApplication& App() {
  static int argc = 1;
  static char name[] = "vx_assocsetup_gl_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Answers every message box with OK while it lives, keeping what they said.
class TMessageAnswers {
 public:
  TMessageAnswers() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      Said.append(box->text());
      Errors.append(box->icon() == QMessageBox::Critical);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer_.start();
  }
  QStringList Said;
  QList<bool> Errors;

 private:
  QTimer timer_;
};

// The boxes as the panel shows them: left column, right column, and the order of the tab key.
const std::vector<int> kLeftColumn = {1, 2, 3, 4, 9, 11, 10, 8, 14};
const std::vector<int> kRightColumn = {13, 5, 6, 7, 16, 17, 15};
const std::vector<int> kTabOrder = {1, 13, 2, 5, 3, 6, 4, 7, 9, 16, 11, 17, 10, 8, 15, 14};
const std::vector<int> kLeftOut = {10, 15, 16, 17};

class AssocForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) VX_MISSING("no display (the test run provides Xvfb)");
    App();
  }
  TForm1& Open(bool with_viewer = true) {
    form_ = std::make_unique<TForm1>(
        SetupFor(with_viewer ? box_.Viewer() : QString(), false, box_.Env()));
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }
  QCheckBox* Box(int n) { return form_->FileTypeBox(n); }
  QPoint At(QWidget* w) { return w->mapTo(form_.get(), QPoint(0, 0)); }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
  void Register() {
    QTest::mouseClick(form_->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
  }
  bool NothingWritten() { return Snapshot(box_.Data()).empty() && Snapshot(box_.Config()).empty(); }

  TAssocSandbox box_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(AssocForm, SixteenBoxesInTheirColumnsAndTabOrder) {
  TForm1& form = Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Vexlora Set File Associations"));
  EXPECT_EQ(form.findChildren<QCheckBox*>().size(), 16);
  for (const std::vector<int>* column : {&kLeftColumn, &kRightColumn}) {
    for (size_t i = 0; i < column->size(); ++i) {
      SCOPED_TRACE((*column)[i]);
      QCheckBox* box = Box((*column)[i]);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->objectName(), QStringLiteral("Filetypes_CB%1").arg((*column)[i]));
      EXPECT_EQ(At(box).x(), At(Box(column->front())).x());
      if (i > 0) {
        EXPECT_GT(At(box).y(), At(Box((*column)[i - 1])).y());
      }
    }
  }
  EXPECT_GT(At(Box(13)).x(), At(Box(1)).x() + Box(1)->sizeHint().width() - 4);
  // Side by side row by row, and the 2D types after a gap.
  for (size_t i = 0; i < kRightColumn.size(); ++i)
    EXPECT_EQ(At(Box(kLeftColumn[i == 6 ? 7 : i])).y(), At(Box(kRightColumn[i])).y());
  const int step = At(Box(2)).y() - At(Box(1)).y();
  EXPECT_GT(At(Box(8)).y() - At(Box(10)).y(), step + 5);
  EXPECT_EQ(At(Box(14)).y() - At(Box(8)).y(), step);

  // The focus chain holds every box in the order of the rows, disabled ones included.
  std::vector<int> chain;
  for (QWidget* w = Box(1); chain.size() < 16; w = w->nextInFocusChain())
    if (auto* box = qobject_cast<QCheckBox*>(w))
      chain.push_back(box->objectName().mid(QStringLiteral("Filetypes_CB").size()).toInt());
  EXPECT_EQ(chain, kTabOrder);
  // The tab key walks the enabled ones, then the two buttons.
  QApplication::setActiveWindow(&form);
  Box(1)->setFocus();
  std::vector<QString> walked;
  for (int i = 0; i < 14; ++i) {
    walked.push_back(QApplication::focusWidget()->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  std::vector<QString> expected;
  for (int n : kTabOrder)
    if (std::find(kLeftOut.begin(), kLeftOut.end(), n) == kLeftOut.end())
      expected.push_back(QStringLiteral("Filetypes_CB%1").arg(n));
  expected.push_back(QStringLiteral("Button1"));
  expected.push_back(QStringLiteral("BU_Close"));
  EXPECT_EQ(walked, expected);

  // Types this build cannot open are unticked and grey, with the reason.
  for (int n : kTabOrder) {
    SCOPED_TRACE(n);
    const bool left_out = std::find(kLeftOut.begin(), kLeftOut.end(), n) != kLeftOut.end();
    EXPECT_EQ(Box(n)->isEnabled(), !left_out);
    EXPECT_EQ(Box(n)->isChecked(), !left_out);
    EXPECT_EQ(Box(n)->toolTip().isEmpty(), !left_out && n != 4 && n != 14);
  }
  EXPECT_TRUE(Box(4)->toolTip().startsWith(QStringLiteral("*.pli: ")));
  EXPECT_TRUE(Box(14)->toolTip().startsWith(QStringLiteral("*.hp: ")));
  EXPECT_TRUE(Box(15)->toolTip().contains(QStringLiteral("DWG")));

  QString path = form.findChild<QLabel*>(QStringLiteral("Label2"))->text();
  path.remove(QChar(0x200b));
  EXPECT_EQ(path, box_.Viewer());
  EXPECT_EQ(test::LayoutProblems(&form), std::vector<std::string>{});
  test::Shoot(&form, QStringLiteral("assocsetup_form"));
}

TEST_F(AssocForm, RegistersOnlyTheTickedTypes) {
  TForm1& form = Open();
  for (int n : kTabOrder)
    if (n != 1 && n != 8 && Box(n)->isEnabled()) Click(Box(n));
  TMessageAnswers answers;
  Register();
  EXPECT_EQ(answers.Said, QStringList({QString::fromLatin1(kRegisterSucceeded)}));
  EXPECT_EQ(answers.Errors, QList<bool>({false}));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(
      DesktopEntryMimeTypes(ReadAll(box_.Data() + QStringLiteral("/applications/vexlora.desktop"))),
      QStringList(
          {QStringLiteral("application/x-vexlora-scene"), QStringLiteral("image/vnd.dxf")}));
  EXPECT_EQ(ReadAll(box_.Config() + QStringLiteral("/mimeapps.list")),
            "\n[Default Applications]\napplication/x-vexlora-scene=vexlora.desktop\n"
            "image/vnd.dxf=vexlora.desktop\n");
}

TEST_F(AssocForm, NoneTickedWritesNothingAndSucceeds) {
  Open();
  for (int n : kTabOrder)
    if (Box(n)->isEnabled()) Click(Box(n));
  TMessageAnswers answers;
  Register();
  EXPECT_EQ(answers.Said, QStringList({QString::fromLatin1(kRegisterSucceeded)}));
  EXPECT_TRUE(NothingWritten());
}

TEST_F(AssocForm, WithoutTheViewerBesideItNothingIsWritten) {
  TForm1& form = Open(false);
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QString());
  TMessageAnswers answers;
  Register();
  EXPECT_EQ(answers.Said, QStringList({QStringLiteral("Sorry, cannot find vexlora")}));
  EXPECT_EQ(answers.Errors, QList<bool>({true}));
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(NothingWritten());
}

TEST_F(AssocForm, AFolderItCannotWriteIsNamed) {
  test::WriteAll(box_.Root() + QStringLiteral("/blocker"), "a file\n");
  box_.SetEnv(QStringLiteral("XDG_CONFIG_HOME"), box_.Root() + QStringLiteral("/blocker/config"));
  Open();
  TMessageAnswers answers;
  Register();
  EXPECT_EQ(answers.Said,
            QStringList({CannotWriteMessage(box_.Root() + QStringLiteral("/blocker/config"))}));
  EXPECT_EQ(answers.Errors, QList<bool>({true}));
  EXPECT_TRUE(Snapshot(box_.Data()).empty());
}

TEST_F(AssocForm, CloseEndsWithoutWriting) {
  TForm1& form = Open();
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BU_Close")), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(NothingWritten());
}

}  // namespace
}  // namespace vx

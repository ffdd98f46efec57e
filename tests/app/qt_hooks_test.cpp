#include "app/qt_hooks.h"
#include "model/dialog_answers.h"
#include "model/globals.h"
#include "model/settings.h"
#include "qt_test_app.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vx {
namespace {

TEST(CenteredDialogPosition, CentresThenClampsToTheScreen) {
  const QRect screen(0, 0, 1280, 1024);
  const struct {
    const char* label;
    QRect form;
    QSize dialog;
    QPoint expected;
  } rows[] = {
      {"centred", QRect(100, 100, 600, 400), QSize(201, 101), QPoint(300, 250)},
      {"odd sizes truncate", QRect(0, 0, 601, 401), QSize(201, 101), QPoint(200, 150)},
      {"past the right edge", QRect(1000, 100, 600, 400), QSize(300, 100), QPoint(980, 250)},
      {"past the bottom", QRect(100, 900, 600, 400), QSize(200, 100), QPoint(300, 924)},
      {"left of the screen", QRect(-500, -300, 400, 300), QSize(300, 200), QPoint(0, 0)},
      {"larger than the screen", QRect(0, 0, 1280, 1024), QSize(1400, 1100), QPoint(0, 0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(CenteredDialogPosition(r.form, r.dialog, screen), r.expected);
  }
}

class QtDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
  }
  void TearDown() override {
    *alive = false;  // polls still pending must not answer a later test's box
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    SetDialogAnswerStore({});
  }

  // Runs `answer` on the box once it is up; gives up after a while so a missing box cannot hang.
  struct TPoller {
    QtDialogTest* Test;
    std::function<void(QMessageBox*)> Answer;
    std::shared_ptr<bool> Live;
    int Tries = 0;
    void operator()() {
      if (!*Live) return;
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box && box->isVisible()) {
        Test->answered = true;
        Answer(box);
        return;
      }
      if (++Tries < 200) QTimer::singleShot(10, *this);
    }
  };
  void AnswerNextBox(std::function<void(QMessageBox*)> answer) {
    QTimer::singleShot(0, TPoller{this, std::move(answer), alive});
  }
  static void Click(QMessageBox* box, QMessageBox::StandardButton b) { box->button(b)->click(); }

  TQtUiHooks hooks;
  bool answered = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TEST_F(QtDialogTest, ReturnsTheButtonPressed) {
  const struct {
    uint32_t buttons;
    QMessageBox::StandardButton press;
    int expected;
  } rows[] = {
      {mbYes | mbNo, QMessageBox::No, mrNo},
      {mbYes | mbNo | mbCancel, QMessageBox::Yes, mrYes},
      {mbOK, QMessageBox::Ok, mrOk},
      {mbOK | mbCancel, QMessageBox::Cancel, mrCancel},
      {mbAbort | mbRetry | mbIgnore, QMessageBox::Retry, mrRetry},
      {mbYes | mbAll, QMessageBox::YesToAll, mrAll},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expected);
    QString text;
    AnswerNextBox([&](QMessageBox* box) {
      text = box->text();
      Click(box, r.press);
    });
    EXPECT_EQ(hooks.MessageDlg("Save changes?", TMsgDlgType::Confirmation, r.buttons, 0),
              r.expected);
    EXPECT_EQ(text, "Save changes?");
  }
}

TEST_F(QtDialogTest, CaptionReplacesTheTitleOfTheBoxType) {
  QString title, text;
  AnswerNextBox([&](QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    Click(box, QMessageBox::Ok);
  });
  EXPECT_EQ(hooks.CaptionedMessageDlg("Error opening File", "Cannot open File.", TMsgDlgType::Error,
                                      mbOK, 0),
            mrOk);
  ASSERT_TRUE(answered);
  EXPECT_EQ(title, "Error opening File");
  EXPECT_EQ(text, "Cannot open File.");
}

TEST_F(QtDialogTest, BoxIsCentredOnTheActiveWindow) {
  QWidget form;
  form.setGeometry(150, 120, 700, 500);
  form.show();
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &form);
  QPoint got, want;
  AnswerNextBox([&](QMessageBox* box) {
    got = box->frameGeometry().topLeft();
    want = CenteredDialogPosition(form.frameGeometry(), box->frameGeometry().size(),
                                  form.screen()->geometry());
    Click(box, QMessageBox::Ok);
  });
  hooks.MessageDlg("Done.", TMsgDlgType::Information, mbOK, 0);
  ASSERT_TRUE(answered);
  EXPECT_EQ(got, want);
}

// The check box is the box's own (QMessageBox::setCheckBox): laid out by the box, clear of every
// button, also in the close question with its three buttons.
TEST_F(QtDialogTest, CheckBoxIsTheBoxsOwnAndClearOfTheButtons) {
  bool dont_show = false;
  QString caption;
  bool own = false, clear = true, inside = true;
  AnswerNextBox([&](QMessageBox* box) {
    QCheckBox* check = box->checkBox();
    ASSERT_NE(check, nullptr);
    own = box->findChildren<QCheckBox*>().size() == 1;
    caption = check->text();
    EXPECT_FALSE(check->isChecked());
    const QRect c(check->mapTo(box, QPoint(0, 0)), check->size());
    inside = box->rect().contains(c);
    for (QAbstractButton* b : box->buttons()) {
      const QRect r(b->mapTo(box, QPoint(0, 0)), b->size());
      if (r.intersects(c)) clear = false;
    }
    check->setChecked(true);
    Click(box, QMessageBox::Yes);
  });
  EXPECT_EQ(hooks.MessageDlgWithCheck("Save changes?", TMsgDlgType::Confirmation,
                                      mbYes | mbNo | mbCancel, 0, &dont_show),
            mrYes);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(dont_show);
  EXPECT_TRUE(own) << "one check box, the box's own";
  EXPECT_EQ(caption, "Don't show me again.");
  EXPECT_TRUE(clear) << "the check box overlaps no button";
  EXPECT_TRUE(inside);
}

TEST_F(QtDialogTest, RememberedAnswerShowsNothing) {
  TMemorySettingsBackend store;
  SetSettingsBackend(&store);
  BindDialogAnswersToSettings();
  SetUiHooks(&hooks);
  AnswerNextBox([](QMessageBox* box) {
    box->checkBox()->setChecked(true);
    Click(box, QMessageBox::No);
  });
  EXPECT_EQ(
      MessageDlgDontShowAgain("Close?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, "Dlg_AskClose"),
      mrNo);
  ASSERT_TRUE(answered);
  EXPECT_EQ(store.User.Values.at("Dlg_AskClose"), TStoredValue::FromInteger(1));
  answered = false;
  AnswerNextBox([](QMessageBox* box) { Click(box, QMessageBox::Yes); });
  EXPECT_EQ(
      MessageDlgDontShowAgain("Close?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, "Dlg_AskClose"),
      0);
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(QtSaveDialog, ShowsTheRequestAndReturnsTheTypedName) {
  EnsureQtApp();
  const std::string dir = ::testing::TempDir();
  TSaveDialogRequest request;
  request.Title = "3D File Save as: part";
  request.Filters = {{"Vexlora Format *.vxl", "*.vxl"},
                     {"Colored STL binary-Format *.stl", "*.stl"}};
  request.FilterIndex = 2;
  request.InitialDir = dir;
  request.FileName = "part";
  QString title, selected;
  bool seen = false;
  std::function<void()> poll;
  int tries = 0;
  poll = [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (d && d->isVisible() && d->objectName() == "FileSaveDialog") {
      seen = true;
      title = d->windowTitle();
      selected = d->selectedNameFilter();
      if (const char* shot = std::getenv("VX_SCREENSHOT_DIR"))
        d->grab().save(QString::fromUtf8(shot) + "/FileSaveDialog.png");
      d->selectFile(QString::fromStdString(dir + "/saved.stl"));
      static_cast<QDialog*>(d)->accept();
      return;
    }
    if (++tries < 300) QTimer::singleShot(10, poll);
  };
  QTimer::singleShot(0, poll);
  TQtUiHooks hooks;
  std::string name;
  int filter = 0;
  ASSERT_TRUE(hooks.SaveFileDialog(request, name, filter));
  EXPECT_TRUE(seen);
  EXPECT_EQ(title, "3D File Save as: part");
  EXPECT_EQ(selected, "Colored STL binary-Format *.stl (*.stl)");
  EXPECT_EQ(filter, 2);
  EXPECT_NE(name.find("saved.stl"), std::string::npos);
}

}  // namespace
}  // namespace vx

// "Publish 3D-PDF" worked through its controls: the password prompt of "Create File", the
// choices as the command reads them, the background swatch, and the pictures of the page's
// control bar.
#include "app/dialogs/publish_pdf_box.h"
#include "app/dialogs/enter_string_box.h"
#include "app/publish_pdf.h"
#include "app/resource_images.h"
#include "model/globals.h"
#include "publish/pdf3d/pdf_document.h"
#include "qt_test_app.h"
#include "support/dialog_script.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TDialogScript;

class PublishPdfBox : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
    test::ClearDialogsRun();
  }
  void TearDown() override { ClearPdfDialogPassword(); }
};

// The password prompt's answer: its text, and whether Ok closed it.
test::TDialogHandler Prompt(const QString& text, bool ok) {
  return [text, ok](QDialog& d) {
    auto& box = static_cast<TEnterStringBox&>(d);
    box.Edit()->setText(text);
    return ok ? QDialog::Accepted : QDialog::Rejected;
  };
}

// "Create File" with "Password protected" ticked and no password asks for one first: a password
// closes the dialog, Cancel or an empty text unticks the box and keeps the dialog open; with a
// password already given, or unticked, it closes at once.
TEST_F(PublishPdfBox, CreateFileAsksForAMissingPasswordFirst) {
  struct TCase {
    const char* Name;
    bool Ticked;
    const char* Known;  // the password given before, or null
    const char* Typed;  // the prompt's text, or null when the prompt is not expected
    bool PromptOk;
    bool Closes;
    bool TickedAfter;
  };
  for (const TCase& c : {
           TCase{"typed", true, nullptr, "pw", true, true, true},
           TCase{"cancelled", true, nullptr, "pw", false, false, false},
           TCase{"empty", true, nullptr, "", true, false, false},
           TCase{"known", true, "known", nullptr, true, true, true},
           TCase{"unticked", false, nullptr, nullptr, true, true, false},
       }) {
    SCOPED_TRACE(c.Name);
    test::ClearDialogsRun();
    TFile_PublishPDFBox box;
    if (c.Known) {
      TDialogScript first({{"EnterStringBox", Prompt(QString::fromLatin1(c.Known), true)}});
      box.PDF_Password_BtClick();
    }
    box.PDF_CB_PW()->setChecked(c.Ticked);
    test::ClearDialogsRun();
    TDialogScript script(
        {{"EnterStringBox", Prompt(QString::fromLatin1(c.Typed ? c.Typed : ""), c.PromptOk)}});
    box.Button1Click();
    EXPECT_EQ(test::DialogsRun().size(), c.Typed ? 1u : 0u) << "the prompt";
    EXPECT_EQ(box.result() == QDialog::Accepted, c.Closes);
    EXPECT_EQ(box.PDF_CB_PW()->isChecked(), c.TickedAfter);
    const TPdf3DDialogResult r = box.Result();
    const std::string want = c.TickedAfter ? (c.Known ? c.Known : c.Typed) : "";
    EXPECT_EQ(r.Password.Text(), want);
  }
}

// The prompt starts with the password given before; Cancel keeps it.
TEST_F(PublishPdfBox, ThePromptStartsWithThePasswordGivenBefore) {
  TFile_PublishPDFBox box;
  {
    TDialogScript script({{"EnterStringBox", Prompt("first", true)}});
    box.PDF_Password_BtClick();
  }
  QString shown;
  TDialogScript script({{"EnterStringBox", [&](QDialog& d) {
                           shown = static_cast<TEnterStringBox&>(d).Edit()->text();
                           return QDialog::Rejected;
                         }}});
  box.PDF_Password_BtClick();
  EXPECT_EQ(shown, "first");
  EXPECT_FALSE(box.PDF_CB_PW()->isChecked());
  EXPECT_EQ(PdfDialogPassword().Text(), "first");
  // A new dialog starts without one.
  TFile_PublishPDFBox next;
  EXPECT_TRUE(PdfDialogPassword().Empty());
}

// What the command reads: language, projection, bar, model tree, opening, background.
TEST_F(PublishPdfBox, TheChoicesAsTheCommandTakesThem) {
  TFile_PublishPDFBox box;
  TPdf3DDialogResult r = box.Result();
  EXPECT_EQ(r.Language, 0);
  EXPECT_EQ(r.Orthographic, 0);
  EXPECT_EQ(r.ControlFlags, 1);
  EXPECT_TRUE(r.ShowNavigationPanel);
  EXPECT_TRUE(r.OpenAfterCreation);
  EXPECT_EQ(r.BackgroundColor, 0xC0C0C0u);
  EXPECT_TRUE(r.Password.Empty());
  box.CB_Language()->setCurrentIndex(1);
  box.PDF_Proj_RB2()->setChecked(true);
  box.PDF_AdditionalControls_CB()->setChecked(false);
  box.PDF_ShowNP_CB()->setChecked(false);
  box.PDF_Open_CB()->setChecked(false);
  uint32_t colour = 0x123456;
  box.ColorDlgNewColor(colour);
  r = box.Result();
  EXPECT_EQ(r.Language, 1);
  EXPECT_EQ(r.Orthographic, 1);
  EXPECT_EQ(r.ControlFlags, 0);
  EXPECT_FALSE(r.ShowNavigationPanel);
  EXPECT_FALSE(r.OpenAfterCreation);
  EXPECT_EQ(r.BackgroundColor, 0x123456u);
  // The projection follows the main view's when the command opens the dialog.
  for (bool perspective : {true, false}) {
    TDialogScript script({{"File_PublishPDFBox", [&](QDialog& d) {
                             auto& b = static_cast<TFile_PublishPDFBox&>(d);
                             EXPECT_EQ(b.PDF_Proj_RB1()->isChecked(), perspective);
                             EXPECT_EQ(b.PDF_Proj_RB2()->isChecked(), !perspective);
                             return QDialog::Rejected;
                           }}});
    TPdf3DDialogResult unused;
    EXPECT_FALSE(RunPublishPDFBox(perspective, unused));
  }
}

// The swatch: a black square with the colour inside, its last row and column see-through; the
// see-through colour is red, or white when the colour is red itself.
TEST_F(PublishPdfBox, TheSwatchKeepsItsLastRowAndColumnSeeThrough) {
  for (uint32_t colour : {0xC0C0C0u, 0x0000FFu, 0xFFFFFFu}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(PdfSwatchTransparentColour(colour), colour == 0x0000FF ? 0xFFFFFFu : 0x0000FFu);
    const QImage s = PdfBackgroundSwatch(colour);
    ASSERT_EQ(s.size(), QSize(20, 20));
    const QColor inside(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                        static_cast<int>(colour >> 16));
    EXPECT_EQ(s.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(s.pixelColor(18, 18), QColor(Qt::black));
    EXPECT_EQ(s.pixelColor(1, 1), inside);
    EXPECT_EQ(s.pixelColor(17, 17), inside);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(qAlpha(s.pixel(19, i)), 0);
      EXPECT_EQ(qAlpha(s.pixel(i, 19)), 0);
    }
  }
}

// Each button of the control bar gets a picture of its size: the light face, white corners, the
// grey frame with its rounded corners, the glyph at the left when it has one and the caption.
TEST_F(PublishPdfBox, TheControlBarButtonsArePictures) {
  LoadResourceImages(nullptr);
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    const std::vector<TPdfButton> buttons = PdfTextButtons(language);
    const std::vector<TRgbImage> pictures = RenderPdfButtonImages(language);
    ASSERT_EQ(pictures.size(), buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      const TPdfButton& b = buttons[i];
      const TRgbImage& p = pictures[i];
      SCOPED_TRACE(b.Call);
      ASSERT_EQ(p.Width, b.Width);
      ASSERT_EQ(p.Height, b.Height);
      ASSERT_EQ(p.Rgb.size(), static_cast<size_t>(p.Width) * p.Height * 3);
      auto at = [&p](int x, int y) {
        const size_t k = (static_cast<size_t>(y) * p.Width + x) * 3;
        return (uint32_t{p.Rgb[k]} << 16) | (uint32_t{p.Rgb[k + 1]} << 8) | p.Rgb[k + 2];
      };
      EXPECT_EQ(at(0, 0), 0xFFFFFFu);
      EXPECT_EQ(at(p.Width - 1, p.Height - 1), 0xFFFFFFu);
      EXPECT_EQ(at(0, p.Height / 2), 0xC0C0C0u);
      EXPECT_EQ(at(p.Width / 2, 0), 0xC0C0C0u);
      EXPECT_EQ(at(1, 1), 0xC0C0C0u);
      EXPECT_EQ(at(p.Width - 2, 2), 0xEFEFEFu);
      // Something is drawn on the face: the glyph or the caption.
      int drawn = 0;
      for (int y = 2; y < p.Height - 2; ++y)
        for (int x = 2; x < p.Width - 2; ++x) drawn += at(x, y) != 0xEFEFEFu ? 1 : 0;
      EXPECT_GT(drawn, 10);
    }
  }
}

TEST(PdfAuthor, IsTheUsersNameAndShort) {
  const std::string name = PdfAuthorName();
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 127u);
}

}  // namespace
}  // namespace vx

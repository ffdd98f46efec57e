// File > Publish 3D-PDF through the real window on a real display: the save dialog, the options
// dialog worked through its controls (the password prompt, the projection, the bar, the colour
// palette), the document read back by qpdf and poppler, the finished file handed to the
// desktop; Cancel in either dialog, 2D mode and an empty scene.
#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/enter_string_box.h"
#include "app/dialogs/publish_pdf_box.h"
#include "app/qt_helpers.h"
#include "app/window_rules.h"
#include "gui_fixture.h"
#include "model/globals.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "publish/pdf3d/pdf_document.h"
#include "support/dialog_script.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ShowForScript;
using test::TDialogScript;

class PublishPdfWindow : public test::GuiWindowTest {
 protected:
  void SetUp() override {
    store_.UserExists = true;
    store_.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
    store_.User.Values["TipVersion"] = TStoredValue::FromInteger(80);
    SetSettingsBackend(&store_);
    test::GuiWindowTest::SetUp();
    test::ClearDialogsRun();
    dir_ = test::ProcessTempPath("vx_gui_pdf").string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetUrlOpener([this](const QUrl& u) {
      opened_.push_back(u);
      return true;
    });
  }
  void TearDown() override {
    SetUrlOpener({});
    test::GuiWindowTest::TearDown();
    SetSettingsBackend(nullptr);
    fs::remove_all(dir_);
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }
  // Every stored setting as text, for a look for a secret.
  std::string StoredText() const {
    std::string all;
    for (const auto& [name, value] : store_.User.Values)
      all += name + "=" + std::string(value.Bytes.begin(), value.Bytes.end()) + ";";
    return all;
  }
  TMemorySettingsBackend store_;
  std::string dir_;
  std::vector<QUrl> opened_;
};

// On the sample with a password, orthogonal, without the bar and with a background from the
// palette: the document is protected with AES-256, opens in orthographic views on that
// background without links, and its path reaches the desktop. The password is gone from the
// dialog's memory, is in no setting and not in the program's output, and the export needs no
// outside program (so it is in no process's command line).
TEST_F(PublishPdfWindow, TheMenuPublishesAProtectedDocument) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.Action("MM_File_Publish3DPDF")->isEnabled());
  const std::string typed = dir_ + "/sample";  // the extension is added
  hooks_.SaveAnswers = {{typed, 1}};
  uint32_t chosen_colour = 0;
  {
    TDialogScript script(
        {{"File_PublishPDFBox", [&](QDialog& d) {
            ShowForScript(d);
            auto& box = static_cast<TFile_PublishPDFBox&>(d);
            box.PDF_Proj_RB2()->setChecked(true);
            box.PDF_AdditionalControls_CB()->setChecked(false);
            box.PDF_Open_CB()->setChecked(true);
            box.PDF_CB_PW()->setChecked(true);
            // The palette opens under the swatch; a colour of it is chosen.
            box.SpeedButton1()->click();
            QPointer<TColorPickDlg> popup =
                static_cast<TColorPickDlg*>(box.findChild<QWidget*>("ColorPickDlg"));
            EXPECT_FALSE(popup.isNull());
            if (popup) popup->ColPick()->Fixed(12)->click();
            QCoreApplication::processEvents();
            chosen_colour = box.BackgroundColor;
            // "Create File" asks for the missing password first.
            TDialogScript prompt({{"EnterStringBox", [](QDialog& p) {
                                     ShowForScript(p);
                                     static_cast<TEnterStringBox&>(p).Edit()->setText("s3cret pw");
                                     p.findChild<QPushButton*>("ButtonOk")->click();
                                     return p.result();
                                   }}});
            box.Button1()->click();
            return d.result();
          }}});
    const char* path_before = std::getenv("PATH");
    const std::string saved_path = path_before ? path_before : "";
    setenv("PATH", "/nonexistent", 1);  // no outside program can take part
    ::testing::internal::CaptureStderr();
    w.Action("MM_File_Publish3DPDF")->trigger();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(logged.find("s3cret"), std::string::npos) << "the password is logged nowhere";
  }
  const std::string pdf = typed + ".pdf";
  ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
  EXPECT_EQ(hooks_.SaveRequests[0].Title, "Export 3D-PDF");
  EXPECT_EQ(hooks_.SaveRequests[0].Filters[0].Patterns, "*.pdf");
  // One file loaded: its own name in its own folder is proposed.
  EXPECT_EQ(hooks_.SaveRequests[0].FileName, g.Scene.Files[1].Name);
  EXPECT_EQ(hooks_.SaveRequests[0].InitialDir, g.Scene.Files[1].Folder);
  EXPECT_TRUE(hooks_.Messages.empty()) << hooks_.LastMessage();
  ASSERT_EQ(opened_.size(), 1u) << "the finished document is opened";
  EXPECT_EQ(opened_[0].toLocalFile().toStdString(), pdf);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"sample.pdf"});
  EXPECT_NE(chosen_colour, 0xC0C0C0u) << "the palette changed the background";

  const test::TToolRun shown =
      test::RunTool("qpdf --show-encryption --password='s3cret pw' " + test::Quoted(pdf));
  EXPECT_NE(shown.Out.find("file encryption method: AESv3"), std::string::npos) << shown.Out;
  EXPECT_NE(test::RunTool("pdfinfo " + test::Quoted(pdf)).Status, 0);
  const test::TPdfObjects objects(pdf, "s3cret pw");
  ASSERT_TRUE(objects.Valid()) << objects.Error();
  int links = 0;
  QJsonObject annot;
  for (const QJsonObject& a : objects.Annotations()) {
    if (a.value("/Subtype").toString() == "/Link") ++links;
    if (a.value("/Subtype").toString() == "/3D") annot = a;
  }
  EXPECT_EQ(links, 0) << "no control bar";
  const QJsonArray rect = annot.value("/Rect").toArray();
  EXPECT_EQ(rect[1].toDouble(), 0) << "the 3D area reaches the page's foot";
  const QJsonArray views = objects.Array(objects.Dict(annot.value("/3DD")).value("/VA"));
  ASSERT_EQ(views.size(), 8);
  for (const QJsonValue& v : views)
    EXPECT_EQ(objects.Dict(v).value("/P").toObject().value("/Subtype").toString(), "/O");
  const QJsonArray bg = objects.Dict(views[7]).value("/BG").toObject().value("/C").toArray();
  ASSERT_EQ(bg.size(), 3);
  EXPECT_NEAR(bg[0].toDouble(), (chosen_colour & 0xFF) / 255.0, 1e-4);
  EXPECT_NEAR(bg[2].toDouble(), ((chosen_colour >> 16) & 0xFF) / 255.0, 1e-4);

  EXPECT_TRUE(PdfDialogPassword().Empty()) << "the dialog's password does not outlive the export";
  SaveSettings(false);
  EXPECT_EQ(StoredText().find("s3cret"), std::string::npos);
  EXPECT_EQ(g.Publish.ExportFileName, pdf);
}

// The tool button with the defaults: the control bar with its pictures and scripts.
TEST_F(PublishPdfWindow, TheToolButtonPublishesWithTheControlBar) {
  TglRender w;
  OpenWindow(w);
  const std::string pdf = dir_ + "/bar.pdf";
  hooks_.SaveAnswers = {{pdf, 1}};
  {
    TDialogScript script({{"File_PublishPDFBox", [&](QDialog& d) {
                             ShowForScript(d);
                             static_cast<TFile_PublishPDFBox&>(d).PDF_Open_CB()->setChecked(false);
                             static_cast<TFile_PublishPDFBox&>(d).Button1()->click();
                             return d.result();
                           }}});
    auto* button = w.findChild<QToolButton*>("TBTop_Publish3DPDF");
    ASSERT_NE(button, nullptr);
    button->click();
  }
  EXPECT_TRUE(opened_.empty()) << "Open PDF was unticked";
  const test::TToolRun check = test::RunTool("qpdf --check " + test::Quoted(pdf));
  ASSERT_EQ(check.Status, 0) << check.Out;
  test::TPageImage page;
  std::string error;
  ASSERT_TRUE(test::RenderPage(pdf, page, error)) << error;
  if (const char* shots = std::getenv("VX_SHOT_DIR"))
    test::RunTool("pdftoppm -r 144 -png -singlefile " + test::Quoted(pdf) + " " +
                  test::Quoted(std::string(shots) + "/Publish3DPDF-page"));
  // The "Move" button's picture: its light face beside the caption, its grey frame.
  const TPdfButton move = PdfTextButtons(0)[12];
  const int top = kPdfPageHeight - (move.Y + move.Height);
  EXPECT_EQ(page.Pixel(move.X + move.Width - 5, top + 5), 0xEFEFEFu);
  int dark = 0;
  for (int x = move.X + 24; x < move.X + move.Width - 2; ++x)
    for (int y = top + 4; y < top + move.Height - 2; ++y)
      dark += page.Pixel(x, y) < 0x404040 ? 1 : 0;
  EXPECT_GT(dark, 10) << "the caption is drawn";
  const test::TPdfObjects objects(pdf);
  int links = 0;
  for (const QJsonObject& a : objects.Annotations())
    links += a.value("/Subtype").toString() == "/Link" ? 1 : 0;
  EXPECT_EQ(links, 14 + 24);
}

// Cancel in the save dialog or in the options dialog writes nothing; the options dialog is not
// shown after the first.
TEST_F(PublishPdfWindow, CancelInEitherDialogWritesNothing) {
  TglRender w;
  OpenWindow(w);
  w.Action("MM_File_Publish3DPDF")->trigger();  // no answer: the save dialog is cancelled
  EXPECT_EQ(hooks_.SaveRequests.size(), 1u);
  EXPECT_TRUE(test::DialogsRun().empty()) << "no options dialog";
  const std::string pdf = dir_ + "/cancelled.pdf";
  hooks_.SaveAnswers = {{pdf, 1}};
  {
    TDialogScript script({{"File_PublishPDFBox", [&](QDialog& d) {
                             ShowForScript(d);
                             d.findChild<QPushButton*>("Button2")->click();
                             return d.result();
                           }}});
    w.Action("MM_File_Publish3DPDF")->trigger();
  }
  EXPECT_EQ(test::DialogsRun().size(), 1u);
  EXPECT_TRUE(FilesInDir().empty());
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(g.Publish.ExportFileName, pdf) << "the chosen path is kept";
  EXPECT_TRUE(hooks_.Messages.empty()) << hooks_.LastMessage();
}

// Two files loaded: "Vexlora-Scene" is proposed. In the batch mode without an output name the
// document goes beside the first file, named after it.
TEST_F(PublishPdfWindow, TheProposedNameAndTheBatchModesTarget) {
  TglRender w;
  OpenWindow(w);
  w.ExplorerDropDropped({test::WriteBox("vx_gui_pdf_second.stl", 2, 3)});
  ASSERT_EQ(g.Scene.FileCount, 2);
  w.Action("MM_File_Publish3DPDF")->trigger();
  ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
  EXPECT_EQ(hooks_.SaveRequests[0].FileName, "Vexlora-Scene");

  g.Startup.SilentMode = true;
  g.Scene.Files[1].Folder = dir_ + "/";
  {
    TDialogScript script({{"File_PublishPDFBox", [&](QDialog& d) {
                             ShowForScript(d);
                             static_cast<TFile_PublishPDFBox&>(d).Button1()->click();
                             return d.result();
                           }}});
    w.Action("MM_File_Publish3DPDF")->trigger();
  }
  g.Startup.SilentMode = false;
  EXPECT_EQ(hooks_.SaveRequests.size(), 1u) << "no save dialog in the batch mode";
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{g.Scene.Files[1].Name + ".pdf"});
}

// In 2D mode and without 3D data the menu item and the tool button are disabled and do nothing.
TEST_F(PublishPdfWindow, DisabledIn2DModeAndWithoutData) {
  TglRender w;
  OpenWindow(w);
  QAction* item = w.Action("MM_File_Publish3DPDF");
  w.Action("MM_2D")->trigger();
  ASSERT_TRUE(g.UiState.ViewChecks.Mode2D);
  EXPECT_FALSE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(hooks_.SaveRequests.empty());
  w.Action("MM_3D")->trigger();
  EXPECT_TRUE(item->isEnabled());
  w.CommandContext().Dialogs.NewSceneOptions = [](bool, bool, bool, bool) { return kNewScene3D; };
  w.Action("MM_File_NewScene")->trigger();
  ASSERT_FALSE(g.Scene.Data3DLoaded);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(w.Action("TBTop_Publish3DPDF")->isEnabled());
  item->trigger();
  w.Action("TBTop_Publish3DPDF")->trigger();
  EXPECT_TRUE(hooks_.SaveRequests.empty());
}

}  // namespace
}  // namespace vx

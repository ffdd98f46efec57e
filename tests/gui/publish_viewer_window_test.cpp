// Publishing a viewer through the real window: File > Publish EXE / VXL and the Publish button's
// menu, the publish dialog worked through its controls, the published file read back (and its
// archive by 7-Zip); then the viewer started from the published file as a file manager starts
// it: its start dialog, the scene drawn on its published background, the commands a viewer
// hides, refused drops, the title, and the user's settings left as they were.
#include "app/dialogs/enter_string_box.h"
#include "app/dialogs/publish_box.h"
#include "app/icon_image.h"
#include "app/viewer_mode.h"
#include "display/camera.h"
#include "elements/element_services.h"
#include "gui_fixture.h"
#include "import/common/published_program.h"
#include "import/loader.h"
#include "layout_check.h"
#include "model/globals.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "publish/viewer/carried_settings.h"
#include "publish/viewer/viewer_writer.h"
#include "support/dialog_script.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ShowForScript;
using test::TDialogScript;

class PublishViewerWindow : public test::GuiWindowTest {
 protected:
  void SetUp() override {
    store_.UserExists = true;
    store_.User.Values["FirstStart"] = TStoredValue::FromInteger(80);
    store_.User.Values["TipVersion"] = TStoredValue::FromInteger(80);
    SetSettingsBackend(&store_);
    test::GuiWindowTest::SetUp();
    dir_ = test::ProcessTempPath("vx_gui_viewer").string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    test::GuiWindowTest::TearDown();
    SetCarriedSettingsReader(nullptr);
    SetSettingsBackend(nullptr);
    fs::remove_all(dir_);
  }
  // Publishes through `action` with the dialog worked by `work` (then "Create File").
  void PublishThrough(TglRender& w, const char* action, const std::string& target,
                      const std::function<void(TFile_PublishBox&)>& work, int filter = 1) {
    g.Startup.ViewerProgramFile = VX_VIEWER_PROGRAM;
    hooks_.SaveAnswers = {{target, filter}};
    TDialogScript script({{"File_PublishBox", [&](QDialog& d) {
                             ShowForScript(d);
                             auto& box = static_cast<TFile_PublishBox&>(d);
                             work(box);
                             box.BitBtn_CreateFile()->click();
                             return d.result();
                           }}});
    QAction* a = w.Action(action);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
  }
  TMemorySettingsBackend store_;
  std::string dir_;
};

TEST_F(PublishViewerWindow, PublishAndStartTheViewer) {
  const std::string plain = dir_ + "/sample viewer";
  const std::string secure = dir_ + "/secure";
  const std::string zipped = dir_ + "/zipped";
  std::vector<uint8_t> icon;  // the icon "Create Icon" made of the view
  {
    TglRender w;
    OpenWindow(w);
    // A background the viewer must show: a plain dark green.
    g.Display.BackgroundRed = 0.0f;
    g.Display.BackgroundGreen = 0.4f;
    g.Display.BackgroundBlue = 0.0f;
    g.Display.BackgroundBlend = false;
    PublishThrough(w, "MM_File_PublishEXEVXL", plain, [&](TFile_PublishBox& box) {
      EXPECT_FALSE(box.OptionPanel()->isVisible());
      test::Shoot(&box, "PublishBox");
      box.CreateExe_BU_Options()->click();
      EXPECT_TRUE(box.OptionPanel()->isVisible());
      EXPECT_EQ(box.CreateExe_BU_Options()->text(), "Options <<");
      box.IncludeMessage_CB()->click();
      box.Message_Memo()->setPlainText("Welcome <b>bold</b>");
      EXPECT_FALSE(box.cViews_CB1()->isEnabled());
      // "Create Icon": the current view on its background, the label bar along the bottom.
      ASSERT_TRUE(box.Icon_RB2()->isEnabled());
      EXPECT_FALSE(box.IconTransparent()->isEnabled());
      box.Icon_RB2()->click();
      EXPECT_TRUE(box.IconTransparent()->isEnabled());
      ASSERT_EQ(box.PublishIconImage().size(), 2216u);
      // Transparent: the background shows the dialog's face; unchecked again it is opaque.
      box.IconTransparent()->click();
      const QImage clear = IconImageToQImage(box.PublishIconImage());
      ASSERT_FALSE(clear.isNull());
      EXPECT_EQ(qAlpha(clear.pixel(1, 1)), 0);
      EXPECT_EQ(box.IconImage()->pixmap().toImage().pixelColor(1, 1),
                box.palette().color(QPalette::Button));
      box.IconTransparent()->click();
      icon = box.PublishIconImage();
      EXPECT_EQ(box.IconImage()->pixmap().toImage().pixelColor(1, 1).rgb(),
                IconImageToQImage(icon).pixelColor(1, 1).rgb());
      EXPECT_TRUE(test::LayoutProblems(&box).empty());
      test::Shoot(&box, "PublishBox-options");
    });
    EXPECT_TRUE(hooks_.Messages.empty()) << hooks_.LastMessage();
    ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
    EXPECT_EQ(hooks_.SaveRequests[0].Title, "Publish File");
    const TTrailerCheck trailer = ReadPublishedTrailer(plain);
    ASSERT_EQ(trailer.State, TTrailerState::Valid);
    // The viewer carries the icon: the dark green background at the corner, the model in the
    // middle, the bar and its white mark at the bottom.
    EXPECT_EQ(ReadPublishedIcon(plain, trailer.Trailer), icon);
    const QImage carried = IconImageToQImage(icon);
    ASSERT_EQ(carried.size(), QSize(32, 32));
    const QColor corner = carried.pixelColor(1, 1);
    EXPECT_LT(corner.red(), 12);
    EXPECT_NEAR(corner.green(), 102, 8);
    EXPECT_NE(carried.pixelColor(16, 11).rgb(), corner.rgb());
    EXPECT_EQ(carried.pixelColor(0, 31), QColor(58, 110, 165));
    int white = 0;
    for (int y = 22; y < 32; ++y)
      for (int x = 0; x < 32; ++x) white += carried.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 20) << "the mark";

    EXPECT_EQ(ReadCarriedSettings(plain, kExeDataStart).StartView, -255);

    PublishThrough(w, "PM_SaveAll_WRL", secure, [](TFile_PublishBox& box) {
      box.CreateExe_BU_Options()->click();
      box.SecureEXE_CB()->setChecked(true);
      box.StartcView_CB()->click();
      EXPECT_TRUE(box.cViews_CB1()->isEnabled());
      box.cViews_CB1()->setCurrentIndex(box.cViews_CB1()->findText("3D-Master View"));
    });
    const TCarriedSettings secure_start = ReadCarriedSettings(secure, kExeDataStart);
    EXPECT_TRUE(secure_start.ViewOnly);
    EXPECT_EQ(secure_start.StartView, 0);

    PublishThrough(w, "PM_SaveAll_WRL", zipped, [](TFile_PublishBox& box) {
      box.Zip_CB()->click();
      EXPECT_TRUE(box.ZipName_ED()->text().endsWith("/zipped.zip"));
      TDialogScript prompt({{"EnterStringBox", [](QDialog& p) {
                               ShowForScript(p);
                               static_cast<TEnterStringBox&>(p).Edit()->setText("zip pw");
                               p.findChild<QPushButton*>("ButtonOk")->click();
                               return p.result();
                             }}});
      box.Password_Button()->click();
    });
    EXPECT_FALSE(fs::exists(zipped));
    EXPECT_EQ(test::RunTool("7z t -p'zip pw' " + test::Quoted(zipped + ".zip")).Status, 0);
    EXPECT_NE(test::RunTool("7z t -pnone " + test::Quoted(zipped + ".zip")).Status, 0);

    // "Publish as *.vxl": the data-only dialog.
    hooks_.Messages.clear();
    PublishThrough(
        w, "PM_SaveAll_VXL", dir_ + "/data",
        [](TFile_PublishBox& box) {
          EXPECT_EQ(box.windowTitle(), "Publish File (Data only as *.vxl)");
          EXPECT_FALSE(box.CB_Language()->isEnabled());
          EXPECT_FALSE(box.SecureEXE_CB()->isEnabled());
          EXPECT_FALSE(box.Icon_RB1()->isEnabled());
        },
        2);
    EXPECT_TRUE(fs::exists(dir_ + "/data.vxl"));

    // The full program loads the plain viewer and refuses the view-only one.
    hooks_.Messages.clear();
    EXPECT_GT(LoadSingleFile(plain), 0);
    EXPECT_LE(LoadSingleFile(secure), 0);
    EXPECT_FALSE(hooks_.Messages.empty());
    hooks_.SetWindow(nullptr);
  }

  // The viewer, as the published file's own program starts it.
  hooks_.Messages.clear();
  ResetProgramState();
  SetUiHooks(&hooks_);
  InitDisplayServices();
  InitElementServices();
  InitAnnotationServices();
  InitToolServices();
  const std::map<std::string, TStoredValue> before = store_.User.Values;
  TMemorySettingsBackend snapshot;
  CopySettings(store_, snapshot);
  SetSettingsBackend(&snapshot);
  // Started as a file manager starts it: no file on the command line (the test program's model
  // is put aside while the viewer runs).
  const std::string model = test::CommandLineModel();
  fs::rename(model, model + ".aside");
  struct TPutBack {
    std::string Path;
    ~TPutBack() { fs::rename(Path + ".aside", Path); }
  } put_back{model};
  g.Startup.ViewerMode = g.Startup.ExeCarriesData = true;
  g.Startup.OwnExePath = plain;
  SetCarriedSettingsReader(ReadCarriedSettings);
  std::string memo_text;
  bool start_shown = false;
  TDialogScript start({{"StartExeBox", [&](QDialog& d) {
                          ShowForScript(d);
                          start_shown = true;
                          if (auto* memo = d.findChild<QPlainTextEdit*>("SE_MemoMsg"))
                            memo_text = memo->toPlainText().toStdString();
                          EXPECT_TRUE(test::LayoutProblems(&d).empty());
                          test::Shoot(&d, "ViewerStartBox");
                          d.findChild<QPushButton*>("ButtonStart")->click();
                          return d.result();
                        }}});
  {
    TglRender v;
    hooks_.SetWindow(&v);
    v.resize(900, 700);
    v.show();
    ASSERT_TRUE(test::Spin([] { return g.Scene.FileCount == 1; }))
        << v.windowTitle().toStdString() << [&] {
             std::string all;
             for (const auto& m : hooks_.Messages) all += m.Text + "|";
             return all;
           }();
    EXPECT_TRUE(start_shown);
    EXPECT_EQ(memo_text, "Welcome <b>bold</b>") << "the message is plain text";
    EXPECT_TRUE(v.windowTitle().endsWith(QString::fromStdString(plain)))
        << v.windowTitle().toStdString();
    EXPECT_FALSE(v.Action("MM_File_Save")->isVisible());
    EXPECT_FALSE(v.Action("MM_File_PublishEXEVXL")->isVisible());
    EXPECT_EQ(v.ExplorerDropTarget(), nullptr) << "drops are refused";
    // The window's icon is the one the publish made.
    const QImage window_icon = v.windowIcon().pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(window_icon.size(), QSize(32, 32));
    const QImage published = IconImageToQImage(icon).convertToFormat(window_icon.format());
    EXPECT_EQ(window_icon, published);
    const QImage frame = Frame(v);
    ASSERT_FALSE(frame.isNull());
    // The corner shows the published background, the centre the model.
    const QColor corner = frame.pixelColor(3, 3);
    EXPECT_LT(corner.red(), 10);
    EXPECT_NEAR(corner.green(), 102, 6);
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_NE(centre.rgb(), corner.rgb());
    test::Shoot(&v, "ViewerWindow");
    v.close();
    hooks_.SetWindow(nullptr);
  }
  SaveSettings(false);
  SetSettingsBackend(&store_);
  EXPECT_EQ(store_.User.Values.size(), before.size());
  for (const auto& [name, value] : before) {
    ASSERT_TRUE(store_.User.Values.count(name)) << name;
    EXPECT_EQ(store_.User.Values.at(name).Bytes, value.Bytes) << name;
  }
}

}  // namespace
}  // namespace vx

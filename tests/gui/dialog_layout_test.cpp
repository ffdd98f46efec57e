// Every dialog of the program on a real display (Xvfb in the test run): shown as a user sees it,
// no two of its visible controls overlap, none sticks out of the dialog, and every text fits
// its control (labels, buttons, check boxes, group titles, tabs, caption bars). Dialogs with
// pages are checked page by page. With VX_SHOT_DIR set, each one is also saved as a PNG there.
#include "app/caption_panel.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/animation_box.h"
#include "app/dialogs/avi_codec_box.h"
#include "app/dialogs/background_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/change_tolerance_box.h"
#include "app/dialogs/choose_page_box.h"
#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/cview_editor_box.h"
#include "app/dialogs/element_dialogs.h"
#include "app/dialogs/enter_string_box.h"
#include "app/dialogs/import_window.h"
#include "app/dialogs/license_terms_box.h"
#include "app/dialogs/new_scene_box.h"
#include "app/dialogs/note_box.h"
#include "app/dialogs/options_box.h"
#include "app/dialogs/preferences_box.h"
#include "app/dialogs/property_editor_box.h"
#include "app/dialogs/publish_pdf_box.h"
#include "app/dialogs/scale_2d_box.h"
#include "app/dialogs/sort_tree_box.h"
#include "app/dialogs/start_exe_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/dialogs/update_box.h"
#include "app/qt_hooks.h"
#include "display/gl_library.h"
#include "elements/element_list.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/globals.h"
#include "support/require.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>

namespace vx {
namespace {

using test::LayoutProblems;
using test::Shoot;

// Shows the widget, checks it (page by page for a tab widget) and closes it.
void Check(QWidget* w, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QCoreApplication::processEvents();
  auto* tabs = w->findChild<QTabWidget*>();
  const int pages = tabs ? tabs->count() : 1;
  for (int i = 0; i < pages; ++i) {
    QString shot = name;
    if (tabs) {
      tabs->setCurrentIndex(i);
      QCoreApplication::processEvents();
      shot += "-" + tabs->tabText(i).remove(' ').remove('/');
    }
    SCOPED_TRACE(shot.toStdString());
    for (const std::string& p : LayoutProblems(w)) ADD_FAILURE() << p;
    Shoot(w, shot);
  }
  w->close();
}

class DialogLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) VX_MISSING("no display (the test run provides Xvfb)");
    test::GuiApp();
    ResetProgramState();
    SetUiHooks(&hooks_);
    ASSERT_TRUE(CheckOpenGLLibraries());
    // A loaded part with a long name, as the sort dialog shows it.
    g.Scene.Files.resize(2);
    g.Scene.FileCount = 1;
    g.Scene.Files[1].Name = "gear_housing_left.stl";
    g.Scene.CurrentFileIndex = 1;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  TScriptedHooks hooks_;
};

TEST_F(DialogLayout, TheProgramsOwnDialogs) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  } rows[] = {
      {"AboutBox", [] { return std::make_unique<TAboutBox>(); }},
      {"TipDialogBox", [] { return std::make_unique<TTipDialogBox>(); }},
      {"UpdateBox-manual", [] { return std::make_unique<TUpdateBox>("8: 8.53", false); }},
      {"UpdateBox-automatic", [] { return std::make_unique<TUpdateBox>("9: 9.0", true); }},
      {"UpdateBox-both",
       [] {
         g.Startup.UpdateInfoUrl = "https://www.vexlora.example/news";
         return std::make_unique<TUpdateBox>("8: 8.54\n9: 9.0", true);
       }},
      {"BackGroundBox", [] { return std::make_unique<TBackGroundBox>(TBackgroundHost{}); }},
      {"PreferencesBox", [] { return std::make_unique<TPreferencesBox>(); }},
      {"EnterStringBox", [] { return std::make_unique<TEnterStringBox>(); }},
      {"OptionsBox",
       [] {
         auto box = std::make_unique<TOptionsBox>();
         for (int i = 0; i < 3; ++i) box->Option(i)->show();
         return box;
       }},
      {"Scale2DBox", [] { return std::make_unique<TScale2DBox>(); }},
      {"Imp_ChosePageBox",
       [] {
         return std::make_unique<TImp_ChosePageBox>(
             std::vector<std::string>{"Page 1", "Page 2", "A page name of 20 ch"});
       }},
      {"SortTreeBox", [] { return std::make_unique<TSortTreeBox>(nullptr); }},
      {"MoveShellsBox",
       [] {
         // A destination dialog that outlives its box, as the element commands hold it.
         static TDestinationDialog dialog;
         dialog = TDestinationDialog();
         dialog.Caption = "Rearrange Elements - Select new Destination";
         dialog.Nodes = {{"gear_housing_left.stl", 2, -1, -1, true},
                         {"bearing assembly with a long name", 4, -1, 0, true}};
         dialog.Chosen = 0;
         return std::make_unique<TMoveShellsBox>(nullptr, dialog);
       }},
      {"MoveShellsBox-group",
       [] {
         static TDestinationDialog dialog;
         dialog = TDestinationDialog();
         dialog.Mode = TDestinationDialog::GroupMode;
         dialog.Caption = "Combine Shells - Select new Destination";
         dialog.NameText = "Group";
         dialog.Nodes = {{"gear_housing_left.stl", 2, -1, -1, true},
                         {"bearing assembly with a long name", 4, -1, 0, true},
                         {"Group", 0, -1, 0, false}};
         dialog.Initial = dialog.Chosen = 0;
         dialog.Group = 2;
         return std::make_unique<TMoveShellsBox>(nullptr, dialog);
       }},
      {"EnterCViewNameBox", [] { return std::make_unique<TEnterCViewNameBox>(); }},
      {"FindElementBox", [] { return std::make_unique<TFindElementBox>(); }},
      {"CViewEditorBox", [] { return std::make_unique<TCViewEditorBox>(); }},
      {"AnimationBox",
       [] {
         // Views and animations with long names, as the dialog lists them.
         for (const char* name : {"front view of the housing", "top", "an exploded view"}) {
           TcView v;
           v.Name = name;
           g.Scene.CustomViews.push_back(v);
         }
         TAnimation a;
         a.Name = "presentation of the gear housing";
         a.ViewIndices = {0, 1, 2};
         a.Times = {0, 1.5f, 12.25f};
         g.Scene.Animations.push_back(a);
         return std::make_unique<TAnimationBox>();
       }},
      {"AviCodecBox", [] { return std::make_unique<TAviCodecBox>(TAviCompression{}); }},
      {"ChangeToleranceBox-plane",
       [] {
         return std::make_unique<TChangeToleranceBox>(
             "PlaneTolerance", "Change Plane Tolerance",
             "Selection of planar areas is limited to those\nTriangles that are approximately "
             "co-planer\nwithin the Tolerance Angle, as measured\nfrom the selected reference "
             "Triangle.",
             2.0f);
       }},
      {"ChangeAngleBox-wire",
       [] { return std::make_unique<TChangeAngleBox>(WireFrameAngleSetup()); }},
      {"ChangeAngleBox-smooth",
       [] { return std::make_unique<TChangeAngleBox>(SmoothAngleSetup()); }},
      {"ChangeAngleBox-2d", [] { return std::make_unique<TChangeAngleBox>(Resolution2DSetup()); }},
      {"NoteBox", [] { return std::make_unique<TNoteBox>(); }},
      {"ColorPickDlg", [] { return std::unique_ptr<QWidget>(new TColorPickDlg(nullptr)); }},
      {"NewSceneBox", [] { return std::make_unique<TNewSceneBox>(true, true, true, false); }},
      {"LicenseTermsBox", [] { return std::make_unique<TLicenseTermsBox>(); }},
      {"File_PublishPDFBox", [] { return std::make_unique<TFile_PublishPDFBox>(); }},
      {"StartExeBox-message",
       [] { return std::make_unique<TStartExeBox>("Welcome to the assembly.", false); }},
      {"StartExeBox-viewer", [] { return std::make_unique<TStartExeBox>("", true); }},
      {"ImportWindow",
       [] {
         TImportWindowView view;
         view.TypeLabel = "Import STL - File";
         view.Label1 = "Triangles: 1234567";
         view.Label1Visible = true;
         view.FileName = "gear_housing_left.stl";
         return std::make_unique<TImp_FormWindow>(view);
       }},
  };
  for (const auto& r : rows) {
    std::unique_ptr<QWidget> w = r.make();
    if (auto* pick = dynamic_cast<TColorPickDlg*>(w.get())) {
      // The popup deletes itself when it closes.
      pick->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    Check(w.get(), QString::fromLatin1(r.name));
  }
}

TEST_F(DialogLayout, ThePropertyEditorOverAnAssembly) {
  // Shells in two levels of assemblies and one directly under the file; without facets each
  // shows the swatch of several colours.
  TFileSet& file = g.Scene.Files[1];
  const char* shells[][2] = {{"bearing housing with a rather long name", "bearing assembly+:+"},
                             {"inner ring", "bearing assembly+:+races+:+"},
                             {"outer ring", "bearing assembly+:+races+:+"},
                             {"bolt", ""}};
  file.Shells.resize(5);
  file.ShellCount = 4;
  for (int i = 0; i < 4; ++i) {
    file.Shells[static_cast<size_t>(i) + 1].Name = shells[i][0];
    file.Shells[static_cast<size_t>(i) + 1].Path = shells[i][1];
  }
  file.Shells[4].Transparent = 1;
  RebuildElementTree();
  RefreshElementList();
  auto box = std::make_unique<TPropertyEditor>(TPropertyEditorHost{});
  Check(box.get(), QStringLiteral("PropertyEditor"));
  box->resize(box->minimumSize());
  Check(box.get(), QStringLiteral("PropertyEditor-smallest"));
}

TEST_F(DialogLayout, MessageBoxesWithAndWithoutTheCheckBox) {
  const struct {
    const char* name;
    const char* text;
    TMsgDlgType type;
    uint32_t buttons;
    bool check;
  } rows[] = {
      {"Message-close", "Save changes?", TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel, true},
      {"Message-close-plain", "Save changes?", TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel,
       false},
      {"Message-hardware",
       "Enabling Hardware Acceleration may result in graphical Problems.\r\n\r\nIf you try "
       "Hardware Acceleration first time on this computer,\r\nits advised to save your changes in "
       "all open Programs before continuing.",
       TMsgDlgType::Warning, mbOK, true},
      {"Message-error", "Please enter a Value between 0 and 360 degrees", TMsgDlgType::Error, mbYes,
       false},
      {"Message-info", "To show Annotations the Explosion will be collapsed.",
       TMsgDlgType::Information, mbOK, true},
      {"Message-all", "File exists. Overwrite?", TMsgDlgType::Confirmation,
       mbYes | mbNo | mbAll | mbCancel, false},
      // The refusals of odd files, failed saves and CAD imports that needed too much or hung.
      {"Message-not-regular",
       "I/O error while opening a File\r\n/home/engineer/projects/site/incoming/pipe.stl is not a "
       "regular file.",
       TMsgDlgType::Error, mbOK, false},
      {"Message-disk-full", "I/O error while saving a File\r\nThe disk is full.",
       TMsgDlgType::Error, mbOK, false},
      {"Message-import-memory",
       "Import Error!\r\nThe file needs more memory than the import may use (4 GB): try a larger "
       "chord height.",
       TMsgDlgType::Error, mbOK, false},
      {"Message-import-silent",
       "Import Error!\r\nThe CAD import stopped answering: nothing came from it for 30 seconds, "
       "so it was ended and the file was not imported.",
       TMsgDlgType::Error, mbOK, false},
  };
  for (const auto& r : rows) {
    std::unique_ptr<QMessageBox> box = BuildMessageBox(nullptr, r.text, r.type, r.buttons, r.check);
    Check(box.get(), QString::fromLatin1(r.name));
  }
}

}  // namespace
}  // namespace vx

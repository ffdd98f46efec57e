// Every dialog of the program on a real display (Xvfb in the test run): shown as a user sees it,
// no two of its visible controls overlap, none sticks out of the dialog, and every text fits
// its control (labels, buttons, check boxes, group titles, tabs, caption bars). Dialogs with
// pages are checked page by page. With VX_SHOT_DIR set, each one is also saved as a PNG there.
#include "app/caption_panel.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/background_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/change_tolerance_box.h"
#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/enter_string_box.h"
#include "app/dialogs/import_window.h"
#include "app/dialogs/license_terms_box.h"
#include "app/dialogs/new_scene_box.h"
#include "app/dialogs/note_box.h"
#include "app/dialogs/options_box.h"
#include "app/dialogs/preferences_box.h"
#include "app/dialogs/scale_2d_box.h"
#include "app/dialogs/sort_tree_box.h"
#include "app/dialogs/start_exe_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/dialogs/update_box.h"
#include "app/qt_hooks.h"
#include "display/gl_library.h"
#include "gui_fixture.h"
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

// Widgets that only hold others (panels, group boxes, pages); every other widget is a control
// that draws its own insides and is checked as one piece.
bool IsContainer(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w) ||
         qobject_cast<const QTabWidget*>(w) || qobject_cast<const QDialogButtonBox*>(w) ||
         dynamic_cast<const TColorPicker*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
         w->metaObject() == &QFrame::staticMetaObject;
}

struct TPiece {
  QWidget* Widget;
  QRect Rect;  // in the dialog's coordinates
};

// A label without text or picture shows nothing.
bool ShowsNothing(const QWidget* w) {
  auto* l = qobject_cast<const QLabel*>(w);
  return l && l->text().isEmpty() && l->pixmap().isNull();
}

void Collect(QWidget* top, QWidget* w, std::vector<TPiece>& pieces) {
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!c->isVisibleTo(top) || c->isWindow() || ShowsNothing(c)) continue;
    const QRect r(c->mapTo(top, QPoint(0, 0)), c->size());
    if (!IsContainer(c)) {
      pieces.push_back({c, r});
      continue;
    }
    if (qobject_cast<QGroupBox*>(c)) pieces.push_back({c, r});
    Collect(top, c, pieces);
  }
}

bool IsAncestor(const QWidget* a, const QWidget* b) {
  for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
    if (p == a) return true;
  return false;
}

QString NameOf(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  if (auto* l = qobject_cast<const QLabel*>(w)) n += " \"" + l->text().left(30) + "\"";
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) n += " \"" + b->text() + "\"";
  return n;
}

// Whether the text of a control fits it; empty when it does, else what is wrong.
QString TextProblem(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->pixmap().isNull() == false) return {};
    const QRect room = l->contentsRect();
    const QRect need = l->wordWrap()
                           ? QRect(0, 0, room.width(), l->heightForWidth(room.width()))
                           : fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, l->text());
    if (need.width() > room.width() + 1 || need.height() > room.height() + 1)
      return QString("needs %1 x %2, has %3 x %4")
          .arg(need.width())
          .arg(need.height())
          .arg(room.width())
          .arg(room.height());
    return {};
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    const QSize hint = b->sizeHint();
    const bool tool = qobject_cast<QToolButton*>(w) != nullptr;
    QString text = b->text();
    text.remove('&');
    const int need =
        qobject_cast<QPushButton*>(w) || tool ? fm.horizontalAdvance(text) + 6 : hint.width();
    if (need > b->width() || fm.height() > b->height())
      return QString("needs %1 wide, has %2").arg(need).arg(b->width());
    return {};
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (fm.horizontalAdvance(g->title()) + 12 > g->width()) return "title cut off";
    return {};
  }
  if (auto* t = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < t->count(); ++i)
      if (fm.horizontalAdvance(t->tabText(i)) > t->tabRect(i).width() ||
          !t->rect().contains(t->tabRect(i)))
        return "tab \"" + t->tabText(i) + "\" cut off";
    return {};
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (fm.horizontalAdvance(c->currentText()) + 16 > c->width()) return "text cut off";
    return {};
  }
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    if (fm.horizontalAdvance(s->text()) + 16 > s->width()) return "value cut off";
    return {};
  }
  if (auto* p = qobject_cast<TCaptionPanel*>(w)) {
    const TCaptionLayout l = CaptionBarLayout(p->Title(), p->width(), p->fontMetrics().height());
    if (l.TextX + p->fontMetrics().horizontalAdvance(p->Caption()) > p->width())
      return "caption cut off";
    return {};
  }
  return {};
}

// Everything wrong with the dialog as it shows now.
std::vector<std::string> LayoutProblems(QWidget* top) {
  std::vector<TPiece> pieces;
  Collect(top, top, pieces);
  std::vector<std::string> problems;
  const QRect inside = top->rect();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPiece& a = pieces[i];
    if (!inside.contains(a.Rect))
      problems.push_back((NameOf(a.Widget) + " sticks out of the dialog").toStdString());
    const QString text = TextProblem(a.Widget);
    if (!text.isEmpty()) problems.push_back((NameOf(a.Widget) + ": " + text).toStdString());
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      const TPiece& b = pieces[j];
      if (IsAncestor(a.Widget, b.Widget) || IsAncestor(b.Widget, a.Widget)) continue;
      const QRect common = a.Rect.intersected(b.Rect);
      if (common.width() > 0 && common.height() > 0)
        problems.push_back((NameOf(a.Widget) + " overlaps " + NameOf(b.Widget)).toStdString());
    }
  }
  return problems;
}

void Shoot(QWidget* w, const QString& name) {
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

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
      {"SortTreeBox", [] { return std::make_unique<TSortTreeBox>(nullptr); }},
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
  };
  for (const auto& r : rows) {
    std::unique_ptr<QMessageBox> box = BuildMessageBox(nullptr, r.text, r.type, r.buttons, r.check);
    Check(box.get(), QString::fromLatin1(r.name));
  }
}

}  // namespace
}  // namespace vx

// The build-platform layout through the real window: Tools > RP Layout opens its page (laid out
// cleanly) with the platform drawn, Done and the item close it; Auto Position moves the parts onto
// the platform (their places and the picture change) and Undo puts them back; a face picked in
// the view turns onto the chosen axis; the platform dialog refuses a bad value with its message
// and the field focused, creates a good platform and stores the list on Ok.
#include "display/projection.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "model/globals.h"
#include "model/rp_platform.h"
#include "model/scene_files.h"
#include "model/settings_storage.h"
#include "support/dialog_script.h"
#include "tools/rp_layout_tool.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::LayoutProblems;
using test::Shoot;
using test::TDialogScript;

class RPLayoutWindow : public test::GuiWindowTest {
 protected:
  void ClickView(TglRender& w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
  static void ExpectBoxAt(int file, float x, float y, float z) {
    const TFileSet& fs = FileAt(file);
    EXPECT_NEAR(fs.BoxMin.X, x, 1e-3) << fs.Name;
    EXPECT_NEAR(fs.BoxMin.Y, y, 1e-3) << fs.Name;
    EXPECT_NEAR(fs.BoxMin.Z, z, 1e-3) << fs.Name;
  }
};

TEST_F(RPLayoutWindow, TheMenuItemOpensThePageWithThePlatformAndDoneClosesIt) {
  TglRender w;
  OpenWindow(w);
  const QImage before = Frame(w);
  QAction* item = w.Action(QStringLiteral("ToolRPLayout_MI"));
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.RPLayout);
  EXPECT_TRUE(item->isChecked());
  auto* page = Control<QWidget>(w, "LayoutPanel");
  ASSERT_TRUE(page->isVisible());
  for (const std::string& problem : LayoutProblems(page)) ADD_FAILURE() << problem;
  Shoot(page, QStringLiteral("LayoutPanel"));
  auto* controls = Control<QWidget>(w, "LayoutPanelControls");
  for (const std::string& problem : LayoutProblems(controls)) ADD_FAILURE() << problem;
  Shoot(controls, QStringLiteral("LayoutPanelControls"));
  EXPECT_EQ(Control<QComboBox>(w, "RP_SystemCBox")->currentText(), QStringLiteral("Default"));
  EXPECT_EQ(Control<QLabel>(w, "RP_SystemLabel1")->text(),
            QStringLiteral(" 350.000   350.000   350.000 "));
  EXPECT_EQ(Control<QLineEdit>(w, "RP_SnapZmin")->text(), QStringLiteral("10.50"));
  EXPECT_EQ(Control<QPushButton>(w, "RP_DoAlign")->text(), QStringLiteral("Align to Z-"));
  EXPECT_FALSE(Control<QPushButton>(w, "RP_DoAlign")->isEnabled());
  EXPECT_TRUE(Control<QWidget>(w, "DragNTransPanel")->isVisible());
  EXPECT_FALSE(w.Action(QStringLiteral("MM_View_Section"))->isEnabled());
  const QImage open = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("LayoutPlatform"));
  EXPECT_GT(DifferentPixels(before, open), 2000) << "the platform is drawn";
  Control<QPushButton>(w, "LayoutDone")->click();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.RPLayout);
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(page->isVisible());
  EXPECT_TRUE(Control<QWidget>(w, "ShellPanel")->isVisible());
  EXPECT_TRUE(w.Action(QStringLiteral("MM_View_Section"))->isEnabled());
  // The item toggles: opened again and closed by it.
  item->trigger();
  Settle();
  EXPECT_TRUE(page->isVisible());
  item->trigger();
  Settle();
  EXPECT_FALSE(g.UiState.Tools.RPLayout);
}

TEST_F(RPLayoutWindow, AutoPositionMovesThePartsOntoThePlatformAndUndoPutsThemBack) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{test::WriteBox("vx_gui_rp_second.stl", 3.0f, 7.0f)}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  w.Action(QStringLiteral("ToolRPLayout_MI"))->trigger();
  Settle();
  ASSERT_TRUE(g.UiState.Tools.RPLayout);
  const QImage before = Frame(w);
  Control<QPushButton>(w, "RP_AutoPos")->click();
  Settle();
  // The larger box (4 wide) first, the cube of 2 beside it; both at the platform's Z0.
  ExpectBoxAt(2, 5, 5, 10.5f);
  ExpectBoxAt(1, 11, 5, 10.5f);
  EXPECT_TRUE(hooks_.LastMessage().empty()) << hooks_.LastMessage();
  const QImage packed = Frame(w);
  Shoot(w.OpenGLPanel(), QStringLiteral("LayoutPacked"));
  EXPECT_GT(DifferentPixels(before, packed), 200);
  auto* undo = Control<QPushButton>(w, "RP_Undo");
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  Settle();
  ExpectBoxAt(1, -1, -1, -1);
  ExpectBoxAt(2, 3, 3, 3);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_GT(DifferentPixels(packed, Frame(w)), 200);
  // "All" puts both down at a typed height.
  auto* zmin = Control<QLineEdit>(w, "RP_SnapZmin");
  zmin->setFocus();
  zmin->selectAll();
  QTest::keyClicks(zmin, QStringLiteral("2,5"));
  Control<QPushButton>(w, "RP_SnapAll")->click();
  Settle();
  ExpectBoxAt(1, -1, -1, 2.5f);
  ExpectBoxAt(2, 3, 3, 2.5f);
  Control<QPushButton>(w, "LayoutDone")->click();
  Settle();
}

TEST_F(RPLayoutWindow, APickedFaceTurnsOntoTheChosenAxis) {
  TglRender w;
  OpenWindow(w);
  // A part large enough to be hit beside the platform's size.
  hooks_.OpenAnswers = {{test::WriteBox("vx_gui_rp_large.stl", 20.0f, 170.0f)}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  w.Action(QStringLiteral("ToolRPLayout_MI"))->trigger();
  Settle();
  Control<QPushButton>(w, "RP_AlignRefPlane")->click();
  Settle();
  ASSERT_TRUE(g.Pick.Modes.PickModeRPAlign);
  // The click on the middle of the large box's top.
  Frame(w);
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 top;
  ASSERT_TRUE(ProjectToWindow(m, 95, 95, 170, top));
  ClickView(w, QPoint(static_cast<int>(std::lround(top.X)),
                      m.Viewport.Height - static_cast<int>(std::lround(top.Y))));
  ASSERT_FALSE(g.Pick.PickRecord[1].Facets.empty());
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
  EXPECT_FALSE(g.Pick.Modes.PickModeRPAlign) << "the pick ends with the face";
  auto* align = Control<QPushButton>(w, "RP_DoAlign");
  ASSERT_TRUE(align->isEnabled());
  auto* axis = Control<QComboBox>(w, "RP_AlignTo");
  axis->setCurrentIndex(0);  // X+
  Settle();
  EXPECT_EQ(align->text(), QStringLiteral("Align to X+"));
  const TFacet* face = g.Pick.PickRecord[1].Facets.front();
  EXPECT_NEAR(face->Normal.Z, 1, 1e-4) << "the top was picked";
  const QImage before = Frame(w);
  align->click();
  Settle();
  EXPECT_NEAR(face->Normal.X, 1, 1e-4);
  EXPECT_TRUE(Control<QPushButton>(w, "RP_Undo")->isEnabled());
  EXPECT_GT(DifferentPixels(before, Frame(w)), 200) << "the part is drawn turned";
  Control<QPushButton>(w, "LayoutDone")->click();
  Settle();
}

TEST_F(RPLayoutWindow, ThePlatformDialogRefusesABadValueAndStoresANewPlatform) {
  TMemorySettingsBackend store;
  SetSettingsBackend(&store);
  {
    TglRender w;
    OpenWindow(w);
    w.Action(QStringLiteral("ToolRPLayout_MI"))->trigger();
    Settle();
    int shown = 0;
    TDialogScript script(
        {{QStringLiteral("RPSystemBox"), [&](QDialog& d) {
            ++shown;
            test::ShowForScript(d);
            auto* panel = d.findChild<QWidget*>(QStringLiteral("Panel_newSystem"));
            EXPECT_FALSE(panel->isVisible());
            for (const std::string& problem : LayoutProblems(&d)) ADD_FAILURE() << problem;
            Shoot(&d, QStringLiteral("RPSystemBox"));
            // The only platform cannot go.
            d.findChild<QPushButton*>(QStringLiteral("Button_Delete"))->click();
            EXPECT_EQ(hooks_.LastMessage(), "You cannot delete all Platforms!");
            d.findChild<QPushButton*>(QStringLiteral("Button_New"))->click();
            EXPECT_TRUE(panel->isVisible());
            for (const std::string& problem : LayoutProblems(&d)) ADD_FAILURE() << problem;
            Shoot(&d, QStringLiteral("RPSystemBoxNew"));
            auto* z0 = d.findChild<QLineEdit*>(QStringLiteral("z0_edit"));
            auto* x = d.findChild<QLineEdit*>(QStringLiteral("x_Edit"));
            z0->setText(QStringLiteral("0"));
            d.findChild<QPushButton*>(QStringLiteral("Button_Create"))->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(hooks_.LastMessage(), "Please enter a numeric Value for Z0 (0..100)!");
            EXPECT_EQ(d.focusWidget(), z0);
            EXPECT_EQ(g.Store.PlatformListEdit.size(), 2u) << "nothing created";
            EXPECT_TRUE(panel->isVisible());
            z0->setText(QStringLiteral("12,5"));
            x->setText(QStringLiteral("200"));
            d.findChild<QLineEdit*>(QStringLiteral("name_Edit"))->setText(QStringLiteral("Small"));
            d.findChild<QPushButton*>(QStringLiteral("Button_Create"))->click();
            EXPECT_FALSE(panel->isVisible());
            auto* systems = d.findChild<QComboBox*>(QStringLiteral("RP_System"));
            EXPECT_EQ(systems->count(), 2);
            EXPECT_EQ(systems->currentText(), QStringLiteral("Small"));
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("RP_Label2"))->text(),
                      QStringLiteral(" 12.5000"));
            // A third one, deleted again: the new last one is chosen.
            d.findChild<QPushButton*>(QStringLiteral("Button_New"))->click();
            d.findChild<QLineEdit*>(QStringLiteral("name_Edit"))->setText(QStringLiteral("Other"));
            d.findChild<QPushButton*>(QStringLiteral("Button_Create"))->click();
            EXPECT_EQ(systems->count(), 3);
            hooks_.Answers = {mrYes};
            d.findChild<QPushButton*>(QStringLiteral("Button_Delete"))->click();
            EXPECT_EQ(hooks_.LastMessage(), "Are you sure you want to delete: Other ?");
            EXPECT_EQ(systems->count(), 2);
            EXPECT_EQ(systems->currentText(), QStringLiteral("Small"));
            d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
            return d.result();
          }}});
    Control<QPushButton>(w, "RP_SystemsSetup")->click();
    Settle();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(g.Store.PlatformList.size(), 3u);
    EXPECT_EQ(g.Store.PlatformList[0].Name, "Small");
    EXPECT_EQ(g.Settings.CurrentPlatform, 2);
    auto* combo = Control<QComboBox>(w, "RP_SystemCBox");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Small"));
    EXPECT_EQ(Control<QLabel>(w, "RP_SystemLabel1")->text(),
              QStringLiteral(" 200.000   350.000   350.000 "));
    EXPECT_EQ(Control<QLineEdit>(w, "RP_SnapZmin")->text(), QStringLiteral("12.50"));
    Control<QPushButton>(w, "LayoutDone")->click();
    Settle();
  }
  SetSettingsBackend(nullptr);
  // Stored as "Pf1" and "Pf2", 52 bytes each, the name with its length byte first.
  const auto& values = store.User.SubKeys["Platforms"].Values;
  ASSERT_EQ(values.size(), 2u);
  ASSERT_TRUE(values.count("Pf2"));
  const std::vector<uint8_t>& bytes = values.at("Pf2").Bytes;
  ASSERT_EQ(bytes.size(), kRPPlatformBytes);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 6), "Small");
  const TRPPlatform read = DecodeRPPlatform(bytes.data());
  EXPECT_EQ(read.SizeX, 200);
  EXPECT_EQ(read.PartZ0, 12.5f);
  EXPECT_EQ(read.SpaceBetweenParts, 5);
  EXPECT_EQ(read.FieldsY, 10);
}

}  // namespace
}  // namespace vx

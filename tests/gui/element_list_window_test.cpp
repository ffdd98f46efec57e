// The element list in the window on a real display: the list control over a loaded assembly, its
// buttons, the Element List menu, the context menus of the view and of the list, and the custom
// views box, driven by synthetic mouse and key events and checked against the scene and the
// frame read back from the view.
#include "app/window/element_list_controller.h"
#include "gui_fixture.h"
#include "support/dialog_script.h"

#include "app/gl_panel.h"
#include "app/panels/custom_views_box.h"
#include "app/panels/element_list_view.h"
#include "display/pick.h"
#include "elements/element_list.h"
#include "model/display_records.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/view_records.h"
#include "support/temp_dir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::DifferentPixels;
using test::Spin;

class ElementListWindow : public test::GuiWindowTest {
 protected:
  // The window with the assembly loaded beside the command line's box (file 2, active).
  void Open(TglRender& w) {
    OpenWindow(w);
    w.ExplorerDropDropped({test::WriteAssembly()});
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << hooks_.LastMessage();
    list_ = w.findChild<TElementListWidget*>(QStringLiteral("ShellListView"));
    ASSERT_NE(list_, nullptr);
  }
  void Close(TglRender& w) {
    hooks_.Answers = {mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < ElementRowCount(); ++r) rows.push_back(RowNode(r)->Name);
    return rows;
  }
  int RowNamed(const std::string& name) const {
    for (int r = 0; r < ElementRowCount(); ++r)
      if (RowNode(r)->Name == name) return r;
    return -1;
  }
  // A left press and release on row `row` at x (from the row's left edge), with modifiers.
  void ClickRow(int row, int x, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QRect r = list_->visualRect(list_->model()->index(row, 0));
    const QPointF p(r.left() + x, r.center().y());
    QWidget* vp = list_->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, mods);
    QCoreApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, mods);
    QCoreApplication::sendEvent(vp, &release);
    QApplication::processEvents();
  }
  // A click on a row's caption.
  void SelectRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    ClickRow(row, RowContentLeft(RowNode(row)) + 40, mods);
  }
  // The views saved from now on are new views named `names`, in turn.
  static void NameNewViews(TglRender& w, std::vector<std::string> names) {
    w.ElementList().AskViewName = [names = std::move(names)](std::string& name,
                                                             int& overwrite) mutable {
      name = names.front();
      names.erase(names.begin());
      overwrite = -1;
      return true;
    };
  }
  static TShell* ShellNamed(const std::string& name) {
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= FileAt(f).ShellCount; ++s)
        if (ShellAt(f, s).Name == name) return &ShellAt(f, s);
    return nullptr;
  }
  TElementListWidget* list_ = nullptr;
};

// Clicks a control of the window by its object name (a tool button or a menu item).
void Click(TglRender& w, const char* name) {
  if (auto* b = w.findChild<QToolButton*>(QString::fromLatin1(name))) {
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
  } else {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
  }
  QApplication::processEvents();
}

TEST_F(ElementListWindow, TheButtonsShowHideAndRestyleTheSelectedShellsInTheFrame) {
  TglRender w;
  Open(w);
  ASSERT_EQ(Rows().size(), 6u) << "two files, one shell and three shells";
  const QImage before = Frame(w);
  SelectRow(4);  // file 2, its second shell
  ASSERT_TRUE(RowSelected(4));
  TShell& picked = ShellAt(2, RowNode(4)->ShellIndex);
  struct TCase {
    const char* Control;
    bool Visible;
    int RenderMode;
    bool Transparent;
    bool FrameChanges;
  };
  const TCase cases[] = {
      {"EList_Function_Hide", false, kModeOfView, false, true},
      {"EList_Function_UndoShowHide", true, kModeOfView, false, false},
      {"EList_Function_SM_WireFrame", true, kModeWireFrame, false, true},
      {"EList_Function_SM_Shade", true, kModeShaded, false, false},
      {"EList_Function_SM_Reset", true, kModeOfView, false, false},
      {"EList_Function_TransparencyOn", true, kModeOfView, true, true},
      {"EList_Function_TransparencyOff", true, kModeOfView, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Control);
    SelectRow(4);
    Click(w, c.Control);
    EXPECT_EQ(picked.Visible != 0, c.Visible);
    EXPECT_EQ(picked.RenderMode, c.RenderMode);
    EXPECT_EQ(picked.Transparent != 0, c.Transparent);
    EXPECT_EQ(DifferentPixels(before, Frame(w)) > 0, c.FrameChanges);
  }
  SelectRow(4);
  Click(w, "EList_Function_ShowOnly");
  EXPECT_EQ(picked.Visible, 1);
  EXPECT_EQ(ShellAt(1, 1).Visible, 0);
  EXPECT_EQ(ShellAt(2, RowNode(3)->ShellIndex).Visible, 0);
  Click(w, "EList_Function_HideAll");
  EXPECT_EQ(picked.Visible, 0);
  Click(w, "EList_Function_ShowAll");
  EXPECT_EQ(ShellAt(1, 1).Visible, 1);
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "everything shown as at the start";

  // New Color takes the colour chosen in the form's colour dialog.
  SelectRow(4);
  {
    test::TDialogScript script({{QStringLiteral("ColorDialog"), [](QDialog& d) {
                                   static_cast<QColorDialog&>(d).setCurrentColor(QColor(255, 0, 0));
                                   d.accept();
                                   return static_cast<int>(QDialog::Accepted);
                                 }}});
    Click(w, "EList_Function_NewColor");
  }
  const QImage red = Frame(w);
  EXPECT_GT(DifferentPixels(before, red), 100);
  int reddish = 0;
  for (int y = 0; y < red.height(); ++y)
    for (int x = 0; x < red.width(); ++x) {
      const QColor p = red.pixelColor(x, y);
      reddish += p.red() > 2 * p.green() + 20 && p.red() > 2 * p.blue() + 20;
    }
  EXPECT_GT(reddish, 100);

  // The dialog starts on the colour the selected shells share (one shell, or a file of shells
  // of one colour); shells of different colours start it on the colour chosen last.
  const struct {
    int Row;
    QColor Starts, Chosen;
  } starts[] = {
      {4, QColor(255, 0, 0), QColor(255, 0, 0)},  // the red shell
      {2, QColor(255, 0, 0), QColor(0, 0, 255)},  // file 2: one red shell, two of its own colour
      {1, QColor(), QColor(0, 200, 0)},           // file 1's shell (its own colour) turns green
      {2, QColor(0, 0, 255), QColor(0, 0, 255)},  // file 2, all blue, after green was chosen
  };
  for (const auto& c : starts) {
    SCOPED_TRACE(c.Row);
    SelectRow(c.Row);
    QColor started;
    test::TDialogScript script({{QStringLiteral("ColorDialog"), [&](QDialog& d) {
                                   auto& dialog = static_cast<QColorDialog&>(d);
                                   started = dialog.currentColor();
                                   if (const char* dir = std::getenv("VX_SHOT_DIR"))
                                     d.grab().save(
                                         QString::fromLatin1(dir) +
                                         QStringLiteral("/colour_dialog_row%1.png").arg(c.Row));
                                   dialog.setCurrentColor(c.Chosen);
                                   d.accept();
                                   return static_cast<int>(QDialog::Accepted);
                                 }}});
    Click(w, "EList_Function_NewColor");
    if (c.Starts.isValid()) {
      EXPECT_EQ(started.rgb(), c.Starts.rgb()) << started.name().toStdString();
    }
  }
  if (const char* dir = std::getenv("VX_SHOT_DIR")) {
    w.findChild<QWidget*>(QStringLiteral("RightPanel"))
        ->grab()
        .save(QString::fromLatin1(dir) + QStringLiteral("/element_list_panel.png"));
  }
  Close(w);
}

TEST_F(ElementListWindow, UndoOfAHideKeepsTheSelectedRowSoTheNextCommandActsOnItAgain) {
  TglRender w;
  Open(w);
  const int part = 4;  // file 2, its second shell
  SelectRow(part);
  TShell& picked = ShellAt(2, RowNode(part)->ShellIndex);
  const QImage shown = Frame(w);
  Click(w, "EList_Function_Hide");
  ASSERT_EQ(picked.Visible, 0);
  const QImage hidden = Frame(w);
  EXPECT_GT(DifferentPixels(shown, hidden), 100);
  Click(w, "EList_Function_UndoShowHide");
  EXPECT_EQ(picked.Visible, 1);
  EXPECT_EQ(DifferentPixels(shown, Frame(w)), 0);
  // Only the part's row is selected, as before the undo: the file's row is not brought back.
  for (int r = 0; r < ElementRowCount(); ++r) EXPECT_EQ(RowSelected(r), r == part) << r;
  Click(w, "EList_Function_Hide");
  EXPECT_EQ(picked.Visible, 0);
  for (int f = 1; f <= g.Scene.FileCount; ++f)
    for (int s = 1; s <= FileAt(f).ShellCount; ++s)
      if (&ShellAt(f, s) != &picked) {
        EXPECT_EQ(ShellAt(f, s).Visible, 1) << f << " " << s;
      }
  EXPECT_EQ(DifferentPixels(hidden, Frame(w)), 0);
  Close(w);
}

// A view pixel whose pick (every file taking part) hits shell (file, shell); (-1, -1) if none.
QPoint PixelOfShell(QWidget* panel, int file, int shell) {
  for (int y = panel->height() / 4; y < panel->height(); y += 4)
    for (int x = 4; x < panel->width(); x += 4) {
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int f = 0, s = 0;
      if (PickFacet(x, y, hit, normal, facet, f, s, true, false, false) && f == file && s == shell)
        return {x, y};
    }
  return {-1, -1};
}

// A left click at view pixel p with the modifiers held.
void ClickView(TglRender& w, QPoint p, Qt::KeyboardModifiers mods) {
  QWidget* panel = w.OpenGLPanel();
  const QPointF at(p);
  QMouseEvent press(QEvent::MouseButtonPress, at, panel->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, mods);
  QCoreApplication::sendEvent(panel, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, panel->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, mods);
  QCoreApplication::sendEvent(panel, &release);
  QApplication::processEvents();
}

// The pixels of the frame that are plainly red.
int RedPixels(const QImage& frame) {
  int n = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const QColor c = frame.pixelColor(x, y);
      n += c.red() > 120 && c.green() < 60 && c.blue() < 60;
    }
  return n;
}

TEST_F(ElementListWindow, ShiftClickSelectsThePartsRowAndTheViewFlashesIt) {
  TglRender w;
  Open(w);
  ClearListSelectionQuiet();
  const QImage plain = Frame(w);
  const int red_before = RedPixels(plain);  // the triad's x axis
  const int left = RowOfNode(g.Scene.ElementTree.FindByIndex(2, 1));
  const int right = RowOfNode(g.Scene.ElementTree.FindByIndex(2, 2));
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  const QPoint on_left = PixelOfShell(w.OpenGLPanel(), 2, 1);
  const QPoint on_right = PixelOfShell(w.OpenGLPanel(), 2, 2);
  ASSERT_GE(on_left.x(), 0);
  ASSERT_GE(on_right.x(), 0);

  // Shift+click: the part's row alone is selected, and the part flashes red while the
  // highlight runs; then the frame is as before.
  ClickView(w, on_left, Qt::ShiftModifier);
  EXPECT_TRUE(RowSelected(left));
  EXPECT_EQ(SelectedRowCount(), 1);
  ASSERT_TRUE(w.HighlightRunning());
  const QImage flash = Frame(w);
  EXPECT_GT(RedPixels(flash), red_before + 200);
  EXPECT_GT(flash.pixelColor(on_left).red(), 2 * flash.pixelColor(on_left).green());
  ASSERT_TRUE(Spin([&] { return !w.HighlightRunning(); }));
  EXPECT_EQ(DifferentPixels(plain, Frame(w)), 0);

  // Ctrl+Shift adds a part; Shift+click on a selected part deselects its row.
  ClickView(w, on_right, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(RowSelected(left));
  EXPECT_TRUE(RowSelected(right));
  ClickView(w, on_left, Qt::ShiftModifier);
  EXPECT_FALSE(RowSelected(left));
  EXPECT_TRUE(RowSelected(right));
  ASSERT_TRUE(Spin([&] { return !w.HighlightRunning(); }));

  // Element List > Highlight selected Elements, through the menu: the selected part flashes.
  QMenu* menu = w.Menu(QStringLiteral("MM_ElementList"));
  QAction* item = w.Action(QStringLiteral("MM_EL_Highlight"));
  ASSERT_TRUE(menu && item && item->isEnabled());
  menu->popup(w.mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(Spin([&] { return menu->isVisible(); }));
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  ASSERT_TRUE(w.HighlightRunning());
  const QImage highlighted = Frame(w);
  EXPECT_GT(RedPixels(highlighted), red_before + 200);
  EXPECT_GT(highlighted.pixelColor(on_right).red(), 2 * highlighted.pixelColor(on_right).green());
  EXPECT_EQ(highlighted.pixelColor(on_left), plain.pixelColor(on_left)) << "only the selection";
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    highlighted.save(QString::fromLatin1(dir) + QStringLiteral("/highlight_selected.png"));
  ASSERT_TRUE(Spin([&] { return !w.HighlightRunning(); }));
  EXPECT_EQ(DifferentPixels(plain, Frame(w)), 0);

  // Element List > Pick Element, then a plain click: the picked part is selected and flashes.
  Click(w, "MM_EL_PickShell");
  ClickView(w, on_left, Qt::NoModifier);
  EXPECT_TRUE(RowSelected(left));
  EXPECT_FALSE(RowSelected(right));
  ASSERT_TRUE(w.HighlightRunning());
  EXPECT_GT(RedPixels(Frame(w)), red_before + 200);
  ASSERT_TRUE(Spin([&] { return !w.HighlightRunning(); }));
  Close(w);
}

TEST_F(ElementListWindow, TheElementListMenuRunsItsCommandsOnTheSelectedRows) {
  TglRender w;
  Open(w);
  Click(w, "MM_EL_CollapseAll");
  EXPECT_EQ(ElementRowCount(), 2);
  Click(w, "MM_EL_ExpandAll");
  EXPECT_EQ(ElementRowCount(), 6);

  SelectRow(1);  // the box's shell
  Click(w, "MM_EL_Activate");
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1);
  Click(w, "MM_EL_Highlight");
  EXPECT_EQ(g.Scene.HintShells.size(), 1u);
  EXPECT_TRUE(w.HighlightRunning());
  Click(w, "MM_EL_PickShell");
  EXPECT_TRUE(g.Pick.Modes.PickModeSelect);
  g.Pick.Modes.PickModeSelect = false;

  // Move Down, then Move Up: the shell and its selection go one row down and back.
  SelectRow(3);
  const int shell = RowNode(3)->ShellIndex;
  Click(w, "MM_EL_MoveDown");
  EXPECT_EQ(FirstSelectedRow(), 4);
  EXPECT_EQ(RowNode(4)->Name, ShellAt(2, RowNode(4)->ShellIndex).Name);
  Click(w, "MM_EL_MoveUp");
  EXPECT_EQ(FirstSelectedRow(), 3);
  EXPECT_EQ(RowNode(3)->ShellIndex, shell);

  // Sort by name, falling: the rows of the assembly read Shell 3, Shell 2, Shell 1.
  bool asked = false;
  w.ElementList().AskSortOptions = [&asked](TSortChoice& c) {
    asked = true;
    c.FileIndex = 0;
    c.Key = 5;
    c.Direction = 2;
    return true;
  };
  Click(w, "MM_EL_SortList");
  EXPECT_TRUE(asked);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.end()),
            (std::vector<std::string>{"Shell 3", "Shell 2", "Shell 1"}));

  // (Re)Arrange: the selected shell goes into the box's file.
  SelectRow(3);
  w.ElementList().ChooseDestination = [](TDestinationDialog& d) {
    for (size_t i = 0; i < d.Nodes.size(); ++i)
      if (d.Nodes[i].Parent < 0 && d.Nodes[i].Text == FileAt(1).Name)
        d.Chosen = static_cast<int>(i);
    return d.Chosen >= 0;
  };
  Click(w, "MM_EL_Arrange");
  ASSERT_EQ(g.Scene.FileCount, 2) << hooks_.LastMessage();
  EXPECT_EQ(FileAt(1).ShellCount, 2);
  EXPECT_EQ(FileAt(2).ShellCount, 2);

  // Combine: the two shells left in file 2 become one (the destination dialog answered OK).
  const int file2_first = RowOfNode(g.Scene.ElementTree.FindByIndex(2, 0)) + 1;
  SelectRow(file2_first);
  SelectRow(file2_first + 1, Qt::ControlModifier);
  ASSERT_EQ(g.UiState.SplitCombineTag, kSplitCombineCombine);
  w.ElementList().ChooseDestination = [](TDestinationDialog&) { return true; };
  Click(w, "MM_EL_SplitCombine");
  EXPECT_EQ(FileAt(2).ShellCount, 1);

  // Delete with Yes to the question: the box's second shell goes.
  SelectRow(2);
  ASSERT_TRUE(IsShellNode(RowNode(2)));
  hooks_.Answers = {mrYes};
  Click(w, "MM_EL_Delete");
  ASSERT_EQ(g.Scene.FileCount, 2);
  EXPECT_EQ(FileAt(1).ShellCount, 1);
  Close(w);
}

TEST_F(ElementListWindow, MouseAndKeysOnTheListExpandSelectAndToggleVisibility) {
  TglRender w;
  Open(w);
  // The expand box of file 2 collapses it; again expands it.
  ClickRow(2, RowContentLeft(RowNode(2)) + 6);
  EXPECT_EQ(ElementRowCount(), 3);
  ClickRow(2, RowContentLeft(RowNode(2)) + 6);
  EXPECT_EQ(ElementRowCount(), 6);
  // The visibility icon of a shell row hides the shell without selecting it.
  const QImage before = Frame(w);
  ClickRow(3, RowContentLeft(RowNode(3)) + 8);
  EXPECT_EQ(ShellAt(2, RowNode(3)->ShellIndex).Visible, 0);
  EXPECT_FALSE(RowSelected(3));
  EXPECT_GT(DifferentPixels(before, Frame(w)), 0);
  ClickRow(3, RowContentLeft(RowNode(3)) + 8);
  EXPECT_EQ(ShellAt(2, RowNode(3)->ShellIndex).Visible, 1);
  // Ctrl adds a row, Shift takes the range.
  SelectRow(3);
  SelectRow(5, Qt::ControlModifier);
  EXPECT_EQ(SelectedRowCount(), 2);
  SelectRow(1);
  SelectRow(4, Qt::ShiftModifier);
  EXPECT_EQ(SelectedRowCount(), 4);
  // Space toggles the selected rows' shells.
  SelectRow(5);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(list_, &space);
  EXPECT_EQ(ShellAt(2, RowNode(5)->ShellIndex).Visible, 0);
  // Find: "*ll 3" finds the third shell and selects it alone.
  SelectRow(1);
  Click(w, "EList_Function_FindInList");
  auto* find = w.findChild<QDialog*>(QStringLiteral("FindElementBox"));
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  find->findChild<QLineEdit*>(QStringLiteral("Find_Edit"))->setText(QStringLiteral("*ll 3"));
  find->findChild<QPushButton*>(QStringLiteral("Find_Button"))->click();
  QApplication::processEvents();
  ASSERT_EQ(SelectedRowCount(), 1);
  EXPECT_EQ(RowNode(FirstSelectedRow())->Name, "Shell 3");
  Close(w);
}

TEST_F(ElementListWindow, RenamingInPlaceWithAssemblyMarksPlacesTheShellInANewAssembly) {
  TglRender w;
  Open(w);
  SelectRow(4);
  const int shell = RowNode(4)->ShellIndex;
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QCoreApplication::sendEvent(list_, &f2);
  QApplication::processEvents();
  auto* editor = list_->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  editor->setText(QStringLiteral("+:+wheels-:-left wheel+:+"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(editor, &enter);
  ASSERT_TRUE(Spin([shell] { return ShellAt(2, shell).Name == "left wheel"; }));
  // The path keeps the (empty) level before the typed one; the tree skips empty levels.
  EXPECT_EQ(ShellAt(2, shell).Path, "+:+wheels+:+");
  const TVTNode* node = g.Scene.ElementTree.FindByIndex(2, shell);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->Parent, nullptr);
  EXPECT_EQ(node->Parent->Name, "wheels") << "the shell hangs below the new assembly";
  EXPECT_GE(RowNamed("wheels"), 0) << "the new assembly is a row";
  EXPECT_TRUE(FileAt(2).Modified);
  Close(w);
}

TEST_F(ElementListWindow, TheViewsContextMenusHideTheClickedShellAndShowHiddenOnes) {
  TglRender w;
  Open(w);
  auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
  ASSERT_NE(panel, nullptr);
  auto right_click = [panel](int x, int y) {
    const QPointF p(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, p, panel->mapToGlobal(p), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, panel->mapToGlobal(p), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
    QApplication::processEvents();
    return panel->Input()->LastPopup();
  };
  // The model's middle: some shell is under the centre.
  const int cx = panel->width() / 2, cy = panel->height() / 2;
  QMenu* menu = right_click(cx, cy);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("PM_RightMouse"));
  menu->findChild<QAction*>(QStringLiteral("PM_RM_ShowHide"))->trigger();
  menu->close();
  QApplication::processEvents();
  int hidden = 0;
  for (int f = 1; f <= 2; ++f)
    for (int s = 1; s <= FileAt(f).ShellCount; ++s) hidden += ShellAt(f, s).Visible == 0;
  EXPECT_EQ(hidden, 1);
  // A click on empty space lists the hidden shell; its item shows it again.
  menu = right_click(4, 4);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("PM_RightMouse2"));
  QAction* show = nullptr;
  for (QAction* a : menu->actions())
    if (a->text().startsWith(QStringLiteral("Show:"))) show = a;
  ASSERT_NE(show, nullptr);
  show->trigger();
  menu->close();
  for (int f = 1; f <= 2; ++f)
    for (int s = 1; s <= FileAt(f).ShellCount; ++s) EXPECT_EQ(ShellAt(f, s).Visible, 1);
  // A right click on a row opens the list's menu; its Hide hides the row's shell.
  SelectRow(3);
  {
    const QRect r = list_->visualRect(list_->model()->index(3, 0));
    const QPointF p(r.left() + RowContentLeft(RowNode(3)) + 40, r.center().y());
    QWidget* vp = list_->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    QApplication::processEvents();
  }
  QMenu* list_menu = w.Menu(QStringLiteral("PM_ElementList"));
  ASSERT_NE(list_menu, nullptr);
  EXPECT_TRUE(list_menu->isVisible());
  QAction* rename = list_menu->findChild<QAction*>(QStringLiteral("PM_ElementList_Rename"));
  EXPECT_TRUE(rename->isVisible()) << "one shell row";
  list_menu->findChild<QAction*>(QStringLiteral("PM_ElementList_Hide"))->trigger();
  list_menu->close();
  EXPECT_EQ(ShellAt(2, RowNode(3)->ShellIndex).Visible, 0);
  Close(w);
}

TEST_F(ElementListWindow, ACustomViewSavedFromTheBoxComesBackFromTheCombo) {
  TglRender w;
  Open(w);
  const QImage all = Frame(w);
  w.ElementList().AskViewName = [](std::string& name, int& overwrite) {
    name = "all";
    overwrite = -1;
    return true;
  };
  Click(w, "cViews_Save");
  ASSERT_EQ(g.Scene.CustomViews.size(), 1u);
  auto* combo = w.findChild<QComboBox*>(QStringLiteral("cViews_CBcViews"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), QStringLiteral("all"));
  Click(w, "EList_Function_HideAll");
  EXPECT_GT(DifferentPixels(all, Frame(w)), 0);
  g.UiState.Options.UseAnimation = false;
  combo->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(ShellAt(1, 1).Visible, 1);
  EXPECT_EQ(DifferentPixels(all, Frame(w)), 0);
  Close(w);
}

// "Save Custom View" through the real name dialog: the edit takes 50 characters, a blank name
// is refused and the dialog stays, letter case makes a new name, the drop-down offers only the
// views of the current mode and copies a name, and an existing name asks first (Abort: back to
// the name; Yes: that view is replaced; No: a second view of the same name).
TEST_F(ElementListWindow, TheViewNameDialogRefusesBlankNamesAndAsksBeforeReplacingAView) {
  TglRender w;
  Open(w);
  TcView flat;
  flat.Name = "flat";
  flat.Kind = kViewKind2D;
  g.Scene.CustomViews.push_back(flat);  // not offered in 3D mode
  // One click of "Save Custom View" with the dialog worked by `work`, which returns whether
  // the dialog is left open (then it is cancelled).
  auto save = [&](const std::function<void(QDialog&, QLineEdit&)>& work) {
    test::TDialogScript script({{QStringLiteral("EnterCViewNameBox"), [&](QDialog& d) {
                                   test::ShowForScript(d);
                                   auto* edit = d.findChild<QLineEdit*>(QStringLiteral("EN_Edit1"));
                                   EXPECT_NE(edit, nullptr);
                                   if (edit) work(d, *edit);
                                   if (d.isVisible()) d.reject();
                                   return d.result();
                                 }}});
    Click(w, "cViews_Save");
  };
  auto ok = [](QDialog& d) {
    d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
    QApplication::processEvents();
  };
  auto names = [] {
    std::vector<std::string> n;
    for (const TcView& v : g.Scene.CustomViews) n.push_back(v.Name);
    return n;
  };

  save([&](QDialog& d, QLineEdit& edit) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Enter Name"));
    QTest::keyClicks(&edit, QString(60, QLatin1Char('x')));
    EXPECT_EQ(edit.text(), QString(50, QLatin1Char('x'))) << "the edit takes no more";
    edit.setText(QStringLiteral("all"));
    ok(d);
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"all", "flat"}));

  save([&](QDialog& d, QLineEdit& edit) {
    const size_t shown = hooks_.Messages.size();
    edit.setText(QStringLiteral("   "));
    ok(d);
    EXPECT_EQ(hooks_.LastMessage(), "Please enter a Name!");
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    EXPECT_TRUE(edit.text().isEmpty());
    QTest::keyClicks(&edit, QStringLiteral("All"));
    QTest::keyClick(&edit, Qt::Key_Return);  // Enter is Ok
    EXPECT_EQ(hooks_.Messages.size(), shown + 1) << "another letter case is a new name";
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"all", "All", "flat"}));

  Click(w, "EList_Function_HideAll");
  save([&](QDialog& d, QLineEdit& edit) {
    auto* views = d.findChild<QComboBox*>(QStringLiteral("EN_cViewsCB"));
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->currentText(), QStringLiteral("..."));
    views->showPopup();
    ASSERT_EQ(views->count(), 3) << "the 3D views only";
    EXPECT_EQ(views->itemText(1), QStringLiteral("all"));
    EXPECT_EQ(views->itemText(2), QStringLiteral("All"));
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      views->view()->window()->grab().save(QString::fromLatin1(dir) +
                                           QStringLiteral("/EnterCViewNameBox-views.png"));
    views->view()->setCurrentIndex(views->model()->index(1, 0));
    QTest::keyClick(views->view()->viewport(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("all")) << "choosing copies the name";
    EXPECT_EQ(views->count(), 1);
    EXPECT_EQ(views->currentText(), QStringLiteral("..."));
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      d.grab().save(QString::fromLatin1(dir) + QStringLiteral("/EnterCViewNameBox-chosen.png"));
    hooks_.Answers = {mrAbort, mrYes};
    ok(d);
    EXPECT_EQ(hooks_.LastMessage(),
              "Custom View exists. Overwrite Custom View all?\r\nYes: Overwrite.\r\nNo: Create new "
              "Custom View with same name.\r\nAbort: Back to name input.");
    EXPECT_TRUE(d.isVisible()) << "Abort goes back to the name";
    EXPECT_EQ(edit.text(), QStringLiteral("all"));
    ok(d);
  });
  ASSERT_EQ(names(), (std::vector<std::string>{"all", "All", "flat"}));
  EXPECT_EQ(g.Scene.CustomViews[0].FileStates.at(1).at(1).Visible, 0) << "Yes replaced it";
  EXPECT_EQ(g.Scene.CustomViews[1].FileStates.at(1).at(1).Visible, 1);

  save([&](QDialog& d, QLineEdit& edit) {
    edit.setText(QStringLiteral("all"));
    hooks_.Answers = {mrNo};
    ok(d);
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"all", "All", "all", "flat"}));

  save([&](QDialog& d, QLineEdit& edit) {
    edit.setText(QStringLiteral("new"));
    d.findChild<QPushButton*>(QStringLiteral("ButtonAbort"))->click();
  });
  EXPECT_EQ(names().size(), 4u) << "Cancel stores nothing";
  Close(w);
}

// The item of the destination dialog's tree whose text is `text` (null when there is none).
QTreeWidgetItem* DestinationItem(QDialog& d, const QString& text) {
  auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("MS_AssemblyTreeView"));
  if (!tree) return nullptr;
  const QList<QTreeWidgetItem*> found =
      tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// Whether the row of `item` is drawn on yellow (the marked node) in the tree as shown.
bool DrawnYellow(QTreeWidgetItem* item) {
  QTreeWidget* tree = item->treeWidget();
  const QRect r = tree->visualItemRect(item);
  const QImage shot = tree->viewport()->grab().toImage();
  const QColor c = shot.pixelColor(r.right() - 4, r.center().y());
  return c.red() > 240 && c.green() > 240 && c.blue() < 30;
}

// Element List > (Re)Arrange through the real destination dialog: the active file opens with
// its assemblies, the chosen node is drawn on yellow, "Rename" works only on nodes made in the
// dialog, and of two new assemblies only the chosen one is made, under its renamed name.
TEST_F(ElementListWindow, TheDestinationDialogMakesOnlyTheChosenNewAssembly) {
  TglRender w;
  OpenWindow(w);
  w.ExplorerDropDropped({test::WriteNamedAssembly()});
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << hooks_.LastMessage();
  list_ = w.findChild<TElementListWidget*>(QStringLiteral("ShellListView"));
  ASSERT_NE(list_, nullptr);
  ASSERT_GE(RowNamed("body"), 0);
  SelectRow(RowNamed("body"));
  bool shown = false;
  {
    test::TDialogScript script(
        {{QStringLiteral("MoveShellsBox"), [&](QDialog& d) {
            test::ShowForScript(d);
            shown = true;
            auto* rename = d.findChild<QPushButton*>(QStringLiteral("MS_ButtonRename"));
            auto* note = d.findChild<QLabel*>(QStringLiteral("MS_La1"));
            auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("MS_AssemblyTreeView"));
            EXPECT_TRUE(rename && note && tree);
            if (!rename || !note || !tree) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(note->text(),
                      QStringLiteral(
                          "Empty Files or Assemblies will not be created - only the used one"));
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("MS_Edit")), nullptr)
                << "group mode only";
            QTreeWidgetItem* file = DestinationItem(d, QString::fromStdString(FileAt(2).Name));
            QTreeWidgetItem* wheels = DestinationItem(d, QStringLiteral("wheels"));
            EXPECT_TRUE(file && wheels);
            if (!file || !wheels) return static_cast<int>(QDialog::Rejected);
            EXPECT_TRUE(file->isExpanded() && wheels->isExpanded())
                << "the active file opens whole";
            EXPECT_EQ(DestinationItem(d, QStringLiteral("body")), nullptr) << "no shells";
            EXPECT_TRUE(DrawnYellow(tree->currentItem())) << "the topmost node is chosen";
            EXPECT_FALSE(rename->isEnabled()) << "nodes of the element tree keep their names";
            // Two new assemblies under "wheels".
            for (int i = 0; i < 2; ++i) {
              tree->setCurrentItem(wheels);
              EXPECT_FALSE(rename->isEnabled());
              d.findChild<QPushButton*>(QStringLiteral("MS_ButtonNewAssembly"))->click();
            }
            QTreeWidgetItem* second = DestinationItem(d, QStringLiteral("NewAssembly:1"));
            EXPECT_NE(DestinationItem(d, QStringLiteral("NewAssembly")), nullptr);
            EXPECT_TRUE(second);
            if (!second) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(tree->currentItem(), second);
            EXPECT_EQ(second->parent(), wheels);
            EXPECT_TRUE(rename->isEnabled());
            EXPECT_TRUE(DrawnYellow(second));
            EXPECT_FALSE(DrawnYellow(wheels)) << "only the chosen node is yellow";
            // Rename it to the first one's name: the name is made unique again.
            rename->click();
            QApplication::processEvents();
            auto* editor = tree->viewport()->findChild<QLineEdit*>();
            EXPECT_NE(editor, nullptr) << "Rename edits the node in place";
            if (!editor) return static_cast<int>(QDialog::Rejected);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("NewAssembly"));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(
                hooks_.LastMessage(),
                "You already have a Assembly with this Name on this Level.\r\n\r\nTo be unique "
                "the Name will be changed.");
            EXPECT_EQ(second->text(0), QStringLiteral("NewAssembly:2"));
            if (const char* dir = std::getenv("VX_SHOT_DIR"))
              d.grab().save(QString::fromLatin1(dir) +
                            QStringLiteral("/MoveShellsBox-rearrange.png"));
            d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
            return d.result();
          }}});
    Click(w, "MM_EL_Arrange");
  }
  ASSERT_TRUE(shown);
  TShell* body = ShellNamed("body");
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->Path.find("wheels+:+NewAssembly:2"), std::string::npos) << body->Path;
  Click(w, "MM_EL_ExpandAll");
  EXPECT_GE(RowNamed("NewAssembly:2"), 0);
  EXPECT_EQ(RowNamed("NewAssembly"), -1) << "the unused new assembly is not made";
  Close(w);
}

// Combining two shells through the real destination dialog in group mode: the group's node,
// drawn on yellow, follows the chosen parent and takes the name typed under "Name:".
TEST_F(ElementListWindow, TheGroupDialogPutsTheNamedGroupUnderTheChosenAssembly) {
  TglRender w;
  OpenWindow(w);
  w.ExplorerDropDropped({test::WriteNamedAssembly()});
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << hooks_.LastMessage();
  list_ = w.findChild<TElementListWidget*>(QStringLiteral("ShellListView"));
  ASSERT_NE(list_, nullptr);
  Click(w, "MM_EL_ExpandAll");
  ASSERT_GE(RowNamed("left"), 0);
  SelectRow(RowNamed("left"));
  SelectRow(RowNamed("body"), Qt::ControlModifier);
  ASSERT_EQ(g.UiState.SplitCombineTag, kSplitCombineCombine);
  bool shown = false;
  {
    test::TDialogScript script(
        {{QStringLiteral("MoveShellsBox"), [&](QDialog& d) {
            test::ShowForScript(d);
            shown = true;
            EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("MS_ButtonRename")), nullptr);
            EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("MS_ButtonNewFile")), nullptr);
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("MS_La1")), nullptr);
            auto* label = d.findChild<QLabel*>(QStringLiteral("MS_La2"));
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("MS_Edit"));
            EXPECT_TRUE(label && name);
            if (!label || !name) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(label->text(), QStringLiteral("Name:"));
            EXPECT_EQ(DestinationItem(d, QString::fromStdString(FileAt(1).Name)), nullptr)
                << "only the group's file";
            QTreeWidgetItem* file = DestinationItem(d, QString::fromStdString(FileAt(2).Name));
            QTreeWidgetItem* group = DestinationItem(d, QStringLiteral("Group"));
            QTreeWidgetItem* wheels = DestinationItem(d, QStringLiteral("wheels"));
            EXPECT_TRUE(file && group && wheels);
            if (!file || !group || !wheels) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(group->parent(), file);
            EXPECT_TRUE(DrawnYellow(group));
            EXPECT_FALSE(DrawnYellow(file)) << "the group's node is marked, not its parent";
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("pair"));
            EXPECT_EQ(group->text(0), QStringLiteral("pair")) << "the node takes the name as typed";
            group->treeWidget()->setCurrentItem(wheels);
            QApplication::processEvents();
            EXPECT_EQ(group->parent(), wheels);
            EXPECT_TRUE(DrawnYellow(group));
            if (const char* dir = std::getenv("VX_SHOT_DIR"))
              d.grab().save(QString::fromLatin1(dir) +
                            QStringLiteral("/MoveShellsBox-group-chosen.png"));
            d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
            return d.result();
          }}});
    Click(w, "MM_EL_SplitCombine");
  }
  ASSERT_TRUE(shown);
  TShell* pair = ShellNamed("pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_NE(pair->Path.find("wheels"), std::string::npos) << pair->Path;
  EXPECT_EQ(ShellNamed("left"), nullptr);
  EXPECT_EQ(ShellNamed("body"), nullptr);
  Close(w);
}

TEST_F(ElementListWindow, TheCustomViewEditorRenamesAndReordersTheViews) {
  TglRender w;
  Open(w);
  NameNewViews(w, {"first", "second"});
  Click(w, "cViews_Save");
  Click(w, "cViews_Save");
  ASSERT_EQ(g.Scene.CustomViews.size(), 2u);
  bool seen = false;
  // The editor is modal: it is worked once it shows.
  QTimer::singleShot(0, &w, [&seen] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("CViewEditorBox"));
    auto* rows = box->findChild<QListWidget*>(QStringLiteral("CVED_LVcViews"));
    ASSERT_EQ(rows->count(), 2);
    seen = true;
    rows->item(0)->setText(QStringLiteral("renamed"));
    rows->setCurrentRow(0);
    box->findChild<QToolButton*>(QStringLiteral("CVED_BitBtnDown"))->click();
    EXPECT_EQ(rows->currentRow(), 1);
    box->findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
  });
  Click(w, "ToolcViewEditor_MI");
  EXPECT_TRUE(seen);
  ASSERT_EQ(g.Scene.CustomViews.size(), 2u);
  EXPECT_EQ(g.Scene.CustomViews[0].Name, "second");
  EXPECT_EQ(g.Scene.CustomViews[1].Name, "renamed");
  auto* combo = w.findChild<QComboBox*>(QStringLiteral("cViews_CBcViews"));
  EXPECT_EQ(combo->itemText(2), QStringLiteral("renamed"));
  Close(w);
}

TEST_F(ElementListWindow, TheCustomViewEditorShowsAThumbnailOfTheChosenView) {
  TglRender w;
  Open(w);
  NameNewViews(w, {"all", "none"});
  Click(w, "cViews_Save");
  Click(w, "EList_Function_HideAll");
  Click(w, "cViews_Save");
  ASSERT_EQ(g.Scene.CustomViews.size(), 2u);
  Click(w, "EList_Function_ShowAll");
  const QImage frame = Frame(w);
  bool seen = false;
  QTimer::singleShot(0, &w, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* preview = box->findChild<QLabel*>(QStringLiteral("CVED_PreviewImage"));
    auto* rows = box->findChild<QListWidget*>(QStringLiteral("CVED_LVcViews"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(w.Action(QStringLiteral("ToolcViewEditor_MI"))->isChecked()) << "ticked while open";
    EXPECT_EQ(preview->size(), QSize(160, 120));
    const QImage all = preview->pixmap().toImage();
    ASSERT_EQ(all.size(), QSize(160, 120));
    rows->setCurrentRow(1);
    const QImage none = preview->pixmap().toImage();
    EXPECT_GT(DifferentPixels(all, none), 200) << "the second view shows no part";
    rows->setCurrentRow(0);
    EXPECT_EQ(DifferentPixels(all, preview->pixmap().toImage()), 0);
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      box->grab().save(QString::fromLatin1(dir) + "/CViewEditorBox-thumbnail.png");
    seen = true;
    // Leaving with Cancel after a change asks first.
    box->findChild<QToolButton*>(QStringLiteral("CVED_BitBtnDown"))->click();
    hooks_.Answers = {mrNo};
    box->findChild<QPushButton*>(QStringLiteral("BuCancel"))->click();
    EXPECT_EQ(hooks_.LastMessage(), "Some Views are changed. Really Exit?");
    EXPECT_TRUE(box->isVisible());
    hooks_.Answers = {mrYes};
    box->findChild<QPushButton*>(QStringLiteral("BuCancel"))->click();
  });
  Click(w, "ToolcViewEditor_MI");
  EXPECT_TRUE(seen);
  ASSERT_EQ(g.Scene.CustomViews.size(), 2u);
  EXPECT_EQ(g.Scene.CustomViews[0].Name, "all") << "Cancel dropped the move";
  EXPECT_FALSE(w.Action(QStringLiteral("ToolcViewEditor_MI"))->isChecked());
  EXPECT_EQ(ShellAt(1, 1).Visible, 1);
  EXPECT_EQ(DifferentPixels(frame, Frame(w)), 0) << "the thumbnails leave the view as it was";
  Close(w);
}

TEST_F(ElementListWindow, TheWidthButtonTogglesTheNarrowAndTheWidePanel) {
  TglRender w;
  Open(w);
  ASSERT_TRUE(g.UiState.RightPanelResizable);
  auto* right = w.findChild<QWidget*>(QStringLiteral("RightPanel"));
  Click(w, "RightPanelChangeSize_SB");
  EXPECT_EQ(g.UiState.RightPanelWidth, 2 * kNarrowRightPanelWidth);
  QApplication::processEvents();
  EXPECT_EQ(right->width(), 2 * kNarrowRightPanelWidth);
  Click(w, "RightPanelChangeSize_SB");
  EXPECT_EQ(g.UiState.RightPanelWidth, kNarrowRightPanelWidth);
  // Nothing in the narrow panel is cut: the list's buttons and the web address fit.
  QApplication::processEvents();
  auto* buttons = w.findChild<QWidget*>(QStringLiteral("EList_FunctionPanel"));
  for (auto* b : buttons->findChildren<QToolButton*>()) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_LE(b->geometry().right(), buttons->width());
    EXPECT_GE(b->width(), 20);
  }
  auto* label = w.findChild<QLabel*>(QStringLiteral("LogoLabel1"));
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  Close(w);
}

}  // namespace
}  // namespace vx

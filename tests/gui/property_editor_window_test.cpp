// Tools > Property Editor through the real window on a real display: the grid over a loaded
// assembly, names typed into it, colours chosen from the palette popup, transparency toggled,
// "Apply Changes" checked on the scene, the element list and the frame read back from the view,
// and a property file saved and loaded again through the dialog.
#include "gui_fixture.h"
#include "support/dialog_script.h"

#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/property_editor_box.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/scene_files.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace vx {
namespace {

using test::DifferentPixels;
using test::ShowForScript;
using test::Spin;
using test::TDialogScript;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;

class PropertyEditorWindow : public test::GuiWindowTest {
 protected:
  // The window with the assembly loaded beside the command line's box.
  void Open(TglRender& w) {
    OpenWindow(w);
    w.ExplorerDropDropped({test::WriteNamedAssembly()});
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << hooks_.LastMessage();
  }
  void Close(TglRender& w) {
    hooks_.Answers = {mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
  // Runs Tools > Property Editor with `work` done on the shown dialog.
  void RunEditor(TglRender& w, const std::function<void(TPropertyEditor&)>& work) {
    bool ran = false;
    TDialogScript script({{QStringLiteral("PropertyEditor"), [&](QDialog& d) {
                             ShowForScript(d);
                             ran = true;
                             work(static_cast<TPropertyEditor&>(d));
                             return d.result();
                           }}});
    QAction* item = w.Action(QStringLiteral("ToolPropertyEditor_MI"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ran);
  }
  static TPropertyGrid* Grid(TPropertyEditor& d) {
    return d.findChild<TPropertyGrid*>(QStringLiteral("StringGrid1"));
  }
  static int RowOf(TPropertyEditor& d, const std::string& name) {
    for (size_t r = 0; r < d.Rows().size(); ++r)
      if (d.Rows()[r].Original == name) return static_cast<int>(r);
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  static QString Cell(TPropertyEditor& d, const std::string& name, int column) {
    QAbstractItemModel* m = Grid(d)->model();
    return m->data(m->index(RowOf(d, name), column)).toString();
  }
  // Types a new name into column 1 of the row, as a user does: the cell chosen, F2, the text,
  // Enter.
  static void TypeName(TPropertyEditor& d, const std::string& row, const QString& text) {
    TPropertyGrid* grid = Grid(d);
    grid->setCurrentIndex(grid->model()->index(RowOf(d, row), 1));
    QTest::keyClick(grid, Qt::Key_F2);
    // The open editor (one of an earlier edit may wait for its deletion).
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  // A left click on the swatch or glyph area of a cell of column 2 or 3.
  static void ClickSwatch(TPropertyEditor& d, const std::string& row, int column) {
    TPropertyGrid* grid = Grid(d);
    const QRect r = grid->visualRect(grid->model()->index(RowOf(d, row), column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      r.topLeft() + QPoint(18, 10));
    QApplication::processEvents();
  }
  // The swatch of the row opens the palette popup, where `colour` is chosen.
  static void ChooseColour(TPropertyEditor& d, const std::string& row, uint32_t colour) {
    ClickSwatch(d, row, 2);
    // The popup is a window of the dialog (a closed one may still wait for its deletion).
    QPointer<TColorPickDlg> popup;
    for (QWidget* c : d.findChildren<QWidget*>(QStringLiteral("ColorPickDlg")))
      if (c->isVisible()) popup = dynamic_cast<TColorPickDlg*>(c);
    ASSERT_TRUE(popup);
    for (int i = 0; i < 40; ++i) {
      if (popup->ColPick()->Fixed(i)->Color() != colour) continue;
      popup->ColPick()->Fixed(i)->click();
      break;
    }
    ASSERT_TRUE(Spin([&popup] { return popup.isNull(); })) << "the choice closes the popup";
  }
  static TShell* ShellNamed(const std::string& name) {
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= FileAt(f).ShellCount; ++s)
        if (ShellAt(f, s).Name == name) return &ShellAt(f, s);
    return nullptr;
  }
  static uint32_t ColourOf(const TShell& s) {
    const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(s.Facets->Material)];
    return static_cast<uint32_t>(std::lround(m.Red * 255)) +
           static_cast<uint32_t>(std::lround(m.Green * 255)) * 256 +
           static_cast<uint32_t>(std::lround(m.Blue * 255)) * 65536;
  }
  static int PixelsLike(const QImage& frame, bool red) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QColor p = frame.pixelColor(x, y);
        const int main = red ? p.red() : p.green(), other = red ? p.green() : p.red();
        n += main > 2 * other + 20 && main > 2 * p.blue() + 20;
      }
    return n;
  }
};

TEST_F(PropertyEditorWindow, NamesColoursAndTransparencyReachTheSceneAndTheFrame) {
  TglRender w;
  Open(w);
  const QImage before = Frame(w);
  RunEditor(w, [&](TPropertyEditor& d) {
    EXPECT_TRUE(w.Action(QStringLiteral("ToolPropertyEditor_MI"))->isChecked());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Property Editor"));
    // Every node in tree order, the second row chosen and its shell highlighted.
    ASSERT_EQ(d.Rows().size(), 7u);
    EXPECT_EQ(Grid(d)->currentIndex().row(), 1);
    EXPECT_EQ(Grid(d)->currentIndex().column(), 1);
    ASSERT_EQ(g.Scene.HintShells.size(), 1u);
    EXPECT_TRUE(w.HighlightRunning());
    EXPECT_EQ(Cell(d, "wheels", 2), QStringLiteral("FFFFFFF6"));
    EXPECT_EQ(Cell(d, "wheels", 3), QStringLiteral("-*"));
    EXPECT_EQ(Cell(d, "body", 3), QStringLiteral("--"));

    TypeName(d, "body", QStringLiteral("chassis"));
    EXPECT_EQ(Cell(d, "body", 1), QStringLiteral("chassis"));
    EXPECT_TRUE(d.Changed());
    // Choosing the assembly row gives both of its shells the colour, in their own rows.
    ChooseColour(d, "wheels", kGreen);
    EXPECT_EQ(Cell(d, "left", 2), QStringLiteral("FF00"));
    EXPECT_EQ(Cell(d, "right", 3), QStringLiteral("x-"));
    EXPECT_EQ(Cell(d, "wheels", 2), QStringLiteral("FFFFFFF6"));
    ChooseColour(d, "body", kRed);
    EXPECT_EQ(Cell(d, "body", 2), QStringLiteral("FF"));
    ClickSwatch(d, "right", 3);
    EXPECT_EQ(Cell(d, "right", 3), QStringLiteral("x+"));
    ClickSwatch(d, "wheels", 3);
    EXPECT_EQ(Cell(d, "wheels", 3), QStringLiteral("-*")) << "an assembly has no transparency";
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      d.grab().save(QString::fromLatin1(dir) + "/PropertyEditor-window.png");

    // The highlight follows the box; the copy button fills in the chosen row's own name.
    auto* highlight = d.findChild<QCheckBox*>(QStringLiteral("PE_CBHighlight"));
    highlight->setChecked(false);
    EXPECT_TRUE(g.Scene.HintShells.empty());
    EXPECT_FALSE(w.HighlightRunning());
    Grid(d)->setCurrentIndex(Grid(d)->model()->index(RowOf(d, "wheels"), 1));
    highlight->setChecked(true);
    EXPECT_EQ(g.Scene.HintShells.size(), 2u) << "the shells below the assembly";
    EXPECT_TRUE(w.HighlightRunning());
    d.findChild<QToolButton*>(QStringLiteral("XPBitBtn1"))->click();
    EXPECT_EQ(Cell(d, "wheels", 1), QStringLiteral("wheels"));

    d.findChild<QPushButton*>(QStringLiteral("BT_Assign"))->click();
    EXPECT_FALSE(d.Changed());
    EXPECT_TRUE(g.Scene.HintShells.empty());
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  EXPECT_FALSE(w.Action(QStringLiteral("ToolPropertyEditor_MI"))->isChecked());
  EXPECT_FALSE(w.HighlightRunning());
  EXPECT_TRUE(hooks_.Messages.empty()) << hooks_.LastMessage();
  const TShell* body = ShellNamed("chassis");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ColourOf(*body), kRed);
  ASSERT_NE(ShellNamed("left"), nullptr);
  EXPECT_EQ(ColourOf(*ShellNamed("left")), kGreen);
  EXPECT_EQ(ShellNamed("right")->Transparent, 1);
  EXPECT_EQ(ShellNamed("left")->Path, "wheels-:-") << "the collapsed assembly keeps its path";
  EXPECT_EQ(FileAt(2).Modified, 1);
  bool listed = false;
  for (int r = 0; r < ElementRowCount(); ++r) listed |= RowNode(r)->Name == "chassis";
  EXPECT_TRUE(listed) << "the element list shows the new name";
  const QImage after = Frame(w);
  EXPECT_GT(DifferentPixels(before, after), 100);
  // (The orientation triad has red and green strokes of its own.)
  EXPECT_GT(PixelsLike(after, true), PixelsLike(before, true) + 100) << "the body is red";
  EXPECT_GT(PixelsLike(after, false), PixelsLike(before, false) + 100) << "the wheels are green";
  if (const char* dir = std::getenv("VX_SHOT_DIR"))
    after.save(QString::fromLatin1(dir) + "/PropertyEditor-frame.png");
  Close(w);
}

TEST_F(PropertyEditorWindow, APropertyFileIsSavedAndLoadedThroughTheDialog) {
  TglRender w;
  Open(w);
  const std::string stem = test::ProcessTempPath("vx_gui_props").string();
  const std::string saved = stem + ".pf";
  std::filesystem::remove(saved);
  RunEditor(w, [&](TPropertyEditor& d) {
    TypeName(d, "body", QStringLiteral("chassis"));
    // "All" would overwrite the typed name: it asks, and No keeps it.
    hooks_.Answers = {mrNo};
    d.findChild<QPushButton*>(QStringLiteral("PE_CopyAllNames"))->click();
    EXPECT_EQ(hooks_.LastMessage(),
              "This action will overwrite all changed Names.\r\nDo you want to continue?");
    EXPECT_EQ(Cell(d, "body", 1), QStringLiteral("chassis"));
    ChooseColour(d, "left", kRed);
    ClickSwatch(d, "right", 3);
    hooks_.SaveAnswers.push_back({stem, 1});
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Save"))->click();
    ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
    EXPECT_EQ(hooks_.SaveRequests[0].FileName, "Properties.pf");
    ASSERT_EQ(hooks_.SaveRequests[0].Filters.size(), 2u);
    EXPECT_EQ(hooks_.SaveRequests[0].Filters[0].Patterns, "*.pf");
    // The same name again: the overwrite question, answered No.
    hooks_.SaveAnswers.push_back({saved, 1});
    hooks_.Answers = {mrNo};
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Save"))->click();
    EXPECT_EQ(hooks_.LastMessage(), "File " + std::filesystem::path(saved).filename().string() +
                                        " exists! Do you want to overwrite it?");
    // Closing with changes asks; No keeps the dialog, Yes closes it without applying.
    hooks_.Answers = {mrNo};
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
    EXPECT_EQ(hooks_.LastMessage(), "Do you want to quit without applying the changes?");
    EXPECT_TRUE(d.isVisible());
    hooks_.Answers = {mrYes};
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
    EXPECT_FALSE(d.isVisible());
  });
  ASSERT_NE(ShellNamed("body"), nullptr) << "nothing was applied";
  std::ifstream in(saved, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Each shell's colour as six digits (blue, green, red), the file rows with their own names.
  auto colour = [](const std::string& shell) {
    char digits[7];
    std::snprintf(digits, sizeof digits, "%06X",
                  static_cast<unsigned>(ColourOf(*ShellNamed(shell))));
    return std::string(digits);
  };
  const std::string cube = FileAt(1).Name, assembly = FileAt(2).Name;
  EXPECT_EQ(text.str(), cube + "\t$N:" + cube + "\r\n" + "Shell 1\t$C:$" + colour("Shell 1") +
                            "\t$T:-\r\n" + assembly + "\t$N:" + assembly +
                            "\r\n"
                            "wheels\r\n"
                            "left\t$C:$0000FF\t$T:-\r\n"
                            "right\t$C:$" +
                            colour("right") +
                            "\t$T:+\r\n"
                            "body\t$N:chassis\t$C:$" +
                            colour("body") + "\t$T:-\r\n");

  // Loaded again, with the colours left out: the names and the transparency reach the grid, and
  // "Apply Changes" the scene.
  hooks_.OpenAnswers.push_back({saved});
  std::vector<std::string> options;
  TDialogScript options_script({{QStringLiteral("OptionsBox"), [&](QDialog& box) {
                                   ShowForScript(box);
                                   for (auto* c : box.findChildren<QCheckBox*>()) {
                                     if (!c->isVisible()) continue;
                                     options.push_back(c->text().toStdString());
                                     EXPECT_TRUE(c->isChecked());
                                     if (c->text() == QStringLiteral("Load color"))
                                       c->setChecked(false);
                                   }
                                   box.accept();
                                   return static_cast<int>(QDialog::Accepted);
                                 }}});
  RunEditor(w, [&](TPropertyEditor& d) {
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Load"))->click();
    EXPECT_EQ(hooks_.OpenDialogsShown, 1);
    EXPECT_EQ(options, (std::vector<std::string>{"Load name", "Load color", "Load transparency"}));
    EXPECT_TRUE(d.Changed());
    EXPECT_EQ(Cell(d, "body", 1), QStringLiteral("chassis"));
    EXPECT_EQ(Cell(d, "right", 3), QStringLiteral("-+"));
    EXPECT_EQ(Cell(d, "left", 3), QStringLiteral("--")) << "no colour loaded";
    EXPECT_EQ(Cell(d, FileAt(2).Name, 1), QString::fromStdString(FileAt(2).Name));
    d.findChild<QPushButton*>(QStringLiteral("BT_Assign"))->click();
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  ASSERT_NE(ShellNamed("chassis"), nullptr);
  EXPECT_EQ(ShellNamed("right")->Transparent, 1);
  EXPECT_NE(ColourOf(*ShellNamed("left")), kRed);
  std::filesystem::remove(saved);
  Close(w);
}

// Files that cannot be read or written say so; the grid and the scene keep what they had.
TEST_F(PropertyEditorWindow,
       OriginalNamesAreTheFilesOwnAfterRenamesSoAPropertyFileFitsAnotherLoad) {
  TglRender w;
  Open(w);
  // The shell and its assembly renamed and applied: the tree shows the new names...
  RunEditor(w, [&](TPropertyEditor& d) {
    TypeName(d, "left", QStringLiteral("front wheel"));
    TypeName(d, "wheels", QStringLiteral("axle"));
    d.findChild<QPushButton*>(QStringLiteral("BT_Assign"))->click();
    hooks_.Answers = {mrYes};
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  ASSERT_NE(ShellNamed("front wheel"), nullptr);
  EXPECT_EQ(ShellNamed("front wheel")->Path.substr(0, 4), "axle");
  // ... and the property file written now names the elements as the file does.
  const std::string saved = test::ProcessTempPath("vx_gui_renamed.pf").string();
  std::filesystem::remove(saved);
  RunEditor(w, [&](TPropertyEditor& d) {
    EXPECT_EQ(Cell(d, "left", 0), QStringLiteral("left"));
    EXPECT_EQ(Cell(d, "wheels", 0), QStringLiteral("wheels"));
    EXPECT_EQ(Cell(d, "body", 0), QStringLiteral("body"));
    TypeName(d, "left", QStringLiteral("front wheel"));
    TypeName(d, "wheels", QStringLiteral("axle"));
    hooks_.SaveAnswers.push_back({saved, 1});
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Save"))->click();
    hooks_.Answers = {mrYes};
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  std::ifstream in(saved, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\r\nwheels\t$N:axle\r\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\r\nleft\t$N:front wheel\t"), std::string::npos) << text.str();

  // Another load of the model takes the names from the file.
  w.ExplorerDropDropped({test::WriteNamedAssembly()});
  ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 3; })) << hooks_.LastMessage();
  hooks_.OpenAnswers.push_back({saved});
  TDialogScript options({{QStringLiteral("OptionsBox"), [](QDialog& box) {
                            box.accept();
                            return static_cast<int>(QDialog::Accepted);
                          }}});
  RunEditor(w, [&](TPropertyEditor& d) {
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Load"))->click();
    d.findChild<QPushButton*>(QStringLiteral("BT_Assign"))->click();
    hooks_.Answers = {mrYes};
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  int wheels = 0;
  for (int s = 1; s <= FileAt(3).ShellCount; ++s) wheels += ShellAt(3, s).Name == "front wheel";
  EXPECT_EQ(wheels, 1);
  std::filesystem::remove(saved);
  Close(w);
}

TEST_F(PropertyEditorWindow, UnreadableAndUnwritableFilesSaySo) {
  TglRender w;
  Open(w);
  const std::string missing = test::ProcessTempPath("vx_gui_no_such.pf").string();
  const std::string huge = test::ProcessTempPath("vx_gui_huge.pf").string();
  std::filesystem::remove(missing);
  { std::ofstream(huge, std::ios::binary) << "body\t$N:chassis\r\n"; }
  std::filesystem::resize_file(huge, (64u << 20) + 1);  // sparse: no disk is used
  int options_shown = 0;
  TDialogScript options({{QStringLiteral("OptionsBox"), [&](QDialog&) {
                            ++options_shown;
                            return static_cast<int>(QDialog::Accepted);
                          }}});
  RunEditor(w, [&](TPropertyEditor& d) {
    const struct {
      std::string File;
      std::string Message;
    } loads[] = {{missing, "Cannot open File for reading!"},
                 {huge, "The File is too large for a Property File!"}};
    for (const auto& l : loads) {
      SCOPED_TRACE(l.File);
      hooks_.OpenAnswers.push_back({l.File});
      d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Load"))->click();
      EXPECT_EQ(hooks_.LastMessage(), l.Message);
    }
    EXPECT_EQ(options_shown, 0);
    EXPECT_EQ(Cell(d, "body", 1), QString());
    EXPECT_FALSE(d.Changed());
    // A folder that does not exist: the save fails, and the failure flag stays set.
    hooks_.SaveAnswers.push_back({test::ProcessTempPath("vx_gui_no_dir").string() + "/p.pf", 1});
    d.findChild<QPushButton*>(QStringLiteral("XPBitBtn_Save"))->click();
    EXPECT_EQ(hooks_.LastMessage(), "Cannot open File for writing!");
    EXPECT_TRUE(g.Mesh.OperationFailed);
    d.findChild<QPushButton*>(QStringLiteral("BT_Cancel"))->click();
  });
  std::filesystem::remove(huge);
  EXPECT_NE(ShellNamed("body"), nullptr);
  Close(w);
}

}  // namespace
}  // namespace vx

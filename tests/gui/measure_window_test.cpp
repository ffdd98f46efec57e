// The measuring tool and the information tool through the real window: the Tools items open
// their pages, the mouse over the view shows the live readout, two clicks on two faces make an
// angle that appears in the scene and in the frame, a note is made, edited, dragged and deleted;
// the information page shows the loaded box.
#include "gui_fixture.h"
#include "support/dialog_script.h"
#include "support/temp_dir.h"

#include "app/gl_panel.h"

#include "display/annotation_drawing.h"
#include "display/pick.h"
#include "display/projection.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "publish/writers.h"
#include "support/temp_dir.h"
#include "tools/annotation_tool.h"
#include "tools/annotations.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::DifferentPixels;
using test::Spin;

class MeasureWindow : public test::GuiWindowTest {
 protected:
  static void Hover(TglRender& w, QPoint p) {
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  }
  static void Click(TglRender& w, QPoint p) {
    Hover(w, p);
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  // The normal of the facet under view pixel p; false off the model.
  static bool NormalAt(QPoint p, TVector3& normal) {
    TVector3 hit;
    TFacet* facet = nullptr;
    int file = 0, shell = 0;
    if (!PickFacet(p.x(), p.y(), hit, normal, facet, file, shell, true, false, false)) return false;
    return facet != nullptr;
  }
  // Pixels well inside two faces of different directions (the same face 12 pixels around).
  static bool TwoFaces(TglRender& w, QPoint& a, QPoint& b) {
    QWidget* panel = w.OpenGLPanel();
    TVector3 first{};
    bool have_first = false;
    for (int y = 20; y < panel->height() - 20; y += 8) {
      for (int x = 20; x < panel->width() - 20; x += 8) {
        TVector3 n;
        if (!NormalAt({x, y}, n)) continue;
        bool inside = true;
        for (QPoint d : {QPoint(12, 0), QPoint(-12, 0), QPoint(0, 12), QPoint(0, -12)}) {
          TVector3 m;
          inside = inside && NormalAt(QPoint(x, y) + d, m) && VectorDot(m, n) > 0.999f;
        }
        if (!inside) continue;
        if (!have_first) {
          first = n;
          a = {x, y};
          have_first = true;
        } else if (std::fabs(VectorDot(first, n)) < 0.01f) {
          b = {x, y};
          return true;
        }
      }
    }
    return false;
  }
  // The window pixel (y from the top) of annotation i's label.
  static QPoint LabelPixel(int i) {
    TVector3 anchor, win;
    TLabelAnchor code;
    EXPECT_TRUE(AnnotationLabelAnchor(*g.Scene.Annotations[static_cast<size_t>(i)], anchor, code));
    TPickMatrices m;
    GetPickMatrices(m);
    EXPECT_TRUE(ProjectToWindow(m, anchor.X, anchor.Y, anchor.Z, win));
    return {static_cast<int>(std::lround(win.X)),
            m.Viewport.Height - static_cast<int>(std::lround(win.Y))};
  }
  static int DifferentPixelsNear(const QImage& a, const QImage& b, QPoint p, int rx, int ry) {
    int n = 0;
    for (int y = std::max(0, p.y() - ry); y < std::min(a.height(), p.y() + ry); ++y)
      for (int x = std::max(0, p.x() - rx); x < std::min(a.width(), p.x() + rx); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
  }
  static QString LabelText(TglRender& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
  }
};

TEST_F(MeasureWindow, TwoFacesClickedMakeAnAngleInTheSceneAndTheFrame) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.CommandEnabled(QStringLiteral("TBTop_ToolAnnotation")));
  w.Action(QStringLiteral("TBTop_ToolAnnotation"))->trigger();
  ASSERT_TRUE(g.UiState.Tools.Annotation);
  auto* pages = w.findChild<QStackedWidget*>(QStringLiteral("RightPanelPages"));
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("MeasurePanel"));
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_SB1")), Qt::LeftButton);
  EXPECT_EQ(g.UiState.Measure.MeasureMode, TMeasureMode::Auto);
  EXPECT_EQ(LabelText(w, "Dim_Hint"), QStringLiteral("Auto Measure"));

  QPoint a, b;
  ASSERT_TRUE(TwoFaces(w, a, b));
  const QImage before = Frame(w);
  Click(w, a);
  ASSERT_TRUE(g.Pick.PickRecord[1].Used);
  // The hover over the second face shows the angle to the first before the click.
  Hover(w, b);
  EXPECT_EQ(LabelText(w, "Dim_Text1"), QStringLiteral("i:"));
  EXPECT_EQ(LabelText(w, "Dim_Result2"), QStringLiteral("Angle:"));
  EXPECT_EQ(LabelText(w, "Dim_Result3"), QStringLiteral(" 90.000"));
  SendMouse(w, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Angle: 90.00");
  EXPECT_FALSE(g.Pick.PickRecord[1].Used);
  // Away from the model, so that no hover mark differs between the frames.
  Hover(w, {2, 2});
  const QImage after = Frame(w);
  EXPECT_GT(DifferentPixelsNear(before, after, LabelPixel(0), 40, 10), 20);

  // Done returns to the element list; the annotation stays and is drawn no more by the tool.
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Dim_Done")), Qt::LeftButton);
  EXPECT_FALSE(g.UiState.Tools.Annotation);
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("ShellPanel"));
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);
}

TEST_F(MeasureWindow, QuickNoteOfTheViewsMenuPutsANoteWhereTheMenuWasOpened) {
  TglRender w;
  OpenWindow(w);
  auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
  ASSERT_NE(panel, nullptr);
  // Display > Annotations shows the notes while no tool is open.
  w.RunCommand(TCommandId::ShowAnnotations);
  ASSERT_TRUE(g.UiState.Display.Annotations);
  const QImage before = Frame(w);
  // The pixel of the model nearest the view's centre, so that the note's label stays in view.
  const QPoint centre(panel->width() / 2, panel->height() / 2);
  QPoint c(-1, -1);
  for (int y = 20; y < panel->height() - 20; y += 8)
    for (int x = 20; x < panel->width() - 20; x += 8) {
      TVector3 n;
      if (NormalAt({x, y}, n) &&
          (c.x() < 0 || (QPoint(x, y) - centre).manhattanLength() < (c - centre).manhattanLength()))
        c = {x, y};
    }
  ASSERT_GE(c.x(), 0) << "some pixel of the view shows the model";
  SendMouse(w, QEvent::MouseButtonPress, c, Qt::RightButton, Qt::RightButton);
  SendMouse(w, QEvent::MouseButtonRelease, c, Qt::RightButton, Qt::NoButton);
  QMenu* menu = panel->Input()->LastPopup();
  ASSERT_NE(menu, nullptr);
  QAction* note = menu->findChild<QAction*>(QStringLiteral("PM_RM_QuickNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  ASSERT_TRUE(note->isEnabled());
  note->trigger();
  menu->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Kind, kAnnotationNote);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "New Note");
  Hover(w, {2, 2});
  const QImage after = Frame(w);
  EXPECT_GT(DifferentPixelsNear(before, after, LabelPixel(0), 60, 20), 20);
}

TEST_F(MeasureWindow, ANoteIsMadeEditedDraggedAndDeleted) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_SB9")), Qt::LeftButton);
  EXPECT_EQ(g.UiState.Measure.MeasureMode, TMeasureMode::Note);
  auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Dim_NoteMemo"));
  ASSERT_TRUE(memo && memo->isVisible());
  QPoint a, b;
  ASSERT_TRUE(TwoFaces(w, a, b));
  Click(w, a);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Kind, kAnnotationNote);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "New Note");
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("New Note"));

  memo->setPlainText(QStringLiteral("Check\nthis wall"));
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Check@@this wall");

  // The label dragged by 30 pixels to the right moves on the screen.
  Hover(w, {2, 2});
  const QImage before = Frame(w);
  const QPoint label = LabelPixel(0) + QPoint(8, 0);
  SendMouse(w, QEvent::MouseButtonPress, label, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 6; ++i)
    SendMouse(w, QEvent::MouseMove, label + QPoint(5 * i, 0), Qt::NoButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, label + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  Hover(w, {2, 2});
  EXPECT_NEAR(LabelPixel(0).x() + 8, label.x() + 30, 3);
  EXPECT_GT(DifferentPixels(before, Frame(w)), 20);

  hooks_.Answers.push_back(mrYes);
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Dim_Delete")), Qt::LeftButton);
  EXPECT_TRUE(g.Scene.Annotations.empty());
  EXPECT_EQ(g.Scene.ActiveAnnotationIndex, -1);
}

TEST_F(MeasureWindow, TextTypedIntoTheMemoBeforeTheNoteIsPlacedIsItsText) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_SB9")), Qt::LeftButton);
  auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Dim_NoteMemo"));
  ASSERT_TRUE(memo && memo->isVisible());
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("Check"));
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("this wall"));
  QPoint a, b;
  ASSERT_TRUE(TwoFaces(w, a, b));
  Click(w, a);
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Check@@this wall");
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Check\nthis wall"));
  // The memo now shows that note: the next note starts with the default text.
  Click(w, b);
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  EXPECT_EQ(g.Scene.Annotations[1]->Text, "New Note");
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Check@@this wall");
}

TEST_F(MeasureWindow, AddTextAsksTheNoteBoxAndPutsTheTextOnTheBackground) {
  TglRender w;
  OpenWindow(w);
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_SB10")), Qt::LeftButton);
  EXPECT_EQ(g.UiState.Measure.MeasureMode, TMeasureMode::Background);
  auto* add_text = w.findChild<QPushButton*>(QStringLiteral("Dim_AddText"));
  ASSERT_TRUE(add_text && add_text->isVisible());
  {
    test::TDialogScript script(
        {{QStringLiteral("NoteBox"), [](QDialog& d) {
            test::ShowForScript(d);
            d.findChild<QPlainTextEdit*>(QStringLiteral("No_Text"))
                ->setPlainText(QStringLiteral("Rev. B\nchecked"));
            d.findChild<QComboBox*>(QStringLiteral("No_CB1"))->setCurrentText(QStringLiteral("20"));
            d.accept();
            return static_cast<int>(QDialog::Accepted);
          }}});
    QTest::mouseClick(add_text, Qt::LeftButton);
  }
  ASSERT_EQ(g.Scene.Annotations.size(), 1u);
  EXPECT_EQ(g.Scene.Annotations[0]->Kind, kAnnotationBackgroundText);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Rev. B@@checked");
  // Cancelled: nothing is added.
  {
    test::TDialogScript script({{QStringLiteral("NoteBox"), [](QDialog& d) {
                                   d.reject();
                                   return static_cast<int>(QDialog::Rejected);
                                 }}});
    QTest::mouseClick(add_text, Qt::LeftButton);
  }
  EXPECT_EQ(g.Scene.Annotations.size(), 1u);
}

TEST_F(MeasureWindow, ThePartButtonsStepTheActiveFileAndTheInformationsFile) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{test::WriteBox("vx_gui_second_part.stl", 2.0f, 3.0f)}};
  w.Action(QStringLiteral("MM_File_Load"))->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  g.Scene.CurrentFileIndex = 1;
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  auto* dim_line = w.findChild<QLabel*>(QStringLiteral("Dim_SelPanel"));
  ASSERT_NE(dim_line, nullptr);
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_NextSel")), Qt::LeftButton);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
  EXPECT_EQ(dim_line->text().toStdString(), std::string(g.Scene.Files[2].Name));
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_NextSel")), Qt::LeftButton);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 1) << "the last part wraps to the first";
  QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_PrevSel")), Qt::LeftButton);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
  if (const char* dir = std::getenv("VX_SHOT_DIR")) {
    w.findChild<QWidget*>(QStringLiteral("RightPanel"))
        ->grab()
        .save(QString::fromLatin1(dir) + QStringLiteral("/measure_panel_parts.png"));
  }
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Dim_Done")), Qt::LeftButton);

  // The information tool steps through the files and the whole scene (0).
  w.Action(QStringLiteral("ToolInformation_MI"))->trigger();
  ASSERT_TRUE(g.UiState.Tools.Information);
  auto* facets = w.findChild<QLabel*>(QStringLiteral("Info_FileInfo_La5"));
  ASSERT_NE(facets, nullptr);
  std::vector<int> files;
  std::vector<QString> counts;
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Info_NextSel")), Qt::LeftButton);
    files.push_back(g.Display.InfoFileIndex);
    counts.push_back(facets->text());
  }
  EXPECT_EQ(files.size(), 3u);
  EXPECT_NE(files[0], files[1]);
  EXPECT_NE(files[1], files[2]);
  EXPECT_TRUE(std::count(files.begin(), files.end(), 0) == 1) << "the whole scene comes once";
  // The whole scene holds both boxes: twice the facets of one.
  const size_t scene =
      static_cast<size_t>(std::find(files.begin(), files.end(), 0) - files.begin());
  ASSERT_LT(scene, counts.size());
  EXPECT_EQ(counts[scene], QStringLiteral("24"));
  if (const char* dir = std::getenv("VX_SHOT_DIR")) {
    QCoreApplication::processEvents();
    w.findChild<QWidget*>(QStringLiteral("RightPanel"))
        ->grab()
        .save(QString::fromLatin1(dir) + QStringLiteral("/info_panel_parts.png"));
  }
}

// File > Load of a scene file whose stored labels disagree with their values: the labels are
// made again from the values as the file is read (the distance its length, the angle its angle,
// at the apex where its two axes meet).
TEST_F(MeasureWindow, ALoadedSceneShowsLabelsMadeFromItsValues) {
  TglRender w;
  OpenWindow(w);
  auto distance = std::make_unique<TAnnotation>();
  distance->Kind = kAnnotationDistance;
  distance->P1 = {-1, -1, -1};
  distance->P2 = {-1, -1, 1};
  distance->File1 = distance->File2 = 1;
  distance->Shell1 = distance->Shell2 = 1;
  distance->Dir1 = {1, 0, 0};
  distance->Text = "Distance: 9.999";
  auto angle = std::make_unique<TAnnotation>();
  angle->Kind = kAnnotationAngle;
  angle->Flags = kDimAxisA | kDimAxisB;
  angle->P1 = {0, 0, 0};
  angle->NormalA = {1, 0, 0};
  angle->P2 = {2, 2, 0};
  angle->NormalB = {0, 1, 0};
  angle->Dir1 = {1, 0, 0};
  angle->Dir2 = {0, 1, 0};
  angle->P3 = {9, 9, 9};
  angle->File1 = angle->File2 = 1;
  angle->Shell1 = angle->Shell2 = 1;
  angle->Text = "Angle: 45.00";
  g.Scene.Annotations.push_back(std::move(distance));
  g.Scene.Annotations.push_back(std::move(angle));
  const std::string path = test::ProcessTempPath("vx_gui_stale_labels.vxl").string();
  TWriteRequest request;
  request.Writer = TWriterId::SceneFile;
  request.Source = TWriteSource::Scene;
  request.Targets = {path};
  request.Options.Include3D = true;
  request.Options.Viewer = CurrentViewerStart();
  TWriteReport report;
  ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok());
  g.Scene.Annotations.clear();
  g.Scene.ActiveAnnotationIndex = -1;

  hooks_.OpenAnswers = {{path}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2) << hooks_.LastMessage();
  ASSERT_EQ(g.Scene.Annotations.size(), 2u);
  EXPECT_EQ(g.Scene.Annotations[0]->Text, "Distance: 2.000");
  EXPECT_EQ(g.Scene.Annotations[1]->Text, "Angle: 90.00");
  const TVector3 apex = g.Scene.Annotations[1]->P3;
  EXPECT_NEAR(apex.X, 2, 1e-5);
  EXPECT_NEAR(apex.Y, 0, 1e-5);
  EXPECT_NEAR(apex.Z, 0, 1e-5);
}

// The pixel whose pick hits (near) the model point p on a face turned towards +z.
QPoint PixelOnTopFace(QWidget* panel, float x, float y) {
  QPoint best(-1, -1);
  float best_d = 1e9f;
  for (int py = 2; py < panel->height() - 2; py += 2)
    for (int px = 2; px < panel->width() - 2; px += 2) {
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int f = 0, s = 0;
      if (!PickFacet(px, py, hit, normal, facet, f, s, true, false, false) || normal.Z < 0.9f)
        continue;
      const float d = std::fabs(hit.X - x) + std::fabs(hit.Y - y);
      if (d < best_d) {
        best_d = d;
        best = {px, py};
      }
    }
  return best;
}

TEST_F(MeasureWindow, TheOpenToolDrawsItsMeasuresAndAFileOfNotesShowsThemAtAFreshStart) {
  const std::string notes = test::ProcessTempPath("vx_gui_notes.vxl").string();
  std::filesystem::remove(notes);
  {
    TglRender w;
    OpenWindow(w);
    // Two blocks whose tops lie 160 apart, in a file of their own.
    w.ExplorerDropDropped({test::WriteBoxes(
        "vx_gui_two_levels.stl", {{-30, -10, -10, -10, 10, 10}, {10, -10, -170, 30, 10, -150}})});
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; }));
    w.RunCommand(TCommandId::View3D);
    ASSERT_FALSE(g.UiState.Display.Annotations) << "a fresh start shows no annotations";
    w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
    ASSERT_TRUE(g.UiState.Tools.Annotation);
    // The tool draws the annotations itself: the display toggle waits until it closes.
    EXPECT_FALSE(w.Action(QStringLiteral("MM_Displ_Annotations"))->isEnabled());
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("TBTop_ShowAnnotations"))->isEnabled());
    QWidget* panel = w.OpenGLPanel();
    const QPoint a = PixelOnTopFace(panel, -20, 0), b = PixelOnTopFace(panel, 20, 0);
    ASSERT_GE(a.x(), 0);
    ASSERT_GE(b.x(), 0);
    Hover(w, {2, 2});
    const QImage before = Frame(w);
    Click(w, a);
    Click(w, b);
    ASSERT_EQ(g.Scene.Annotations.size(), 1u);
    EXPECT_EQ(g.Scene.Annotations[0]->Text, "Distance: 160.000");
    EXPECT_EQ(LabelText(w, "Dim_Result3"), QStringLiteral("160.000"));
    Hover(w, {2, 2});
    EXPECT_GT(DifferentPixelsNear(before, Frame(w), LabelPixel(0), 40, 10), 20)
        << "the distance is drawn while the tool is open";
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      Frame(w).save(QString::fromLatin1(dir) + QStringLiteral("/measure_distance_160.png"));

    // A note beside it; the file of the blocks goes into a scene file with both.
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Dim_SB9")), Qt::LeftButton);
    Click(w, PixelOnTopFace(panel, 26, 6));  // away from the distance's marks; its label in view
    ASSERT_EQ(g.Scene.Annotations.size(), 2u);
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Dim_Done")), Qt::LeftButton);
    EXPECT_TRUE(w.Action(QStringLiteral("MM_Displ_Annotations"))->isEnabled());
    EXPECT_FALSE(g.UiState.Display.Annotations) << "closing the tool gives the toggle back up";
    g.Scene.CurrentFileIndex = 2;
    hooks_.SaveAnswers.push_back({notes, 2});  // the native scene file, after the viewer program
    ASSERT_TRUE(w.RunCommand(TCommandId::SaveAs));
    ASSERT_TRUE(std::filesystem::exists(notes)) << hooks_.LastMessage();
    hooks_.Answers = {mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
  ResetProgramState();
  {
    TglRender w;
    OpenWindow(w);
    const QImage before = Frame(w);
    w.ExplorerDropDropped({notes});
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << hooks_.LastMessage();
    ASSERT_EQ(g.Scene.Annotations.size(), 2u);
    EXPECT_TRUE(g.UiState.Display.Annotations);
    EXPECT_TRUE(w.Action(QStringLiteral("MM_Displ_Annotations"))->isChecked());
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("TBTop_ShowAnnotations"))->isChecked());
    Hover(w, {2, 2});
    const QImage shown = Frame(w);
    if (const char* dir = std::getenv("VX_SHOT_DIR"))
      shown.save(QString::fromLatin1(dir) + QStringLiteral("/notes_at_fresh_start.png"));
    for (int i = 0; i < 2; ++i)
      EXPECT_GT(DifferentPixelsNear(before, shown, LabelPixel(i), 40, 10), 20) << i;
    hooks_.Answers = {mrNo};
    w.close();
    hooks_.SetWindow(nullptr);
  }
  std::filesystem::remove(notes);
}

TEST_F(MeasureWindow, TheInformationPageShowsTheBox) {
  TglRender w;
  OpenWindow(w);
  ASSERT_TRUE(w.CommandEnabled(QStringLiteral("TBTop_ToolInformation")));
  w.Action(QStringLiteral("TBTop_ToolInformation"))->trigger();
  auto* pages = w.findChild<QStackedWidget*>(QStringLiteral("RightPanelPages"));
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("InfoPanel"));
  EXPECT_EQ(LabelText(w, "Info_FileInfo_La5"), QStringLiteral("12"));
  EXPECT_EQ(LabelText(w, "Info_Size_La1"), QStringLiteral("   2.000"));
  EXPECT_EQ(LabelText(w, "Info_FileInfo_La2"), QStringLiteral("    8.0"));
  w.Action(QStringLiteral("ToolInformation_MI"))->trigger();
  EXPECT_FALSE(g.UiState.Tools.Information);
  EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("ShellPanel"));
}

}  // namespace
}  // namespace vx

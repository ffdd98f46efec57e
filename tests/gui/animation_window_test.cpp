// Animations in the window on a real display: the animation dialog from Tools > Animation and
// its tool button (animations, key frames, times, thumbnails, preview, film size), films
// exported through it and read back by ffprobe and ffmpeg, the Animation menu (rotations, the
// slide show, the submenus that play the animations in the window and full screen), and a
// scene file whose start view names an animation.
#include "gui_fixture.h"
#include "layout_check.h"

#include "app/dialogs/animation_box.h"
#include "app/gl_panel.h"
#include "app/window/full_screen.h"
#include "display/camera.h"
#include "display/offscreen_render.h"
#include "display/standard_views.h"
#include "elements/animations.h"
#include "elements/custom_views.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "publish/writers.h"
#include "support/dialog_script.h"
#include "support/film_check.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace vx {
namespace {

using test::DifferentPixels;
using test::Spin;
using test::TDialogScript;

// The window's hooks, which also press Esc once the window has caught up a given number of
// times (during an animation: once per frame or step).
class TEscHooks : public test::TWindowTestHooks {
 public:
  int Pumps = 0;
  int EscAt = -1;
  // The dialog in front, as it looks at that pump, shot and checked (empty: none).
  QString ShotName;
  std::vector<std::string> ShotProblems;
  void ProcessMessages() override {
    if (window_ && EscAt > 0 && ++Pumps == EscAt) {
      for (QWidget* box : QApplication::topLevelWidgets()) {
        if (ShotName.isEmpty() || !box->isVisible() ||
            box->objectName() != QStringLiteral("AnimationBox"))
          continue;
        test::Shoot(box, ShotName);
        ShotProblems = test::LayoutProblems(box);
      }
      QCoreApplication::postEvent(window_->OpenGLPanel(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }
    TWindowTestHooks::ProcessMessages();
  }
};

// The angle between two rotations, in degrees.
double AngleBetween(const TMatrix4& a, const TMatrix4& b) {
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += static_cast<double>(a.M[i * 4 + k]) * b.M[i * 4 + k];
  return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
}

bool SameRotation(const TMatrix4& a, const TMatrix4& b) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a.M[i] - b.M[i]) > 1e-4f) return false;
  return true;
}

class AnimationWindow : public test::GuiWindowTest {
 protected:
  // The window with the assembly of three cubes beside the command line's box, and three views
  // of it: the front with everything, the top without the left wheel, the 3D view.
  void Open(TglRender& w) {
    hooks_.SetWindow(nullptr);
    SetUiHooks(&esc_);
    esc_.SetWindow(&w);
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 1; }));
    auto* panel = dynamic_cast<TOpenGLPanel*>(w.OpenGLPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Spin([&] { return panel->GLReady() && panel->PaintCount() > 0; }));
    w.ExplorerDropDropped({test::WriteAssembly()});
    ASSERT_TRUE(Spin([] { return g.Scene.FileCount == 2; })) << esc_.LastMessage();
    StoreView("front", ViewMatrixFront);
    Left().Visible = 0;
    StoreView("top", ViewMatrixTop);
    Left().Visible = 1;
    StoreView("iso", ViewMatrix3D);
    g.Display.ViewState.Rotation = ViewMatrixRight;
    FillViewCombo(-1);
    w.SyncControls();
  }
  // The left wheel (the assembly's first cube, at x -4).
  static TShell& Left() { return ShellAt(2, 1); }
  void Close(TglRender& w) {
    esc_.Answers = {mrNo};
    w.close();
    esc_.SetWindow(nullptr);
  }
  static int StoreView(const char* name, const TMatrix4& rotation) {
    g.Display.ViewState.Rotation = rotation;
    FitToScreen();
    TcView v;
    CaptureCustomView(v, true);
    v.Name = name;
    const int i = AddCustomViewRecord(true);
    g.Scene.CustomViews[static_cast<size_t>(i)] = v;
    return i;
  }
  // The animation "tour" over the three views with the times 1.5 and 2.0.
  static void Tour() {
    const int a = NewAnimation("tour");
    AddKeyFrames(a, {0, 1, 2});
    SetKeyFrameTime(a, 1, 1.5f);
    SetKeyFrameTime(a, 2, 2.0f);
  }
  // Runs Tools > Animation with `work` done on the shown dialog.
  void RunDialog(TglRender& w, const std::function<void(TAnimationBox&)>& work,
                 const char* control = "ToolAnimation_MI") {
    bool ran = false;
    TDialogScript script({{QStringLiteral("AnimationBox"), [&](QDialog& d) {
                             test::ShowForScript(d);
                             ran = true;
                             work(static_cast<TAnimationBox&>(d));
                             return static_cast<int>(QDialog::Accepted);
                           }}});
    if (QAction* item = w.Action(QString::fromLatin1(control))) {
      ASSERT_TRUE(item->isEnabled());
      item->trigger();
    } else {
      auto* button = w.findChild<QToolButton*>(QString::fromLatin1(control));
      ASSERT_NE(button, nullptr) << control;
      button->click();
    }
    QApplication::processEvents();
    EXPECT_TRUE(ran);
  }
  template <class T>
  static T* In(QWidget& d, const char* name) {
    T* c = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void Click(QWidget& d, const char* name) {
    if (auto* b = d.findChild<QAbstractButton*>(QString::fromLatin1(name))) {
      ASSERT_TRUE(b->isEnabled()) << name;
      b->click();
    } else {
      ADD_FAILURE() << "no button " << name;
    }
  }
  static QString Row(QTreeWidget* keys, int row, int column) {
    return keys->topLevelItem(row) ? keys->topLevelItem(row)->text(column) : QString();
  }
  // Types `text` into the in-place editor of key-frame row `row` and ends the edit with Enter.
  static void TypeTime(QTreeWidget* keys, int row, const char* text) {
    QTreeWidgetItem* item = keys->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    const QPoint at = keys->visualItemRect(item).center();
    // A double click as the system sends it: press, release, double click, release.
    QTest::mouseClick(keys->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(keys->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(keys->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    auto* editor = keys->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the time is edited in place";
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  static QImage Preview(QWidget& d) {
    return In<QLabel>(d, "An_PreviewImage")
        ->pixmap()
        .toImage()
        .convertToFormat(QImage::Format_RGB888);
  }
  // The menu opened, as the user opens it, and closed again.
  static void OpenMenu(TglRender& w, const char* name) {
    QMenu* menu = w.Menu(QString::fromLatin1(name));
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(10, 10));
    QApplication::processEvents();
    menu->hide();
  }
  TEscHooks esc_;
};

TEST_F(AnimationWindow, TheDialogMakesAnAnimationOfThreeViewsAndTimesIt) {
  TglRender w;
  Open(w);
  const QImage before = Frame(w);
  const TMatrix4 camera = g.Display.ViewState.Rotation;
  RunDialog(w, [&](TAnimationBox& d) {
    auto* names = In<QComboBox>(d, "An_CBAnimationNames");
    auto* keys = In<QTreeWidget>(d, "KeyFramesList");
    auto* views = In<QListWidget>(d, "An_LBcViews");
    auto* total = In<QLabel>(d, "An_LaFullTime");
    const char* seven[] = {"BitBtn_Add",    "BitBtn_Remove", "BitBtn_Up",  "BitBtn_Down",
                           "BitBtn_Delete", "BitBtn_Rename", "BitBtn_Copy"};
    for (const char* b : seven) EXPECT_FALSE(In<QToolButton>(d, b)->isEnabled()) << b;
    EXPECT_FALSE(names->isEnabled());
    ASSERT_EQ(views->count(), 3);
    EXPECT_EQ(views->item(2)->text(), QStringLiteral("iso"));

    // New: the name dialog, then an empty list.
    {
      TDialogScript name({{QStringLiteral("EnterStringBox"), [](QDialog& box) {
                             test::ShowForScript(box);
                             auto* edit = box.findChild<QLineEdit*>(QStringLiteral("ES_Edit"));
                             EXPECT_EQ(edit->text(), QStringLiteral("new Animation"));
                             EXPECT_EQ(edit->maxLength(), 95);
                             EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
                             EXPECT_EQ(box.windowTitle(), QStringLiteral("Animation Name"));
                             edit->setText(QStringLiteral("Tour"));
                             box.accept();
                             return static_cast<int>(QDialog::Accepted);
                           }}});
      Click(d, "BitBtn_New");
    }
    ASSERT_EQ(g.Scene.Animations.size(), 1u);
    EXPECT_EQ(names->currentText(), QStringLiteral("Tour"));
    EXPECT_EQ(keys->topLevelItemCount(), 0);
    EXPECT_EQ(total->text(), QStringLiteral("Total Time:  0.00 sec"));
    for (const char* b : seven) EXPECT_TRUE(In<QToolButton>(d, b)->isEnabled()) << b;

    // Add the three views.
    views->selectAll();
    Click(d, "BitBtn_Add");
    ASSERT_EQ(keys->topLevelItemCount(), 3);
    EXPECT_EQ(Row(keys, 0, 0), QStringLiteral("  ---"));
    EXPECT_EQ(Row(keys, 1, 0), QStringLiteral(" 1.50 s"));
    EXPECT_EQ(Row(keys, 2, 1), QStringLiteral("iso"));
    EXPECT_EQ(total->text(), QStringLiteral("Total Time:  3.00 sec"));

    // Thumbnails: each key frame's view, drawn off-screen.
    keys->setCurrentItem(keys->topLevelItem(0));
    const QImage front = Preview(d);
    keys->setCurrentItem(keys->topLevelItem(1));
    const QImage top = Preview(d);
    ASSERT_EQ(front.size(), QSize(160, 120));
    QImage white(160, 120, QImage::Format_RGB888);
    white.fill(Qt::white);
    EXPECT_GT(DifferentPixels(front, white), 500) << "the view is drawn";
    EXPECT_GT(DifferentPixels(front, top), 500) << "each key frame its own view";
    EXPECT_EQ(In<QSlider>(d, "An_TBTime")->value(), 1) << "the track bar follows the row";

    // Times typed in place.
    TypeTime(keys, 1, "2,5 sec");
    EXPECT_EQ(Row(keys, 1, 0), QStringLiteral(" 2.50 s"));
    EXPECT_FLOAT_EQ(g.Scene.Animations[0].Times[1], 2.5f);
    for (const char* bad : {"-1", "abc"}) {
      SCOPED_TRACE(bad);
      esc_.Messages.clear();
      TypeTime(keys, 1, bad);
      EXPECT_EQ(esc_.LastMessage(), "Please enter a numeric Value ( >0 )!");
      EXPECT_EQ(Row(keys, 1, 0), QStringLiteral(" 2.50 s")) << "the old time stays";
      EXPECT_FLOAT_EQ(g.Scene.Animations[0].Times[1], 2.5f);
    }
    TypeTime(keys, 2, "0");
    EXPECT_EQ(Row(keys, 2, 0), QStringLiteral(" 0.00 s"));
    EXPECT_EQ(total->text(), QStringLiteral("Total Time:  2.50 sec"));

    // Down, up, remove.
    keys->setCurrentItem(keys->topLevelItem(1));
    Click(d, "BitBtn_Down");
    EXPECT_EQ(Row(keys, 2, 1), QStringLiteral("top"));
    EXPECT_EQ(Row(keys, 2, 0), QStringLiteral(" 2.50 s")) << "the time goes with its key frame";
    EXPECT_EQ(keys->indexOfTopLevelItem(keys->currentItem()), 2);
    Click(d, "BitBtn_Up");
    EXPECT_EQ(Row(keys, 1, 1), QStringLiteral("top"));
    keys->setCurrentItem(keys->topLevelItem(2));
    Click(d, "BitBtn_Remove");
    EXPECT_EQ(keys->topLevelItemCount(), 2);
    EXPECT_EQ(keys->indexOfTopLevelItem(keys->currentItem()), 1) << "the new last row";

    // Seven presses of Resolution come back to 640 x 480.
    auto* size = In<QLabel>(d, "An_LaResolution");
    EXPECT_EQ(size->text(), QStringLiteral("640 x 480"));
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
      Click(d, "OptionButton");
      seen << size->text();
    }
    EXPECT_EQ(seen, QStringList({"800 x 640", "1024 x 768", "1280 x 1024", "1600 x 1200",
                                 "1920 x 1200", "320 x 240", "640 x 480"}));

    // The preview plays into the picture and leaves the view as it was.
    const QImage thumbnail = Preview(d);  // of the selected, last key frame
    keys->setCurrentItem(keys->topLevelItem(0));
    Click(d, "Play_BitBtn");
    EXPECT_EQ(In<QProgressBar>(d, "An_ProgressBar")->value(), 1 + 62) << "the frames shown";
    EXPECT_EQ(DifferentPixels(Preview(d), thumbnail), 0)
        << "the preview ends on the last key frame, drawn as its thumbnail is";
    EXPECT_FALSE(In<QLabel>(d, "An_LaProgress")->isVisible());
    EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, camera));
    EXPECT_EQ(Left().Visible, 1);
    EXPECT_EQ(ShellAt(2, 2).HasTransform, 0);

    test::Shoot(&d, QStringLiteral("AnimationBox"));
    for (const std::string& p : test::LayoutProblems(&d)) ADD_FAILURE() << p;

    // Deleting the only animation disables the seven buttons and the names.
    esc_.Answers = {mrYes};
    Click(d, "BitBtn_Delete");
    EXPECT_EQ(esc_.LastMessage(), "Do you want to delete Animation: Tour ?");
    EXPECT_TRUE(g.Scene.Animations.empty());
    for (const char* b : seven) EXPECT_FALSE(In<QToolButton>(d, b)->isEnabled()) << b;
    EXPECT_FALSE(names->isEnabled());
    EXPECT_EQ(keys->topLevelItemCount(), 0);
  });
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the preview left the view as it was";
  // The top tool button opens the same dialog.
  bool shown = false;
  RunDialog(
      w, [&](TAnimationBox&) { shown = true; }, "TBTop_ToolAnimation");
  EXPECT_TRUE(shown);
  Close(w);
}

// ---- Films ----------------------------------------------------------------------------------

struct TFilmCase {
  const char* Codec;  // the radio button of the codec dialog
  const char* Probe;  // ffprobe's codec_name
};

class AnimationFilm : public AnimationWindow, public ::testing::WithParamInterface<TFilmCase> {};

// Exports "tour" through the dialog into `path`; `box_work` runs on the dialog first.
void ExportTour(TglRender& w, TEscHooks& hooks, const std::string& path, const char* codec,
                const std::function<void(TAnimationBox&)>& box_work = nullptr);

TEST_P(AnimationFilm, FfmpegReadsTheFilmFrameForFrame) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  TglRender w;
  Open(w);
  Tour();
  const std::string path =
      test::ProcessTempPath(std::string("vx_tour_") + GetParam().Probe + ".avi").string();
  std::filesystem::remove(path);
  const QImage before = Frame(w);
  ExportTour(w, esc_, path, GetParam().Codec);
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the display is restored";
  test::TFilmProbe probe;
  std::string out;
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Codec, GetParam().Probe);
  EXPECT_EQ(probe.Width, 640);
  EXPECT_EQ(probe.Height, 480);
  EXPECT_EQ(probe.Rate, "25/1");
  EXPECT_EQ(probe.Frames, 89);
  EXPECT_EQ(test::DecodeComplaints(path), "");
  std::vector<std::vector<uint8_t>> frames;
  ASSERT_TRUE(test::DecodeFilm(path, 640, 480, frames));
  ASSERT_EQ(frames.size(), 89u);
  EXPECT_LT(test::Psnr(frames.front(), frames.back()), 30) << "the film moves";
  // Our own renders of the first and the last key frame.
  for (const auto& [frame, view] : {std::pair<size_t, int>{0, 0}, {88, 2}}) {
    SCOPED_TRACE(view);
    Ui().RefreshRenderState();
    const TOffscreenImage ours = RenderCViewThumbnail(
        g.Scene.CustomViews[static_cast<size_t>(view)], 640, 480, 0, true, true, true);
    const double psnr = test::Psnr(frames[frame], ours.Rgb);
    if (std::string(GetParam().Probe) == "rawvideo") {
      EXPECT_TRUE(frames[frame] == ours.Rgb) << "PSNR " << psnr;
    } else {
      EXPECT_GE(psnr, 35.0);
    }
  }
  std::filesystem::remove(path);
  Close(w);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AnimationFilm,
                         ::testing::Values(TFilmCase{"AC_RBUncompressed", "rawvideo"},
                                           TFilmCase{"AC_RBJpeg", "mjpeg"}),
                         [](const auto& row) { return std::string(row.param.Probe); });

void ExportTour(TglRender& w, TEscHooks& hooks, const std::string& path, const char* codec,
                const std::function<void(TAnimationBox&)>& box_work) {
  bool exported = false;
  TDialogScript script(
      {{QStringLiteral("AnimationBox"), [&](QDialog& d) {
          test::ShowForScript(d);
          auto& box = static_cast<TAnimationBox&>(d);
          if (box_work) box_work(box);
          TDialogScript codec_script({{QStringLiteral("AviCodecBox"), [&](QDialog& c) {
                                         test::ShowForScript(c);
                                         auto* radio =
                                             c.findChild<QRadioButton*>(QString::fromLatin1(codec));
                                         EXPECT_NE(radio, nullptr);
                                         if (radio) radio->setChecked(true);
                                         c.accept();
                                         return static_cast<int>(QDialog::Accepted);
                                       }}});
          hooks.SaveAnswers = {{path, 1}};
          d.findChild<QPushButton*>(QStringLiteral("BitBtn_AVI"))->click();
          exported = true;
          EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->isVisible());
          return static_cast<int>(QDialog::Accepted);
        }}});
  w.Action(QStringLiteral("ToolAnimation_MI"))->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(exported);
  ASSERT_FALSE(hooks.SaveRequests.empty());
  EXPECT_EQ(hooks.SaveRequests.back().Title, "Save AVI");
}

TEST_F(AnimationWindow, EscOrASizeLimitEndTheFilmEarlyAndItIsStillWhole) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  TglRender w;
  Open(w);
  Tour();
  const QImage before = Frame(w);
  const std::string path = test::ProcessTempPath("vx_tour_short.avi").string();
  // Esc after the tenth frame.
  std::filesystem::remove(path);
  esc_.Pumps = 0;
  esc_.EscAt = 10;
  esc_.ShotName = QStringLiteral("AnimationBox-export");
  ExportTour(w, esc_, path, "AC_RBJpeg");
  esc_.EscAt = -1;
  esc_.ShotName.clear();
  for (const std::string& p : esc_.ShotProblems) ADD_FAILURE() << "while exporting: " << p;
  test::TFilmProbe probe;
  std::string out;
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 10);
  EXPECT_EQ(test::DecodeComplaints(path), "");
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the display is restored";
  // A size limit of three uncompressed frames.
  std::filesystem::remove(path);
  esc_.Messages.clear();
  ExportTour(w, esc_, path, "AC_RBUncompressed", [](TAnimationBox& box) {
    box.MaxFilmBytes = 224 + 3 * (8 + 640 * 480 * 3) + 8 + 4 * 16;
  });
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 3);
  EXPECT_EQ(test::DecodeComplaints(path), "");
  EXPECT_EQ(esc_.LastMessage().rfind("Failed to add frame to AVI. Err=8004406B", 0), 0u)
      << esc_.LastMessage();
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the display is restored";
  // An unwritable target: the message, no film.
  esc_.Messages.clear();
  const std::string nowhere = test::ProcessTempPath("vx_missing_folder").string() + "/tour.avi";
  ExportTour(w, esc_, nowhere, "AC_RBJpeg");
  EXPECT_EQ(esc_.LastMessage(), "Failed to create AVI video file");
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  // An animation without key frames: a film without frames.
  std::filesystem::remove(path);
  NewAnimation("empty");
  ExportTour(w, esc_, path, "AC_RBJpeg", [](TAnimationBox& box) {
    auto* names = box.findChild<QComboBox*>(QStringLiteral("An_CBAnimationNames"));
    names->setCurrentIndex(1);
    emit names->activated(1);
  });
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 0);
  EXPECT_EQ(probe.Width, 640);
  EXPECT_EQ(DifferentPixels(before, Frame(w)), 0) << "the display is captured and put back";
  std::filesystem::remove(path);
  Close(w);
}

TEST_F(AnimationWindow, AnExistingFilmIsAskedForAndStaysWholeWhenTheExportEndsBeforeAFrame) {
  TglRender w;
  Open(w);
  Tour();
  const std::filesystem::path folder = test::ProcessTempPath("vx_old_films");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "tour.avi").string();
  const std::string old_film = "an older film of that name";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(old_film.data(), 1, old_film.size(), f);
    std::fclose(f);
  }
  auto old_film_whole = [&] {
    std::string bytes(64, '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes == old_film;
  };
  auto files_in_folder = [&] {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
  };
  struct TCase {
    const char* What;
    int Answer;          // to "File ... exists!"
    bool CodecChosen;    // the codec dialog (when reached) answered with Ok
    size_t SaveDialogs;  // how often the save dialog showed
    bool CodecAsked;
  };
  const TCase cases[] = {
      {"No to the question, then the save dialog cancelled", mrNo, true, 2, false},
      {"Yes to the question, then the codec choice cancelled", mrYes, false, 1, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    esc_.Messages.clear();
    esc_.SaveRequests.clear();
    esc_.SaveAnswers = {{path, 1}};
    esc_.Answers = {c.Answer};
    bool codec_asked = false;
    RunDialog(w, [&](TAnimationBox& d) {
      TDialogScript codec({{QStringLiteral("AviCodecBox"), [&](QDialog& box) {
                              test::ShowForScript(box);
                              codec_asked = true;
                              if (c.CodecChosen) {
                                box.accept();
                                return static_cast<int>(QDialog::Accepted);
                              }
                              box.reject();
                              return static_cast<int>(QDialog::Rejected);
                            }}});
      Click(d, "BitBtn_AVI");
      EXPECT_TRUE(In<QPushButton>(d, "ButtonOk")->isVisible());
      EXPECT_FALSE(In<QProgressBar>(d, "An_ProgressBar")->isVisible());
    });
    ASSERT_EQ(esc_.Messages.size(), 1u) << "the question only: a cancelled choice says nothing";
    EXPECT_EQ(esc_.Messages[0].Text, "File tour.avi exists! Do you want to overwrite it?");
    EXPECT_EQ(esc_.SaveRequests.size(), c.SaveDialogs);
    EXPECT_EQ(codec_asked, c.CodecAsked);
    EXPECT_TRUE(old_film_whole());
    EXPECT_EQ(files_in_folder(), 1) << "no film and no temporary file beside it";
  }
  std::filesystem::remove_all(folder);
  Close(w);
}

// ---- The Animation menu ---------------------------------------------------------------------

TEST_F(AnimationWindow, TheSubmenusPlayTheAnimationsInTheWindowAndFullScreen) {
  TglRender w;
  Open(w);
  OpenMenu(w, "MM_Animation");
  for (const char* sub : {"MM_Ani_Animation", "MM_Ani_FullscreenAnimation"}) {
    EXPECT_FALSE(w.Menu(QString::fromLatin1(sub))->isEnabled()) << "no animation yet";
    EXPECT_TRUE(w.Menu(QString::fromLatin1(sub))->actions().isEmpty());
  }
  Tour();
  NewAnimation("close-up");
  OpenMenu(w, "MM_Animation");
  QMenu* play = w.Menu(QStringLiteral("MM_Ani_Animation"));
  QMenu* full = w.Menu(QStringLiteral("MM_Ani_FullscreenAnimation"));
  ASSERT_TRUE(play->isEnabled());
  ASSERT_EQ(play->actions().size(), 2);
  ASSERT_EQ(full->actions().size(), 2);
  EXPECT_EQ(play->actions()[0]->text(), QStringLiteral("tour"));
  EXPECT_EQ(full->actions()[1]->text(), QStringLiteral("close-up"));

  // Played to the end: exactly the last key frame's view.
  const QImage start = Frame(w);
  play->actions()[0]->trigger();
  EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, ViewMatrix3D));
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 3);
  const QImage end = Frame(w);
  EXPECT_GT(DifferentPixels(start, end), 1000);
  // Esc in the first move: that move's key frame (the top view, without the body).
  esc_.Pumps = 0;
  esc_.EscAt = 5;
  OpenMenu(w, "MM_Animation");
  play->actions()[0]->trigger();
  esc_.EscAt = -1;
  EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, ViewMatrixTop));
  EXPECT_EQ(Left().Visible, 0);

  // Full screen: played there; Esc afterwards returns.
  OpenMenu(w, "MM_Animation");
  full->actions()[0]->trigger();
  EXPECT_TRUE(g.Display.FullScreenActive);
  ASSERT_NE(w.FullScreenWindow(), nullptr);
  EXPECT_TRUE(w.FullScreenWindow()->isVisible());
  EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, ViewMatrix3D));
  QTest::keyClick(w.FullScreenWindow(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(g.Display.FullScreenActive);
  EXPECT_TRUE(Spin([&] { return w.isVisible(); }));
  Close(w);
}

TEST_F(AnimationWindow, RotateLeftTurnsTwoDegreesATickUntilF4) {
  TglRender w;
  Open(w);
  auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer_Rotate"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 75);
  QAction* left = w.Action(QStringLiteral("MM_Ani_RotLeft"));
  const TMatrix4 before = g.Display.ViewState.Rotation;
  int ticks = 0;
  // Each tick painted before the next one, so that every tick's turn is applied.
  QObject::connect(timer, &QTimer::timeout, &w, [&] {
    ++ticks;
    w.OpenGLPanel()->repaint();
    if (ticks == 3) timer->stop();
  });
  left->trigger();
  EXPECT_TRUE(left->isChecked());
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(Spin([&] { return ticks >= 3; }));
  QApplication::processEvents();
  EXPECT_NEAR(AngleBetween(before, g.Display.ViewState.Rotation), 6.0, 0.05) << "2 degrees a tick";
  // The turn is about the screen's vertical axis: the vertical screen direction stays.
  TVector3 up_before, up_after;
  VectorTransform({0, 1, 0}, before, up_before);
  VectorTransform({0, 1, 0}, g.Display.ViewState.Rotation, up_after);
  EXPECT_NEAR(up_before.Y, up_after.Y, 1e-4);
  timer->start();
  QApplication::setActiveWindow(&w);
  w.OpenGLPanel()->setFocus();
  Spin([&] { return w.isActiveWindow(); });
  QTest::keyClick(w.OpenGLPanel(), Qt::Key_F4);
  QApplication::processEvents();
  EXPECT_FALSE(timer->isActive());
  EXPECT_FALSE(left->isChecked());
  Close(w);
}

TEST_F(AnimationWindow, TheSlideShowStepsThroughTheMasterAndTheViewsOnItsTicks) {
  TglRender w;
  Open(w);
  g.Settings.AniTime = 0;  // each slide at once
  auto* timer = w.findChild<QTimer*>(QStringLiteral("TimerFreeViewerLoader"));
  ASSERT_NE(timer, nullptr);
  QAction* show = w.Action(QStringLiteral("MM_Ani_SlideShow"));
  ASSERT_TRUE(show->isEnabled()) << "on the element list's page";
  show->trigger();
  EXPECT_TRUE(show->isChecked());
  EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, ViewMatrix3D)) << "the master view";
  EXPECT_EQ(Left().Visible, 1);
  const TMatrix4 expected[] = {ViewMatrixFront, ViewMatrixTop, ViewMatrix3D, ViewMatrix3D};
  const int items[] = {1, 2, 3, 0};
  for (int tick = 0; tick < 4; ++tick) {
    SCOPED_TRACE(tick);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    // The tick fires now instead of in two seconds.
    timer->start(0);
    ASSERT_TRUE(Spin([&] { return g.UiState.CustomViewsBox.ItemIndex == items[tick]; }));
    EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, expected[tick]));
    EXPECT_EQ(Left().Visible, tick == 1 ? 0 : 1);
  }
  // A click into the view ends the show.
  SendMouse(w, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(timer->isActive());
  // Away from the element list's page the show cannot start.
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  QApplication::processEvents();
  OpenMenu(w, "MM_Animation");
  EXPECT_FALSE(show->isEnabled());
  w.Action(QStringLiteral("ToolAnnotation_MI"))->trigger();
  Close(w);
}

TEST_F(AnimationWindow, ASceneFileWhoseStartViewNamesAnAnimationPlaysIt) {
  TglRender w;
  Open(w);
  Tour();
  g.Publish.PublishStartView = 4;  // past the three views: animation 1
  const std::string path = test::ProcessTempPath("vx_start_tour.vxl").string();
  TWriteRequest request;
  request.Writer = TWriterId::SceneFile;
  request.Source = TWriteSource::Scene;
  request.Targets = {path};
  request.Options.Include3D = true;
  request.Options.Viewer = CurrentViewerStart();
  TWriteReport report;
  ASSERT_TRUE(RunWriter(g.Scene, request, report).Ok()) << report.Detail;
  // The viewer loads it (the views and the animation come from the file).
  g.Scene.CustomViews.clear();
  g.Scene.Animations.clear();
  FillViewCombo(-1);
  g.Publish.PublishStartView = 0;
  g.Display.ViewState.Rotation = ViewMatrixBottom;
  g.Startup.ViewerMode = true;
  w.ExplorerDropDropped({path});
  EXPECT_TRUE(Spin([] { return g.Scene.Animations.size() == 1; })) << esc_.LastMessage();
  EXPECT_TRUE(SameRotation(g.Display.ViewState.Rotation, ViewMatrix3D))
      << "the animation played to its last key frame";
  EXPECT_EQ(g.UiState.CustomViewsBox.ItemIndex, 3);
  g.Startup.ViewerMode = false;
  std::filesystem::remove(path);
  Close(w);
}

}  // namespace
}  // namespace vx

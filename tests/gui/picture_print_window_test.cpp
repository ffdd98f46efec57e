// File > Create Picture and File > Print through the real window on a real display: the
// export preview dialog worked through its controls, the picture files read back by
// ImageMagick, and the prints of a printer that writes PDF read back by poppler (pdfinfo,
// pdftoppm). Users see only their own printers; the tests bind the print targets to theirs.
#include "gui_fixture.h"

#include "app/dialogs/export_preview_box.h"
#include "app/print_target.h"
#include "display/camera.h"
#include "elements/custom_views.h"
#include "layout_check.h"
#include "model/constants.h"
#include "model/globals.h"
#include "publish/picture/picture_render.h"
#include "support/dialog_script.h"
#include "support/require.h"
#include "support/temp_dir.h"
#include "support/tool_output.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vx {
namespace {

using test::ShellQuoted;
using test::TDialogScript;
using test::ToolInstalled;
using test::ToolOutput;

constexpr char kNoFrame[] =
    "Required Pixelformat not supported.\r\nMaybe your Resolution is to high.\r\nFunction cannot "
    "be executed!";

// CustomSize's height that keeps 4:3.
constexpr int kKeepAspect = -1;

template <class T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// A printer that writes PDF files, with three papers.
TPrintTargets PdfPrinter(const std::string& pdf, bool mono = false) {
  TPrintTargets t;
  t.Printers = [] { return std::vector<std::string>{"Test PDF"}; };
  t.DefaultPrinter = [] { return std::string("Test PDF"); };
  t.PageSizes = [](const std::string&) {
    return std::vector<QPageSize>{QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter),
                                  QPageSize(QPageSize::A3)};
  };
  t.Select = [pdf, mono](QPrinter& p, const std::string&) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setColorMode(mono ? QPrinter::GrayScale : QPrinter::Color);
  };
  return t;
}

// pdfinfo's lines as key and value.
std::map<std::string, std::string> PdfInfo(const std::string& pdf) {
  std::map<std::string, std::string> info;
  std::istringstream lines(ToolOutput("pdfinfo " + ShellQuoted(pdf)));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return info;
}

bool NearWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

// Pixels of `image` in the rectangle that are not white.
int NonWhite(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += !NearWhite(image.pixel(x, y));
  return n;
}

class PicturePrintWindow : public test::GuiWindowTest {
 protected:
  void SetUp() override {
    test::GuiWindowTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    dir_ = test::ProcessTempPath("vx_export_window").string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    binding_ = OffscreenContextBinding();
  }
  void TearDown() override {
    SetPrintTargets({});
    std::filesystem::remove_all(dir_);
    test::GuiWindowTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs a menu item with a script for the export dialog.
  void Run(TglRender& w, const char* action, const std::function<int(TExportPreviewBox&)>& work) {
    test::ClearDialogsRun();
    TDialogScript script({{"ExportPreviewBox", [&](QDialog& d) {
                             test::ShowForScript(d);
                             return work(static_cast<TExportPreviewBox&>(d));
                           }}});
    w.Action(QString::fromLatin1(action))->trigger();
  }
  static void Click(QWidget& d, const char* name) { Find<QPushButton>(d, name)->click(); }
  static void ChooseTemplate(QWidget& d, int index) {
    Find<QComboBox>(d, "CB_Templ")->setCurrentIndex(index);
  }
  static void CustomSize(QWidget& d, int w, int h) {
    Find<QRadioButton>(d, "RB_Res_1")->click();
    if (h != kKeepAspect) Find<QCheckBox>(d, "CB_aspect")->click();
    Find<QSpinBox>(d, "SpinEdit_x")->setValue(w);
    if (h != kKeepAspect) Find<QSpinBox>(d, "SpinEdit_y")->setValue(h);
  }
  // A custom view of the current display.
  static void AddCustomView(const std::string& name) {
    TcView v;
    CaptureCustomView(v, false);
    v.Name = name;
    g.Scene.CustomViews.push_back(v);
  }
  void FailRendering() {
    TOffscreenContextBinding failing;
    failing.Acquire = [] { return false; };
    failing.Release = [] {};
    SetOffscreenContextBinding(failing);
  }
  void RestoreRendering() { SetOffscreenContextBinding(binding_); }

  std::string dir_;
  TOffscreenContextBinding binding_;
};

// ---- Pictures ---------------------------------------------------------------------------------

TEST_F(PicturePrintWindow, CreatePictureInEachType) {
  if (!ToolInstalled("identify")) VX_MISSING("imagemagick is not installed");
  TglRender w;
  OpenWindow(w);
  g.Settings.JpegQuality = 67;
  struct TCase {
    const char* Name;
    int Type, Template;
    const char* File;
    const char* Format;    // of identify
    const char* Identify;  // what identify says of the file
  };
  const TCase cases[] = {
      {"jpeg", 0, 0, "p.jpg", "%Q %w %h %m", "67 800 600 JPEG"},
      {"bitmap portrait", 1, 7, "p.bmp", "%w %h %m", "600 800 BMP3"},
      {"icon 48", 2, 2, "p.ico", "%w %h %m", "48 48 ICO"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The name is typed without its extension: the type's is put on.
    const std::string typed = Path(std::string(c.File).substr(0, 1));
    hooks_.SaveAnswers = {{typed, c.Type == 1 ? 2 : 1}};
    hooks_.SaveRequests.clear();
    int result = -1;
    Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
      EXPECT_EQ(d.windowTitle(), "Create Picture");
      EXPECT_EQ(Find<QPushButton>(d, "BT_OK")->text(), "Create");
      Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(c.Type);
      ChooseTemplate(d, c.Template);
      Click(d, "BT_OK");
      result = d.result();
      return d.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(hooks_.SaveRequests.size(), 1u);
    EXPECT_EQ(hooks_.SaveRequests[0].Title, c.Type == 2 ? "Create an Icon" : "Create a Picture");
    const std::string path = Path(c.File);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ToolOutput("identify -format '" + std::string(c.Format) + "' " + ShellQuoted(path)),
              c.Identify);
    if (c.Type == 1) {
      std::ifstream in(path, std::ios::binary);
      char head[30] = {};
      in.read(head, sizeof head);
      EXPECT_EQ(static_cast<uint8_t>(head[28]), 24) << "24 bits a pixel";
    }
    if (c.Type == 2) {
      EXPECT_EQ(std::filesystem::file_size(path), 3774u);
    }
  }
}

TEST_F(PicturePrintWindow, ThePreviewIsTheFileScaled) {
  TglRender w;
  OpenWindow(w);
  hooks_.SaveAnswers = {{Path("scaled.bmp"), 2}};
  QImage preview;
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    Find<QCheckBox>(d, "CB_UseAA")->setChecked(false);
    Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(1);
    Find<QRadioButton>(d, "RB_Res_2")->click();  // 640 x 480
    preview = d.PreviewPicture();
    Click(d, "BT_OK");
    return d.result();
  });
  const QImage file(QString::fromStdString(Path("scaled.bmp")));
  ASSERT_EQ(file.size(), QSize(640, 480));
  ASSERT_EQ(preview.size(), QSize(267, 200));
  const QImage scaled = file.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB888);
  const QImage shown = preview.convertToFormat(QImage::Format_RGB888);
  long long sum = 0;
  int far = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = scaled.pixel(x, y);
      const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b));
      sum += d;
      far += d > 90;
    }
  const double pixels = shown.width() * shown.height();
  EXPECT_LT(sum / pixels / 3, 6.0) << "mean difference a channel";
  EXPECT_LT(far / pixels, 0.02) << "pixels far apart (edges of the model)";
  EXPECT_GT(NonWhite(file, file.rect()), 1000) << "the model and its background are drawn";
}

TEST_F(PicturePrintWindow, FourDefaultViewsOfAnOddSizeShareOneScale) {
  TglRender w;
  OpenWindow(w);
  // Through the window: the picture has the size typed.
  hooks_.SaveAnswers = {{Path("four.bmp"), 2}};
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(1);
    ChooseTemplate(d, 4);
    CustomSize(d, 1001, kKeepAspect);
    EXPECT_EQ(Find<QSpinBox>(d, "SpinEdit_y")->value(), 751);
    Click(d, "BT_OK");
    return d.result();
  });
  const QImage file(QString::fromStdString(Path("four.bmp")));
  EXPECT_EQ(file.size(), QSize(1001, 751));
  // Each view as it is rendered: its tile, its size and its camera.
  TLayoutJob job;
  job.Views.Template = 4;
  job.Views.PictureZoom = g.Display.ViewState.ZoomFactor;
  job.Layout = Template3D(4)->Layout;
  job.Width = job.RenderWidth = 1001;
  job.Height = job.RenderHeight = 751;
  std::vector<TTileRect> tiles;
  std::vector<QSize> sizes;
  std::vector<TCamera> cameras;
  ASSERT_TRUE(RenderPictureLayout(job, [&](const TTileRect& t, TOffscreenImage& p) {
    tiles.push_back(t);
    sizes.emplace_back(p.Width, p.Height);
    cameras.push_back(g.Display.CurrentRenderState.Camera);
  }));
  ASSERT_EQ(tiles.size(), 4u);
  const std::vector<QSize> expected = {{500, 375}, {501, 375}, {500, 376}, {501, 376}};
  EXPECT_EQ(sizes, expected);
  const TMatrix4 orientations[4] = {ViewMatrixFront, ViewMatrixRight, ViewMatrixTop, ViewMatrix3D};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(tiles[k].Width, expected[k].width());
    EXPECT_EQ(cameras[k].ZoomFactor, cameras[0].ZoomFactor) << "one scale";
    EXPECT_EQ(cameras[k].Pan.X, cameras[0].Pan.X);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cameras[k].Rotation.M[i], orientations[k].M[i]);
  }
  EXPECT_FALSE(g.Display.DrawFlags.Offscreen) << "nothing of the export is left for the window";
}

TEST_F(PicturePrintWindow, FreeSpaceAndBlankViewsStayWhite) {
  TglRender w;
  OpenWindow(w);
  AddCustomView("whole");
  struct TCase {
    const char* Name;
    int Template;
    QRect White, Drawn;  // of the 800 x 600 (or 600 x 800) picture
  };
  const TCase cases[] = {
      {"free space", 8, QRect(0, 640, 600, 160), QRect(0, 0, 600, 640)},
      {"second view blank", 3, QRect(400, 0, 400, 600), QRect(0, 0, 400, 600)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Path(std::string("white") + std::to_string(c.Template) + ".bmp");
    hooks_.SaveAnswers = {{path, 2}};
    Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
      Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(1);
      ChooseTemplate(d, c.Template);
      if (c.Template == 3) {
        EXPECT_TRUE(Find<QWidget>(d, "CViews_GB")->isVisible());
        EXPECT_FALSE(Find<QComboBox>(d, "cViews_CB3")->isEnabled());
        Find<QComboBox>(d, "cViews_CB1")->setCurrentIndex(1);
        EXPECT_EQ(Find<QComboBox>(d, "cViews_CB2")->currentText(), "Blank");
      }
      Click(d, "BT_OK");
      return d.result();
    });
    const QImage file(QString::fromStdString(path));
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(NonWhite(file, c.White), 0);
    EXPECT_GT(NonWhite(file, c.Drawn), c.Drawn.width() * c.Drawn.height() / 2)
        << "the view's background fills its tile";
  }
}

TEST_F(PicturePrintWindow, TheCustomSizeKeepsItsBoundsAndAskesForLargePictures) {
  TglRender w;
  OpenWindow(w);
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    auto* x = Find<QSpinBox>(d, "SpinEdit_x");
    auto* y = Find<QSpinBox>(d, "SpinEdit_y");
    EXPECT_FALSE(x->isEnabled()) << "a fixed size is chosen";
    Find<QRadioButton>(d, "RB_Res_1")->click();
    EXPECT_TRUE(x->isEnabled());
    EXPECT_FALSE(y->isEnabled()) << "the height follows the width";
    // 50 typed and the edit left: 100, and the height 75.
    x->setValue(50);
    emit x->editingFinished();
    EXPECT_EQ(x->value(), 100);
    EXPECT_EQ(y->value(), 75);
    EXPECT_EQ(d.PictureSize(), (TPictureSize{100, 75}));
    Find<QCheckBox>(d, "CB_aspect")->click();
    EXPECT_TRUE(y->isEnabled());
    y->setValue(30);
    emit y->editingFinished();
    EXPECT_EQ(y->value(), 75);
    // The portrait templates swap the sides.
    y->setValue(300);
    ChooseTemplate(d, 7);
    EXPECT_EQ(d.PictureSize(), (TPictureSize{300, 100}));
    ChooseTemplate(d, 0);
    // Above the renderer's limit the value is lowered to it.
    const int limit = std::min(g.Display.MaxOffscreenSize, 10000);
    EXPECT_EQ(Find<QLabel>(d, "Label_Size")->text().toStdString(),
              "Max: " + std::to_string(limit) + " x " + std::to_string(limit) + " Pixels");
    x->setValue(limit + 5000);
    EXPECT_EQ(x->value(), limit);
    // More than 50,000,000 pixels: the question; No keeps the dialog without a save dialog.
    y->setValue(limit);
    hooks_.Answers = {mrNo};
    hooks_.SaveRequests.clear();
    Click(d, "BT_OK");
    EXPECT_EQ(hooks_.LastMessage(),
              "Your Picture requires some Memory.\r\n(Maybe up to a few hundred MB.)\r\nAre you "
              "sure you want to create this Picture?");
    EXPECT_TRUE(hooks_.SaveRequests.empty());
    EXPECT_TRUE(d.isVisible());
    // Yes, then the save dialog cancelled: nothing written, the dialog stays.
    hooks_.Answers = {mrYes};
    Click(d, "BT_OK");
    EXPECT_EQ(hooks_.SaveRequests.size(), 1u);
    EXPECT_TRUE(d.isVisible());
    Click(d, "BT_Abort");
    return d.result();
  });
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(PicturePrintWindow, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  TglRender w;
  OpenWindow(w);
  const std::string path = Path("old.jpg");
  { std::ofstream(path) << "old"; }
  // No: the save dialog again, then cancelled.
  hooks_.SaveAnswers = {{path, 1}};
  hooks_.Answers = {mrNo};
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    Click(d, "BT_OK");
    EXPECT_EQ(hooks_.LastMessage(), "File old.jpg exists.\r\nDo you want to overwrite it?");
    EXPECT_EQ(hooks_.SaveRequests.size(), 2u) << "asked again";
    Click(d, "BT_Abort");
    return d.result();
  });
  EXPECT_EQ(std::filesystem::file_size(path), 3u) << "the old file is kept";
  hooks_.SaveAnswers = {{path, 1}};
  hooks_.Answers = {mrYes};
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    Click(d, "BT_OK");
    return d.result();
  });
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST_F(PicturePrintWindow, AFailedRenderingWritesAndPrintsNothingAndGivesTheButtonsBack) {
  TglRender w;
  OpenWindow(w);
  const std::string pdf = Path("failed.pdf");
  SetPrintTargets(PdfPrinter(pdf));
  struct TCase {
    const char* Name;
    const char* Action;
    int Type;
  };
  for (const TCase& c :
       {TCase{"picture", "MM_File_CreatePicture", 0},
        TCase{"four views", "MM_File_CreatePicture", 1}, TCase{"icon", "MM_File_CreatePicture", 2},
        TCase{"print", "MM_File_Print", 0}}) {
    SCOPED_TRACE(c.Name);
    hooks_.SaveAnswers = {{Path("failed"), 1}};
    hooks_.Messages.clear();
    Run(w, c.Action, [&](TExportPreviewBox& d) {
      if (c.Type == 1) ChooseTemplate(d, 5);
      if (c.Type == 2) Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(2);
      FailRendering();
      Click(d, "BT_OK");
      RestoreRendering();
      EXPECT_EQ(hooks_.LastMessage(), kNoFrame);
      EXPECT_TRUE(d.isVisible()) << "the dialog stays";
      EXPECT_TRUE(Find<QPushButton>(d, "BT_OK")->isVisible()) << "its buttons are back";
      EXPECT_TRUE(Find<QPushButton>(d, "BT_Abort")->isVisible());
      EXPECT_FALSE(Find<QLabel>(d, "working1_LA")->isVisible());
      Click(d, "BT_Abort");
      return d.result();
    });
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "no picture, no print";
}

// ---- Printing ---------------------------------------------------------------------------------

TEST_F(PicturePrintWindow, PrintWithoutAPrinterShowsNoDialog) {
  TglRender w;
  OpenWindow(w);
  TPrintTargets none;
  none.Printers = [] { return std::vector<std::string>{}; };
  SetPrintTargets(none);
  test::ClearDialogsRun();
  w.Action("MM_File_Print")->trigger();
  EXPECT_EQ(hooks_.LastMessage(), "Please install a Printer.");
  EXPECT_TRUE(test::DialogsRun().empty());
}

TEST_F(PicturePrintWindow, PrintsTheTemplatesPaperAndOrientation) {
  if (!ToolInstalled("pdfinfo") || !ToolInstalled("pdftoppm"))
    VX_MISSING("poppler-utils is not installed");
  TglRender w;
  OpenWindow(w);
  struct TCase {
    const char* Name;
    int Template;
    int Paper;  // of the paper list: A4, Letter, A3
    const char* PageSize;
  };
  const TCase cases[] = {
      {"landscape A4", 0, 0, "842 x 595 pts (A4)"},
      {"portrait A4", 7, 0, "595 x 842 pts (A4)"},
      {"portrait letter", 12, 1, "612 x 792 pts (letter)"},
      {"landscape A3", 4, 2, "1191 x 842 pts (A3)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string pdf = Path(std::string("print") + std::to_string(c.Template) + ".pdf");
    SetPrintTargets(PdfPrinter(pdf));
    Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
      EXPECT_EQ(d.windowTitle(), "Print");
      EXPECT_EQ(Find<QComboBox>(d, "CB_Printers")->currentText(), "Test PDF");
      EXPECT_EQ(Find<QLabel>(d, "LA_ColorMode2")->text(), "Color");
      ChooseTemplate(d, c.Template);
      Find<QComboBox>(d, "PageSize_CB")->setCurrentIndex(c.Paper);
      Click(d, "BT_OK");
      return d.result();
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::map<std::string, std::string> info = PdfInfo(pdf);
    EXPECT_EQ(info.at("Page size"), c.PageSize);
    EXPECT_EQ(info.at("Title"), "Vexlora printout");
    EXPECT_EQ(info.at("Pages"), "1");
    // The page carries the views.
    ASSERT_EQ(std::system(("pdftoppm -r 20 -png -singlefile " + ShellQuoted(pdf) + " " +
                           ShellQuoted(Path("page")))
                              .c_str()),
              0);
    const QImage page(QString::fromStdString(Path("page.png")));
    EXPECT_GT(NonWhite(page, page.rect()), page.width() * page.height() / 4);
  }
}

TEST_F(PicturePrintWindow, AHundredMillimetreEdgePrintedOneToOneByScaleIsAHundredMillimetres) {
  if (!ToolInstalled("pdftoppm")) VX_MISSING("poppler-utils is not installed");
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{test::WriteBox("vx_export_box100.stl", -50, 50)}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_EQ(g.Scene.FileCount, 2);
  g.Display.ViewState.Rotation = ViewMatrixFront;
  FitToScreen();
  const std::string pdf = Path("scale.pdf");
  SetPrintTargets(PdfPrinter(pdf));
  Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
    ChooseTemplate(d, 0);
    Find<QRadioButton>(d, "RB_Zoom2")->click();
    EXPECT_TRUE(Find<QComboBox>(d, "Scale_Scale_CB")->isEnabled());
    Find<QComboBox>(d, "Scale_Scale_CB")->setCurrentIndex(4);  // 1:1
    Find<QComboBox>(d, "Scale_Units_CB")->setCurrentIndex(0);  // mm
    Click(d, "BT_OK");
    return d.result();
  });
  ASSERT_EQ(std::system(("pdftoppm -r 300 -gray -png -singlefile " + ShellQuoted(pdf) + " " +
                         ShellQuoted(Path("scale")))
                            .c_str()),
            0);
  const QImage page(QString::fromStdString(Path("scale.png")));
  ASSERT_FALSE(page.isNull());
  // The box's front face, lit head-on, is white on the grey background: its extent through the
  // page's centre, across and down.
  auto extent = [&](bool across) {
    const int cx = page.width() / 2, cy = page.height() / 2;
    auto bright = [&](int i) {
      const int x = across ? cx + i : cx, y = across ? cy : cy + i;
      return x >= 0 && y >= 0 && x < page.width() && y < page.height() &&
             qGray(page.pixel(x, y)) > 235;
    };
    if (!bright(0)) return 0.0;
    int lo = 0, hi = 0;
    while (bright(lo - 1)) --lo;
    while (bright(hi + 1)) ++hi;
    return (hi - lo + 1) / 300.0 * 25.4;
  };
  EXPECT_NEAR(extent(true), 100.0, 0.5);
  EXPECT_NEAR(extent(false), 100.0, 0.5);
}

TEST_F(PicturePrintWindow, AMonochromePrinterShowsGreyAndPrinterSetupKeepsThePaper) {
  TglRender w;
  OpenWindow(w);
  SetPrintTargets(PdfPrinter(Path("mono.pdf"), true));
  Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
    EXPECT_EQ(Find<QLabel>(d, "LA_ColorMode2")->text(), "Mono");
    const QImage preview = d.PreviewPicture();
    int coloured = 0;
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x) {
        const QRgb c = preview.pixel(x, y);
        coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
      }
    EXPECT_EQ(coloured, 0) << "the preview is grey";
    // Printer Setup: the page set-up dialog runs; its paper stays chosen.
    test::ClearDialogsRun();
    TDialogScript setup({{"PageSetupDialog", [](QDialog&) {
                            ProgramPrinter().setPageSize(QPageSize(QPageSize::Letter));
                            return static_cast<int>(QDialog::Accepted);
                          }}});
    Click(d, "PrinterSetup");
    EXPECT_EQ(test::DialogsRun().size(), 1u);
    EXPECT_EQ(Find<QComboBox>(d, "PageSize_CB")->currentIndex(), 1) << "Letter";
    Click(d, "BT_Abort");
    return d.result();
  });
}

// ---- Both ---------------------------------------------------------------------------------------

TEST_F(PicturePrintWindow, BothCommandsWorkIn2DAsIn3D) {
  TglRender w;
  OpenWindow(w);
  SetPrintTargets(PdfPrinter(Path("buttons.pdf")));
  for (const char* mode : {"MM_2D", "MM_3D"}) {
    SCOPED_TRACE(mode);
    w.Action(mode)->trigger();
    EXPECT_TRUE(w.Action("MM_File_Print")->isEnabled());
    EXPECT_TRUE(w.Action("MM_File_CreatePicture")->isEnabled());
    // The tool buttons open the dialog with the view's templates.
    for (const char* button : {"TBTop_Print", "TBTop_CreatePicture"}) {
      SCOPED_TRACE(button);
      auto* b = w.findChild<QToolButton*>(QString::fromLatin1(button));
      ASSERT_NE(b, nullptr);
      int templates = 0;
      test::ClearDialogsRun();
      TDialogScript script({{"ExportPreviewBox", [&](QDialog& d) {
                               templates = Find<QComboBox>(d, "CB_Templ")->count();
                               return static_cast<int>(QDialog::Rejected);
                             }}});
      b->click();
      EXPECT_EQ(test::DialogsRun().size(), 1u);
      EXPECT_EQ(templates, std::string(mode) == "MM_2D" ? 6 : 16);
    }
  }
}

// ---- 2D drawings --------------------------------------------------------------------------------

// A drawing of a 100 mm line along x (at y = 0) in the drawing's white (printed black) and a
// 60 mm line along y (at x = 120) in red.
std::string WriteLinesDxf(const std::string& path) {
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n62\n7\n10\n0\n20\n0\n11\n100\n21\n0\n"
         "0\nLINE\n8\n0\n62\n1\n10\n120\n20\n10\n11\n120\n21\n70\n"
         "0\nENDSEC\n0\nEOF\n";
  return path;
}

// The longest runs of dark pixels along a row and down a column of a page, and how many rows
// carry the row's run (the line's width), in millimetres at `dpi`.
struct TLineRuns {
  double AcrossMM = 0, DownMM = 0, WidthMM = 0;
  QRgb Down = 0;  // the middle pixel of the run down the column
};
TLineRuns DarkRuns(const QImage& page, double dpi) {
  auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
  int best_row = 0, best_row_y = -1, best_col = 0, down_x = 0, down_end = 0;
  std::vector<int> row_runs(static_cast<size_t>(page.height()), 0);
  for (int y = 0; y < page.height(); ++y) {
    int run = 0;
    for (int x = 0; x < page.width(); ++x) {
      run = dark(x, y) ? run + 1 : 0;
      row_runs[static_cast<size_t>(y)] = std::max(row_runs[static_cast<size_t>(y)], run);
    }
    if (row_runs[static_cast<size_t>(y)] > best_row) {
      best_row = row_runs[static_cast<size_t>(y)];
      best_row_y = y;
    }
  }
  for (int x = 0; x < page.width(); ++x) {
    int run = 0;
    for (int y = 0; y < page.height(); ++y) {
      run = dark(x, y) ? run + 1 : 0;
      if (run > best_col) {
        best_col = run;
        down_x = x;
        down_end = y;
      }
    }
  }
  int width = 0;
  for (int y = 0; y < page.height(); ++y)
    width += best_row_y >= 0 && row_runs[static_cast<size_t>(y)] > best_row / 2;
  const double mm = 25.4 / dpi;
  return {best_row * mm, best_col * mm, width * mm, page.pixel(down_x, down_end - best_col / 2)};
}

TEST_F(PicturePrintWindow, ADrawingPrintsAsLinesAtItsScaleWithThePenMapsWidths) {
  if (!ToolInstalled("pdftoppm") || !ToolInstalled("pdfinfo"))
    VX_MISSING("poppler-utils is not installed");
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
  ASSERT_TRUE(g.UiState.ViewChecks.Mode2D);
  struct TCase {
    const char* Name;
    int Template;     // of the 2D list
    int Zoom;         // the zoom radio
    const char* Pen;  // the width typed for the lines' colour (empty: the pen's own)
    const char* PageSize;
    bool BlackLines;
  };
  const TCase cases[] = {
      {"by scale 1:1, portrait, a 0.5 mm pen", 3, kZoomByScale, "0.5", "595 x 842", false},
      {"zoom all, landscape, black lines", 0, kZoomAll, "", "842 x 595", true},
      {"by zoom, landscape", 0, kZoomByZoom, "", "842 x 595", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string pdf = Path("lines.pdf");
    std::filesystem::remove(pdf);
    SetPrintTargets(PdfPrinter(pdf));
    g.Store.PenWidths[0] = 0.15f;
    TPrinterMetrics metrics;
    int pen = 0;
    Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
      auto* templates = Find<QComboBox>(d, "CB_Templ");
      EXPECT_EQ(templates->count(), 6) << "the 2D templates";
      EXPECT_EQ(templates->itemText(2), "Landscape: 4 custom Views");
      ChooseTemplate(d, c.Template);
      EXPECT_TRUE(Find<QWidget>(d, "PenGB")->isVisible());
      EXPECT_TRUE(Find<QCheckBox>(d, "CB_BlackWhiteLines")->isVisible());
      EXPECT_FALSE(Find<QCheckBox>(d, "CB_UseAA")->isVisible());
      EXPECT_TRUE(Find<QRadioButton>(d, "RB_Zoom0")->isVisible());
      EXPECT_TRUE(Find<QRadioButton>(d, "RB_Zoom0")->isChecked()) << "the whole drawing first";
      const char* radios[] = {"RB_Zoom0", "RB_Zoom1", "RB_Zoom2"};
      Find<QRadioButton>(d, radios[c.Zoom])->click();
      Find<QComboBox>(d, "Scale_Scale_CB")->setCurrentIndex(kPrintScaleOneToOne);
      Find<QComboBox>(d, "Scale_Units_CB")->setCurrentIndex(0);  // mm
      auto* list = Find<QListWidget>(d, "PenMap_LB");
      EXPECT_GE(list->count(), 1);
      auto* width = Find<QLineEdit>(d, "PenWidth");
      if (*c.Pen) {
        width->setText(QString::fromLatin1(c.Pen));
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter takes the width, it does not print";
        EXPECT_TRUE(list->item(list->currentRow())->text().contains("0.50 mm"));
      }
      pen = d.PenMap()[static_cast<size_t>(list->currentRow()) + 1];
      if (c.BlackLines) Find<QCheckBox>(d, "CB_BlackWhiteLines")->click();
      // The preview shows the lines.
      EXPECT_GT(NonWhite(d.PreviewPicture(), d.PreviewPicture().rect()), 20);
      metrics = d.PrinterMetrics();
      Click(d, "BT_OK");
      return d.result();
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PdfInfo(pdf)["Page size"].rfind(c.PageSize, 0), 0u) << PdfInfo(pdf)["Page size"];
    ASSERT_EQ(std::system(("pdftoppm -r 300 -png -singlefile " + ShellQuoted(pdf) + " " +
                           ShellQuoted(Path("lines")))
                              .c_str()),
              0);
    const QImage page(QString::fromStdString(Path("lines.png")));
    ASSERT_FALSE(page.isNull());
    const TLineRuns runs = DarkRuns(page, 300);
    // At 1:1 the lines are their own size; the whole drawing (120 x 70) fills the printable
    // area less 3 %; by zoom the part the view shows across (half width: zoom x half size)
    // fills it.
    const TCamera& cam = g.Display.ViewState;
    const double hw = static_cast<double>(cam.ZoomFactor) * cam.HalfSize;
    const double hh = hw / g.Display.AspectRatio;
    const double pw = metrics.PrintableWidthMM(), ph = metrics.PrintableHeightMM();
    const double s = c.Zoom == kZoomAll      ? 0.97 * std::min(pw / 120, ph / 70)
                     : c.Zoom == kZoomByZoom ? std::min(pw / (2 * hw), ph / (2 * hh))
                                             : 1.0;
    const double pixel = 25.4 / 300;
    EXPECT_NEAR(runs.AcrossMM, 100 * s, 2 * pixel);
    EXPECT_NEAR(runs.DownMM, 60 * s, 2 * pixel);
    EXPECT_EQ(pen, *c.Pen ? 500 : 150);
    EXPECT_EQ(qRed(runs.Down) > 200, !c.BlackLines) << "the red line in red, or in black";
    EXPECT_LT(qGreen(runs.Down), 60);
    EXPECT_NEAR(runs.WidthMM, pen / 1000.0, 2 * pixel) << "the pen map's width";
    if (*c.Pen) {
      EXPECT_FLOAT_EQ(g.Store.PenWidths[0], 0.5f) << "white is pen 0's colour";
    }
  }
}

TEST_F(PicturePrintWindow, TwoCustomViewsOfTheDrawingWithTheSecondBlankLeaveItsHalfWhite) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
  AddCustomView("drawing");
  ASSERT_EQ(g.Scene.CustomViews.back().Kind, kViewKind2D);
  hooks_.SaveAnswers = {{Path("views.bmp"), 2}};
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(1);
    ChooseTemplate(d, 1);  // "Landscape: 2 Custom Views"
    EXPECT_TRUE(Find<QWidget>(d, "CViews_GB")->isVisible());
    EXPECT_FALSE(Find<QComboBox>(d, "cViews_CB3")->isEnabled());
    Find<QComboBox>(d, "cViews_CB1")->setCurrentIndex(static_cast<int>(g.Scene.CustomViews.size()));
    Click(d, "BT_OK");
    return d.result();
  });
  const QImage file(QString::fromStdString(Path("views.bmp")));
  ASSERT_EQ(file.size(), QSize(800, 600));
  EXPECT_GT(NonWhite(file, QRect(0, 0, 400, 600)), 1000) << "the view of the drawing";
  EXPECT_EQ(NonWhite(file, QRect(400, 0, 400, 600)), 0) << "the blank view";
}

TEST_F(PicturePrintWindow, ThePictureShiftMovesTheDrawingOnThePageByZoom) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
  SetPrintTargets(PdfPrinter(Path("shift.pdf")));
  // The left edge of the lines in the preview, in preview pixels.
  auto left = [](const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
  };
  Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
    ChooseTemplate(d, 0);
    EXPECT_FALSE(Find<QSlider>(d, "TrackBar_h")->isVisible()) << "not for the whole drawing";
    Find<QRadioButton>(d, "RB_Zoom1")->click();
    EXPECT_TRUE(Find<QSlider>(d, "TrackBar_h")->isVisible());
    const int before = left(d.PreviewPicture());
    Find<QSlider>(d, "TrackBar_h")->setValue(100);
    const int after = left(d.PreviewPicture());
    // By zoom the page shows the screen's half width hw around its centre; the slider at its
    // end moves the drawing by half of that to the right.
    const TPrinterMetrics m = d.PrinterMetrics();
    const TCamera& cam = g.Display.ViewState;
    const double hw = static_cast<double>(cam.ZoomFactor) * cam.HalfSize;
    const double hh = hw / g.Display.AspectRatio;
    const double s = std::min(m.PrintableWidthMM() / (2 * hw), m.PrintableHeightMM() / (2 * hh));
    const double preview_per_mm = d.PreviewPicture().width() / (m.PhysWidth / m.DpiX * 25.4);
    EXPECT_GE(before, 0);
    EXPECT_NEAR(after - before, 0.5 * hw * s * preview_per_mm, 2);
    Click(d, "BT_Abort");
    return d.result();
  });
}

TEST_F(PicturePrintWindow, PenWidthsAreTypedInTheUnitAndMustBeAboveZero) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
  SetPrintTargets(PdfPrinter(Path("pens.pdf")));
  Run(w, "MM_File_Print", [&](TExportPreviewBox& d) {
    auto* list = Find<QListWidget>(d, "PenMap_LB");
    auto* width = Find<QLineEdit>(d, "PenWidth");
    // The red line's row: red is the second pen's colour.
    int red = -1;
    for (int i = 0; i < list->count(); ++i)
      if (d.PenMap()[static_cast<size_t>(i) + 1] > 0 && g.Scene.Colors2D[i + 1].Red == 1 &&
          g.Scene.Colors2D[i + 1].Green == 0)
        red = i;
    EXPECT_GE(red, 0);
    if (red < 0) return static_cast<int>(QDialog::Rejected);
    list->setCurrentRow(red);
    Find<QComboBox>(d, "Scale_Units_CB")->setCurrentIndex(1);  // inch
    EXPECT_TRUE(list->item(red)->text().endsWith("0.006 inch")) << "0.15 mm";
    EXPECT_EQ(width->text(), "0.006");
    struct TCase {
      const char* Typed;
      int Width;  // the colour's width afterwards
      bool Message;
    };
    for (const TCase& c : {TCase{"abc", 150, true}, TCase{"0", 150, true}, TCase{"-2", 150, true},
                           TCase{"0.01", 254, false}}) {
      SCOPED_TRACE(c.Typed);
      hooks_.Messages.clear();
      width->setText(QString::fromLatin1(c.Typed));
      QTest::keyClick(width, Qt::Key_Return);
      EXPECT_EQ(hooks_.LastMessage(), c.Message ? "Please enter a numeric Value ( >0 )" : "");
      EXPECT_EQ(d.PenMap()[static_cast<size_t>(red) + 1], c.Width);
    }
    EXPECT_NEAR(g.Store.PenWidths[1], 0.254f, 1e-6) << "red is pen 1";
    EXPECT_TRUE(d.isVisible());
    Click(d, "BT_Abort");
    return d.result();
  });
}

TEST_F(PicturePrintWindow, APictureOfTheDrawingShowsIt) {
  TglRender w;
  OpenWindow(w);
  hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
  w.Action("MM_File_Load")->trigger();
  ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
  hooks_.SaveAnswers = {{Path("drawing.bmp"), 2}};
  Run(w, "MM_File_CreatePicture", [&](TExportPreviewBox& d) {
    EXPECT_EQ(Find<QComboBox>(d, "CB_Templ")->count(), 6) << "the 2D templates";
    EXPECT_FALSE(Find<QWidget>(d, "PenGB")->isVisible()) << "a picture has no pens";
    Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(1);
    Click(d, "BT_OK");
    return d.result();
  });
  const QImage file(QString::fromStdString(Path("drawing.bmp")));
  ASSERT_EQ(file.size(), QSize(800, 600));
  // The lines stand out of the background: a long run along a row and down a column.
  const QRgb background = file.pixel(2, 2);
  int across = 0, down = 0;
  for (int y = 0; y < file.height(); ++y)
    for (int x = 0, run = 0; x < file.width(); ++x) {
      run = file.pixel(x, y) != background ? run + 1 : 0;
      across = std::max(across, run);
    }
  for (int x = 0; x < file.width(); ++x)
    for (int y = 0, run = 0; y < file.height(); ++y) {
      run = file.pixel(x, y) != background ? run + 1 : 0;
      down = std::max(down, run);
    }
  EXPECT_GT(across, 200) << "the 100 mm line";
  EXPECT_GT(down, 120) << "the 60 mm line";
  EXPECT_NEAR(static_cast<double>(across) / down, 100.0 / 60, 0.1);
}

TEST_F(PicturePrintWindow, TheDialogsLayOutCleanly) {
  TglRender w;
  OpenWindow(w);
  AddCustomView("first view");
  AddCustomView("second view");
  SetPrintTargets(PdfPrinter(Path("layout.pdf")));
  struct TCase {
    const char* Name;
    const char* Action;
    int Type, Template;
    bool CustomViews, Drawing;  // the template's custom views; the window shows a drawing
  };
  const TCase cases[] = {
      {"ExportPreviewBox-Picture", "MM_File_CreatePicture", 0, 0, false, false},
      {"ExportPreviewBox-PictureCustomViews", "MM_File_CreatePicture", 0, 6, true, false},
      {"ExportPreviewBox-Icon", "MM_File_CreatePicture", 2, 3, false, false},
      {"ExportPreviewBox-Print", "MM_File_Print", 0, 7, false, false},
      {"ExportPreviewBox-PrintCustomViews", "MM_File_Print", 0, 3, true, false},
      {"ExportPreviewBox-Print2D", "MM_File_Print", 0, 3, false, true},
      {"ExportPreviewBox-Print2DLandscape", "MM_File_Print", 0, 0, false, true},
      {"ExportPreviewBox-Print2DCustomViews", "MM_File_Print", 0, 2, true, true},
      {"ExportPreviewBox-Picture2D", "MM_File_CreatePicture", 0, 0, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Drawing && !g.Scene.Data2DLoaded) {
      hooks_.OpenAnswers = {{WriteLinesDxf(Path("lines.dxf"))}};
      w.Action("MM_File_Load")->trigger();
      ASSERT_TRUE(g.Scene.Data2DLoaded) << hooks_.LastMessage();
    }
    Run(w, c.Action, [&](TExportPreviewBox& d) {
      if (c.Type) Find<QComboBox>(d, "CB_PICType")->setCurrentIndex(c.Type);
      ChooseTemplate(d, c.Template);
      if (c.CustomViews) Find<QComboBox>(d, "cViews_CB2")->setCurrentIndex(2);
      QCoreApplication::processEvents();
      for (const std::string& p : test::LayoutProblems(&d)) ADD_FAILURE() << p;
      test::Shoot(&d, QString::fromLatin1(c.Name));
      Click(d, "BT_Abort");
      return d.result();
    });
  }
}

}  // namespace
}  // namespace vx

#include "app/dialogs/export_preview_box.h"

#include "app/canvas_2d.h"
#include "app/help_file.h"
#include "app/print_target.h"
#include "app/qt_helpers.h"
#include "app/resource_images.h"
#include "model/drawing2d.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "publish/picture/picture_render.h"
#include "publish/write_status.h"
#include "publish/writers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

constexpr int kHelpContext = 11100;

constexpr const char* kPictureTypes[] = {"Jpeg   *.jpg", "Bitmap   *.bmp", "Icon   *.ico"};
constexpr const char* kLargePictureQuestion =
    "Your Picture requires some Memory.\r\n(Maybe up to a few hundred MB.)\r\nAre you sure you "
    "want to create this Picture?";
constexpr const char* kNoPrinter = "Please install a Printer.";
constexpr const char* kPrintNotStarted = "The Printer could not be started.";
constexpr const char* kPenWidthMessage = "Please enter a numeric Value ( >0 )";

QString Q(const char* s) { return QString::fromUtf8(s); }

std::string BaseOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The name with its extension replaced (or the extension added).
std::string WithExtension(const std::string& path, const std::string& ext) {
  const std::string base = BaseOf(path);
  const size_t dot = base.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return path + ext;
  return path.substr(0, path.size() - (base.size() - dot)) + ext;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

QString OverwriteQuestion(const std::string& path) {
  return QStringLiteral("File %1 exists.\r\nDo you want to overwrite it?")
      .arg(QString::fromStdString(BaseOf(path)));
}

// The sketch of a layout: white, a black frame, the dividers of its columns and rows.
QPixmap Sketch(int width, int height, uint8_t layout) {
  QImage image(width + 1, height + 1, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  const int h = (layout & kLayoutFreeSpace) ? static_cast<int>(std::lround(height * 0.8)) : height;
  p.drawRect(1, 1, width - 2, h - 2);
  if (layout & kLayoutColumns) p.drawLine(width / 2, 1, width / 2, h - 1);
  if (layout & kLayoutRows) p.drawLine(1, h / 2, width - 1, h / 2);
  return QPixmap::fromImage(image);
}

QLabel* PlainLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  if (name) l->setObjectName(Q(name));
  return l;
}

// The value of drawing colour i (white counting as black) and its colour as shown.
QColor Colour2D(size_t i) {
  const TSceneMaterial& m = g.Scene.Colors2D[i];
  return QColor(static_cast<int>(std::lround(m.Red * 255)),
                static_cast<int>(std::lround(m.Green * 255)),
                static_cast<int>(std::lround(m.Blue * 255)));
}

std::vector<uint32_t> ColourValues2D() {
  std::vector<uint32_t> values(g.Scene.Colors2D.size(), 0);
  for (size_t i = 1; i < values.size(); ++i) {
    const QColor c = Colour2D(i);
    values[i] = PenColourValue(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                               static_cast<uint8_t>(c.blue()));
  }
  return values;
}

// A row of the pen map: yellow when selected, a square of the row's colour, the text beside.
class TPenMapDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    p->fillRect(r, selected ? QColor(Qt::yellow) : option.palette.color(QPalette::Base));
    p->fillRect(QRect(r.x() + 2, r.y() + 2, 10, 10),
                index.data(Qt::DecorationRole).value<QColor>());
    p->setPen(Qt::black);
    p->drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(Qt::DisplayRole).toString());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 16, 16};
  }
};

QImage GreyImage(const QImage& in) {
  QImage out = in.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < out.height(); ++y) {
    uchar* p = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x, p += 3) p[0] = p[1] = p[2] = PrintGrey(p[0], p[1], p[2]);
  }
  return out;
}

}  // namespace

TExportPreviewBox::TExportPreviewBox(TExportMode mode, QWidget* parent)
    : TVxDialog(
          parent, QStringLiteral("ExportPreviewBox"),
          mode == TExportMode::Print ? QStringLiteral("Print") : QStringLiteral("Create Picture")),
      mode_(mode) {
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  templates_2d_ = g.UiState.ViewChecks.Mode2D;
  print_2d_ = mode == TExportMode::Print && templates_2d_;
  BuildControls();
  const bool print = mode_ == TExportMode::Print;

  lock_preview_ = true;
  picture_zoom_ = g.Display.ViewState.ZoomFactor;
  {
    const QSignalBlocker quiet(file_info_);
    file_info_->setChecked(LoadUseFileInfo());
  }
  file_info_->setVisible(g.Scene.FileCount == 1);
  anti_alias_->setChecked(g.Settings.AppyAA);
  if (print_2d_) {
    // The whole drawing at first, its colours with the widths of their pens.
    g.Display.ExportZoomMode = kZoomAll;
    pen_map_ = InitialPenMap(ColourValues2D(), g.Store.PenWidths);
    UpdatePenMap();
  } else if (g.Display.ExportZoomMode == kZoomAll) {
    g.Display.ExportZoomMode = kZoomByZoom;
  }
  zoom_radio_[kZoomAll]->setVisible(print_2d_);
  pen_group_->setVisible(print_2d_);
  {
    const QSignalBlocker quiet(templates_);
    for (const TPictureTemplate& t : templates_2d_ ? Templates2D() : Templates3D())
      templates_->addItem(Q(t.Name));
  }
  black_lines_->setVisible(false);
  {
    const QSignalBlocker quiet(black_lines_);
    black_lines_->setChecked(false);
  }

  if (print) {
    ok_->setText(QStringLiteral("Print"));
    picture_group_->setVisible(false);
    {
      const QSignalBlocker quiet(templates_);
      templates_->setCurrentIndex(g.Settings.PrintFormat == 1 ? (templates_2d_ ? 3 : 7) : 0);
    }
    {
      const QSignalBlocker quiet(units_list_);
      units_list_->setCurrentIndex(g.Settings.Units == 1 ? 0 : 1);
    }
    if (print_2d_) UpdatePenMap();
    {
      const QSignalBlocker quiet(scale_list_);
      scale_list_->setCurrentIndex(
          std::clamp<int>(g.Display.ExportScaleIndex, 0, scale_list_->count() - 1));
    }
    const std::vector<std::string> names = InstalledPrinters();
    {
      const QSignalBlocker quiet(printers_);
      for (const std::string& n : names) printers_->addItem(QString::fromStdString(n));
      const int at = printers_->findText(QString::fromStdString(ProgramPrinterName()));
      printers_->setCurrentIndex(at >= 0 ? at : 0);
    }
    TemplateChanged(false);
    SetPrinterPageSizeAndReadProperties(paper_->currentIndex());
  } else {
    ok_->setText(QStringLiteral("Create"));
    printer_group_->setVisible(false);
    zoom_group_->setVisible(false);
    metrics_ = TPrinterMetrics{};
    {
      const QSignalBlocker quiet(white_background_);
      white_background_->setChecked(false);
    }
    {
      const QSignalBlocker quiet(templates_);
      templates_->setCurrentIndex(0);
    }
    {
      const QSignalBlocker quiet(picture_type_);
      picture_type_->setCurrentIndex(0);
    }
    TemplateChanged(false);
    ResolutionClicked();
    target_ready_ = true;
  }
  lock_preview_ = false;
  FillViewLists();
  DrawPreviewImage();
  Relayout();
}

TExportPreviewBox::~TExportPreviewBox() { SavePenWidths(); }

// ---- Controls ---------------------------------------------------------------------------------

void TExportPreviewBox::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  top->addLayout(body);
  auto* left = new QVBoxLayout;
  body->addLayout(left);

  // Template.
  template_group_ = new QGroupBox(QStringLiteral("Template"), this);
  template_group_->setObjectName(QStringLiteral("GB_Templ"));
  auto* tg = new QGridLayout(template_group_);
  templates_ = new QComboBox(template_group_);
  templates_->setObjectName(QStringLiteral("CB_Templ"));
  templates_->setMinimumContentsLength(28);
  tg->addWidget(templates_, 0, 0, 1, 2);
  auto* info = new QVBoxLayout;
  for (int i = 0; i < 3; ++i) {
    info_[i] = PlainLabel(QString(), template_group_);
    info_[i]->setObjectName(QStringLiteral("TemplInfo_LA%1").arg(i + 1));
    info_[i]->setMinimumWidth(180);
    info->addWidget(info_[i]);
  }
  tg->addLayout(info, 1, 0);
  sketch_ = new QLabel(template_group_);
  sketch_->setObjectName(QStringLiteral("TemplSketch"));
  sketch_->setFixedSize(56, 56);
  sketch_->setAlignment(Qt::AlignCenter);
  tg->addWidget(sketch_, 1, 1);
  left->addWidget(template_group_);
  connect(templates_, &QComboBox::currentIndexChanged, this, [this] {
    // A 2D print of the current view starts with the whole drawing.
    if (print_2d_ && PrintsDrawingLines(Choice())) g.Display.ExportZoomMode = kZoomAll;
    TemplateChanged(true);
  });

  // Printer and paper.
  printer_group_ = new QGroupBox(QStringLiteral("Printer"), this);
  printer_group_->setObjectName(QStringLiteral("GB_Printer"));
  auto* pg = new QGridLayout(printer_group_);
  printers_ = new QComboBox(printer_group_);
  printers_->setObjectName(QStringLiteral("CB_Printers"));
  pg->addWidget(printers_, 0, 0, 1, 3);
  paper_ = new QComboBox(printer_group_);
  paper_->setObjectName(QStringLiteral("PageSize_CB"));
  pg->addWidget(paper_, 1, 0, 1, 3);
  printer_setup_ = new QPushButton(QStringLiteral("Printer Setup"), printer_group_);
  printer_setup_->setObjectName(QStringLiteral("PrinterSetup"));
  printer_setup_->setAutoDefault(false);
  pg->addWidget(printer_setup_, 2, 0);
  colour_mode_ = PlainLabel(QStringLiteral("Color Mode:"), printer_group_, "LA_ColorMode");
  pg->addWidget(colour_mode_, 2, 1);
  colour_mode2_ = PlainLabel(QStringLiteral("Color"), printer_group_, "LA_ColorMode2");
  pg->addWidget(colour_mode2_, 2, 2);
  left->addWidget(printer_group_);
  connect(printers_, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
  connect(paper_, &QComboBox::currentIndexChanged, this, [this](int index) {
    SetPrinterPageSizeAndReadProperties(index);
    ok_->setFocus();
    DrawPreviewImage();
  });
  connect(printer_setup_, &QPushButton::clicked, this, [this] { PrinterSetup(); });

  // Zoom and scale of a print.
  zoom_group_ = new QGroupBox(QStringLiteral("Scale"), this);
  zoom_group_->setObjectName(QStringLiteral("GB_Zoom"));
  auto* zg = new QGridLayout(zoom_group_);
  const char* zoom_names[3] = {"RB_Zoom0", "RB_Zoom1", "RB_Zoom2"};
  const char* zoom_texts[3] = {"Zoom all", "By Zoom", "By Scale"};
  for (int i = 0; i < 3; ++i) {
    zoom_radio_[i] = new QRadioButton(Q(zoom_texts[i]), zoom_group_);
    zoom_radio_[i]->setObjectName(Q(zoom_names[i]));
    zg->addWidget(zoom_radio_[i], i, 0);
    connect(zoom_radio_[i], &QRadioButton::clicked, this, [this, i] { ZoomModeClicked(i); });
  }
  scale_list_ = new QComboBox(zoom_group_);
  scale_list_->setObjectName(QStringLiteral("Scale_Scale_CB"));
  for (const char* s : PrintScaleNames()) scale_list_->addItem(Q(s));
  zg->addWidget(scale_list_, 2, 1);
  units_list_ = new QComboBox(zoom_group_);
  units_list_->setObjectName(QStringLiteral("Scale_Units_CB"));
  units_list_->addItems({QStringLiteral("mm"), QStringLiteral("inch")});
  zg->addWidget(units_list_, 2, 2);
  left->addWidget(zoom_group_);
  connect(scale_list_, &QComboBox::currentIndexChanged, this, [this](int index) {
    g.Display.ExportScaleIndex = index;
    DrawPreviewImage();
  });
  connect(units_list_, &QComboBox::currentIndexChanged, this, [this] {
    if (pen_group_->isVisibleTo(this)) UpdatePenMap();
    DrawPreviewImage();
  });

  // Picture type and size.
  picture_group_ = new QGroupBox(QStringLiteral("Picture"), this);
  picture_group_->setObjectName(QStringLiteral("GB_Picture"));
  auto* pv = new QVBoxLayout(picture_group_);
  picture_type_ = new QComboBox(picture_group_);
  picture_type_->setObjectName(QStringLiteral("CB_PICType"));
  for (const char* t : kPictureTypes) picture_type_->addItem(Q(t));
  pv->addWidget(picture_type_);
  resolution_box_ = new QWidget(picture_group_);
  resolution_box_->setObjectName(QStringLiteral("Resolution_Panel"));
  auto* rv = new QGridLayout(resolution_box_);
  rv->setContentsMargins(0, 0, 0, 0);
  resolutions_ = new QButtonGroup(this);
  const struct {
    const char* Name;
    const char* Text;
    TPictureSizeChoice Choice;
  } sizes[] = {{"RB_Res_2", " 640 x 480", TPictureSizeChoice::Size640},
               {"RB_Res_3", " 800 x 600", TPictureSizeChoice::Size800},
               {"RB_Res_4", "1024 x 768", TPictureSizeChoice::Size1024},
               {"RB_Res_1", " Custom", TPictureSizeChoice::Custom}};
  int row = 0;
  for (const auto& s : sizes) {
    auto* b = new QRadioButton(Q(s.Text), resolution_box_);
    b->setObjectName(Q(s.Name));
    resolutions_->addButton(b, static_cast<int>(s.Choice));
    rv->addWidget(b, row++, 0);
  }
  resolutions_->button(static_cast<int>(TPictureSizeChoice::Size800))->setChecked(true);
  custom_size_ = new QGroupBox(resolution_box_);
  custom_size_->setObjectName(QStringLiteral("GB_customRes"));
  auto* cg = new QGridLayout(custom_size_);
  width_ = new QSpinBox(custom_size_);
  width_->setObjectName(QStringLiteral("SpinEdit_x"));
  width_->setRange(1, kMaxPictureLimit);
  width_->setValue(1024);
  height_ = new QSpinBox(custom_size_);
  height_->setObjectName(QStringLiteral("SpinEdit_y"));
  height_->setRange(1, kMaxPictureLimit);
  height_->setValue(768);
  cg->addWidget(width_, 0, 0);
  cg->addWidget(PlainLabel(QStringLiteral("x"), custom_size_), 0, 1);
  cg->addWidget(height_, 0, 2);
  keep_aspect_ = new QCheckBox(QStringLiteral("Maintain aspect ratio"), custom_size_);
  keep_aspect_->setObjectName(QStringLiteral("CB_aspect"));
  keep_aspect_->setChecked(true);
  cg->addWidget(keep_aspect_, 1, 0, 1, 3);
  size_label_ = PlainLabel(QString(), custom_size_, "Label_Size");
  cg->addWidget(size_label_, 2, 0, 1, 3);
  rv->addWidget(custom_size_, 0, 1, 4, 1);
  pv->addWidget(resolution_box_);
  left->addWidget(picture_group_);
  connect(picture_type_, &QComboBox::currentIndexChanged, this, [this] { PictureTypeChanged(); });
  connect(resolutions_, &QButtonGroup::idClicked, this, [this] { ResolutionClicked(); });
  connect(width_, &QSpinBox::valueChanged, this, [this] { WidthChanged(); });
  connect(height_, &QSpinBox::valueChanged, this, [this] {
    if (height_->isEnabled()) DrawPreviewImage();
  });
  connect(width_, &QSpinBox::editingFinished, this, [this] {
    if (width_->value() < kMinPictureWidth) width_->setValue(kMinPictureWidth);
  });
  connect(height_, &QSpinBox::editingFinished, this, [this] {
    if (height_->value() < kMinPictureHeight) height_->setValue(kMinPictureHeight);
  });
  connect(keep_aspect_, &QCheckBox::clicked, this, [this] { AspectClicked(); });

  // The choices of the rendering.
  anti_alias_ = new QCheckBox(QStringLiteral("Improve Quality (Antialias)"), this);
  anti_alias_->setObjectName(QStringLiteral("CB_UseAA"));
  white_background_ = new QCheckBox(QStringLiteral("Transparent Background  "), this);
  white_background_->setObjectName(QStringLiteral("CB_WhiteBG"));
  file_info_ = new QCheckBox(QStringLiteral("Include Fileinfo"), this);
  file_info_->setObjectName(QStringLiteral("CB_FileInfo"));
  black_lines_ = new QCheckBox(QStringLiteral("Print as Black Lines"), this);
  black_lines_->setObjectName(QStringLiteral("CB_BlackWhiteLines"));
  black_lines_->setToolTip(QStringLiteral("Draw Black/White Lines in 2D"));
  for (QCheckBox* c : {anti_alias_, white_background_, file_info_, black_lines_})
    left->addWidget(c);
  left->addStretch(1);
  // The groups keep their height: what the dialog gains goes below them.
  for (QGroupBox* group : {template_group_, printer_group_, zoom_group_, picture_group_})
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(anti_alias_, &QCheckBox::clicked, this, [this] {
    if (mode_ == TExportMode::Picture && Choice().Type == TPictureType::Icon &&
        !white_background_->isChecked())
      DrawPreviewImage();
  });
  connect(white_background_, &QCheckBox::clicked, this, [this] { DrawPreviewImage(); });
  connect(black_lines_, &QCheckBox::clicked, this, [this] { DrawPreviewImage(); });
  connect(file_info_, &QCheckBox::clicked, this, [this] {
    SaveUseFileInfo(file_info_->isChecked());
    DrawPreviewImage();
  });

  // The preview with the picture shift and zoom.
  auto* preview = new QGridLayout;
  body->addLayout(preview);
  preview_area_ = new QWidget(this);
  preview_area_->setObjectName(QStringLiteral("PreviewArea"));
  preview_area_->setFixedSize(kPreviewAreaWidth, kPreviewAreaHeight);
  preview_panel_ = new QWidget(preview_area_);
  preview_panel_->setObjectName(QStringLiteral("PreviewPanel"));
  preview_panel_->setAutoFillBackground(true);
  preview_label_ = new QLabel(preview_panel_);
  preview_label_->setObjectName(QStringLiteral("PreviewImage"));
  preview->addWidget(preview_area_, 0, 0);
  shift_v_ = new QSlider(Qt::Vertical, this);
  shift_v_->setObjectName(QStringLiteral("TrackBar_v"));
  shift_h_ = new QSlider(Qt::Horizontal, this);
  shift_h_->setObjectName(QStringLiteral("TrackBar_h"));
  for (QSlider* s : {shift_h_, shift_v_}) {
    s->setRange(0, 100);
    s->setValue(50);
    s->setToolTip(QStringLiteral("Move Picture"));
    connect(s, &QSlider::valueChanged, this, [this] { DrawPreviewImage(); });
  }
  shift_v_->setInvertedAppearance(true);
  preview->addWidget(shift_v_, 0, 1);
  preview->addWidget(shift_h_, 1, 0);
  auto* zoom_row = new QHBoxLayout;
  zoom_arrows_ = new QWidget(this);
  zoom_arrows_->setObjectName(QStringLiteral("UpDown_zoom"));
  auto* arrows = new QHBoxLayout(zoom_arrows_);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  for (bool widen : {true, false}) {
    auto* b = new QToolButton(zoom_arrows_);
    b->setObjectName(widen ? QStringLiteral("UpDown_zoom_Left")
                           : QStringLiteral("UpDown_zoom_Right"));
    b->setArrowType(widen ? Qt::LeftArrow : Qt::RightArrow);
    arrows->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, widen] { ZoomArrow(widen); });
  }
  zoom_label_ = PlainLabel(QStringLiteral("Zoom"), this, "Txt_Zoom");
  zoom_row->addStretch(1);
  zoom_row->addWidget(zoom_label_);
  zoom_row->addWidget(zoom_arrows_);
  preview->addLayout(zoom_row, 2, 0);
  preview->setRowStretch(3, 1);

  // The pen map of a 2D print.
  pen_group_ = new QGroupBox(QStringLiteral("Pen Assignment"), this);
  pen_group_->setObjectName(QStringLiteral("PenGB"));
  auto* pm = new QGridLayout(pen_group_);
  pen_list_ = new QListWidget(pen_group_);
  pen_list_->setObjectName(QStringLiteral("PenMap_LB"));
  pen_list_->setItemDelegate(new TPenMapDelegate(pen_list_));
  pen_list_->setUniformItemSizes(true);
  pen_list_->setMinimumWidth(150);
  pm->addWidget(pen_list_, 0, 0, 1, 2);
  pm->addWidget(PlainLabel(QStringLiteral("Color"), pen_group_), 1, 0);
  colour_panel_ = new QLabel(pen_group_);
  colour_panel_->setObjectName(QStringLiteral("ColorPanel"));
  colour_panel_->setFixedSize(40, 18);
  colour_panel_->setAutoFillBackground(true);
  colour_panel_->setFrameShape(QFrame::Box);
  pm->addWidget(colour_panel_, 1, 1);
  pm->addWidget(PlainLabel(QStringLiteral("Penwith"), pen_group_), 2, 0);
  pen_width_ = new QLineEdit(pen_group_);
  pen_width_->setObjectName(QStringLiteral("PenWidth"));
  pen_width_->setMaximumWidth(70);
  pm->addWidget(pen_width_, 2, 1);
  pen_group_->setMaximumWidth(200);
  body->addWidget(pen_group_);
  connect(pen_list_, &QListWidget::currentRowChanged, this, [this] { PenMapClicked(); });
  pen_width_->installEventFilter(this);

  // The custom views of the views.
  views_group_ = new QGroupBox(QStringLiteral("Select Custom Views"), this);
  views_group_->setObjectName(QStringLiteral("CViews_GB"));
  auto* vg = new QGridLayout(views_group_);
  for (int i = 0; i < 4; ++i) {
    vg->addWidget(PlainLabel(QStringLiteral("View %1").arg(i + 1), views_group_), i * 2, 0);
    view_lists_[i] = new QComboBox(views_group_);
    view_lists_[i]->setObjectName(QStringLiteral("cViews_CB%1").arg(i + 1));
    view_lists_[i]->setMinimumContentsLength(16);
    vg->addWidget(view_lists_[i], i * 2 + 1, 0);
    connect(view_lists_[i], &QComboBox::currentIndexChanged, this, [this] {
      if (!lock_preview_) DrawPreviewImage();
    });
  }
  vg->setRowStretch(8, 1);
  body->addWidget(views_group_);

  // The buttons, and what shows instead while the output is made.
  auto* buttons = new QHBoxLayout;
  working1_ = PlainLabel(QStringLiteral("Working on Image"), this, "working1_LA");
  working2_ = PlainLabel(QString(), this, "working2_LA");
  working1_->setVisible(false);
  working2_->setVisible(false);
  buttons->addWidget(working1_);
  buttons->addWidget(working2_);
  buttons->addStretch(1);
  ok_ = AddButton(
      this, buttons, "BT_OK", QStringLiteral("Create"), [this] { OkClicked(); }, true);
  abort_ = AddButton(this, buttons, "BT_Abort", QStringLiteral("Abort"), [this] { reject(); });
  top->addLayout(buttons);
}

void TExportPreviewBox::FillViewLists() {
  const TResourceImages& images = ResourceImages();
  QPixmap none(images.Bitmap3D.isNull() ? QSize(16, 16) : images.Bitmap3D.size());
  none.fill(Qt::transparent);
  for (QComboBox* list : view_lists_) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(QIcon(none), QStringLiteral("Blank"));
    for (const TcView& v : g.Scene.CustomViews) {
      const QImage& kind = v.Kind == kViewKind2D ? images.Bitmap2D : images.Bitmap3D;
      list->addItem(kind.isNull() ? QIcon(none) : QIcon(QPixmap::fromImage(kind)),
                    QString::fromStdString(v.Name));
    }
    list->setCurrentIndex(0);
  }
}

void TExportPreviewBox::Relayout() {
  // Controls were shown or hidden: every layout asks its controls again before the dialog takes
  // the size it needs.
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  for (QWidget* w : findChildren<QGroupBox*>()) w->updateGeometry();
  FixClientSize(0, 0);
}

bool TExportPreviewBox::eventFilter(QObject* watched, QEvent* e) {
  // Enter in the pen width takes the width; neither Enter nor Escape reaches the buttons.
  if (watched == pen_width_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PenWidthEntered();
      return true;
    }
    if (key == Qt::Key_Escape) return true;
  }
  return TVxDialog::eventFilter(watched, e);
}

void TExportPreviewBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

// ---- What the controls say --------------------------------------------------------------------

TExportChoice TExportPreviewBox::Choice() const {
  TExportChoice c;
  c.Mode = mode_;
  c.Template = templates_->currentIndex();
  c.Templates2D = templates_2d_;
  c.Type = mode_ == TExportMode::Print
               ? TPictureType::Jpeg
               : static_cast<TPictureType>(std::max(0, picture_type_->currentIndex()));
  c.ZoomMode = g.Display.ExportZoomMode;
  c.Perspective = g.UiState.ViewChecks.PerspectiveView && !g.UiState.ViewChecks.Mode2D;
  c.InformationTool = g.UiState.Tools.Information;
  c.FileCount = g.Scene.FileCount;
  return c;
}

const TPictureTemplate* TExportPreviewBox::Template() const { return ChosenTemplate(Choice()); }

int TExportPreviewBox::IconSize() const {
  const auto icons = IconTemplates();
  const int i = std::clamp(templates_->currentIndex(), 0, static_cast<int>(icons.size()) - 1);
  return icons[static_cast<size_t>(i)].Size;
}

int TExportPreviewBox::IconFlags() const {
  const auto icons = IconTemplates();
  const int i = std::clamp(templates_->currentIndex(), 0, static_cast<int>(icons.size()) - 1);
  return (icons[static_cast<size_t>(i)].LabelBar ? int{kIconLabelBar} : 0) |
         (anti_alias_->isChecked() ? int{kIconAntiAlias} : 0);
}

bool TExportPreviewBox::FileInfoFlag() const {
  return file_info_->isVisibleTo(this) && file_info_->isChecked();
}

TPictureViews TExportPreviewBox::Views() const {
  TPictureViews v;
  const TPictureTemplate* t = Template();
  v.Template = t ? PictureViewsTemplate(*t) : -1;
  v.ByScale =
      mode_ == TExportMode::Print && ExportPreviewControls(Choice()).ZoomMode == kZoomByScale;
  v.Scale = scale_list_->isVisibleTo(this) ? PrintScaleFactor(scale_list_->currentIndex()) : 1;
  v.UnitFactor = units_list_->currentIndex() == 1 ? 25.4 : 1.0;
  v.ShiftH = shift_h_->value();
  v.ShiftV = shift_v_->value();
  v.PictureZoom = picture_zoom_;
  for (int i = 0; i < 4; ++i) v.Views[i] = view_lists_[i]->currentIndex() - 1;
  v.PanelWidth = g.Display.Viewport.Width;
  v.PanelHeight = g.Display.Viewport.Height;
  return v;
}

TPictureSize TExportPreviewBox::PictureSize() const {
  const TPictureTemplate* t = Template();
  const bool portrait = t && t->Orientation == TPictureOrientation::Portrait;
  const int limit = PictureSizeLimit(g.Display.MaxOffscreenSize > 0 ? g.Display.MaxOffscreenSize
                                                                    : kMaxPictureLimit);
  return ChosenPictureSize(static_cast<TPictureSizeChoice>(std::max(0, resolutions_->checkedId())),
                           width_->value(), height_->value(), limit, portrait);
}

// ---- Handlers ---------------------------------------------------------------------------------

void TExportPreviewBox::TemplateChanged(bool preview) {
  const TExportChoice choice = Choice();
  const TExportControls c = ExportPreviewControls(choice);
  file_info_->setVisible(c.FileInfo);
  if (templates_->currentIndex() < 0) return;
  const bool icon = choice.Type == TPictureType::Icon && mode_ == TExportMode::Picture;
  if (icon) {
    const TIconTemplate& t = IconTemplates()[static_cast<size_t>(
        std::clamp(templates_->currentIndex(), 0, static_cast<int>(IconTemplates().size()) - 1))];
    info_[0]->setText(QString());
    info_[1]->setText(Q(t.Line2));
    info_[2]->setText(QStringLiteral(" "));
    sketch_->setPixmap(Sketch(32, 32, kLayoutSingle));
  } else if (const TPictureTemplate* t = Template()) {
    const bool portrait = t->Orientation == TPictureOrientation::Portrait;
    info_[0]->setText(portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape"));
    info_[1]->setText(Q(t->Line2));
    info_[2]->setText(Q(t->Line3));
    sketch_->setPixmap(portrait ? Sketch(41, 54, t->Layout) : Sketch(54, 41, t->Layout));
  }
  views_group_->setVisible(c.ViewLists);
  for (int i = 0; i < 4; ++i) view_lists_[i]->setEnabled(i < c.ViewListsEnabled);
  shift_h_->setVisible(c.ShiftAndZoom);
  shift_v_->setVisible(c.ShiftAndZoom);
  zoom_arrows_->setVisible(c.ZoomArrows);
  zoom_label_->setVisible(c.ZoomArrows);
  pen_group_->setVisible(c.PenMap);
  black_lines_->setVisible(c.PenMap);
  anti_alias_->setVisible(c.RenderChoices);
  white_background_->setVisible(c.RenderChoices &&
                                (mode_ == TExportMode::Picture || target_ready_));
  zoom_radio_[kZoomAll]->setVisible(c.ZoomAll);
  g.Display.ExportZoomMode = c.ZoomMode;
  {
    const QSignalBlocker q0(zoom_radio_[0]), q1(zoom_radio_[1]), q2(zoom_radio_[2]);
    zoom_radio_[c.ZoomMode]->setChecked(true);
  }
  zoom_radio_[kZoomByScale]->setEnabled(c.ByScaleEnabled);
  scale_list_->setVisible(c.ScaleLists);
  units_list_->setVisible(c.ScaleLists);
  scale_list_->setEnabled(c.ZoomMode == kZoomByScale);
  resolution_box_->setVisible(c.Resolution);
  if (mode_ == TExportMode::Print && !preview) {
    // Creation: the paper follows later, with the printer.
  } else if (mode_ == TExportMode::Print) {
    SetPrinterPageSizeAndReadProperties(paper_->currentIndex());
  }
  Relayout();
  if (preview) DrawPreviewImage();
}

void TExportPreviewBox::PictureTypeChanged() {
  const bool icon = Choice().Type == TPictureType::Icon;
  {
    const QSignalBlocker quiet(templates_);
    const bool had_icons = templates_->count() == static_cast<int>(IconTemplates().size());
    if (!had_icons) last_template_ = templates_->currentIndex();
    templates_->clear();
    if (icon) {
      for (const TIconTemplate& t : IconTemplates()) templates_->addItem(Q(t.Name));
      templates_->setCurrentIndex(0);
    } else {
      for (const TPictureTemplate& t : templates_2d_ ? Templates2D() : Templates3D())
        templates_->addItem(Q(t.Name));
      templates_->setCurrentIndex(std::max(last_template_, 0));
    }
  }
  TemplateChanged(true);
}

void TExportPreviewBox::ResolutionClicked() {
  const bool custom = resolutions_->checkedId() == static_cast<int>(TPictureSizeChoice::Custom);
  width_->setEnabled(custom);
  keep_aspect_->setEnabled(custom);
  height_->setEnabled(custom && !keep_aspect_->isChecked());
  DrawPreviewImage();
}

void TExportPreviewBox::WidthChanged() {
  if (keep_aspect_->isChecked()) {
    const QSignalBlocker quiet(height_);
    height_->setValue(AspectHeight(width_->value()));
  }
  DrawPreviewImage();
}

void TExportPreviewBox::AspectClicked() {
  if (keep_aspect_->isChecked()) {
    height_->setEnabled(false);
    const QSignalBlocker quiet(height_);
    height_->setValue(AspectHeight(width_->value()));
  } else {
    height_->setEnabled(resolutions_->checkedId() == static_cast<int>(TPictureSizeChoice::Custom));
  }
  DrawPreviewImage();
}

void TExportPreviewBox::ZoomModeClicked(int mode) {
  g.Display.ExportZoomMode = mode;
  {
    const QSignalBlocker q1(shift_h_), q2(shift_v_);
    shift_h_->setValue(50);
    shift_v_->setValue(50);
  }
  TemplateChanged(true);
}

void TExportPreviewBox::ZoomArrow(bool widen) {
  const TCamera& c = g.Display.ViewState;
  picture_zoom_ = StepPictureZoom(picture_zoom_, c.HalfSize, c.SceneSize, widen);
  DrawPreviewImage();
}

// ---- Preview ----------------------------------------------------------------------------------

void TExportPreviewBox::DrawPreviewImage() {
  g.Display.DrawFlags.ExportLabels = FileInfoFlag();
  if (lock_preview_) return;
  const bool print = mode_ == TExportMode::Print;
  if (target_ready_) {
    const TExportChoice choice = Choice();
    const bool icon = !print && choice.Type == TPictureType::Icon;
    const TPictureTemplate* t = Template();
    const uint8_t layout = t ? t->Layout : kLayoutSingle;
    const bool free_space = (layout & kLayoutFreeSpace) != 0;
    const bool lines = PrintsDrawingLines(choice);
    QPalette panel_palette = preview_panel_->palette();
    TPreviewGeometry geo;
    int out_w = 0, out_h = 0;
    if (icon) {
      out_w = out_h = IconSize();
      geo.Panel = {(kPreviewAreaWidth - out_w) / 2, (kPreviewAreaHeight - out_h) / 2, out_w, out_h};
      geo.Image = {0, 0, out_w, out_h};
      panel_palette.setColor(QPalette::Window, palette().color(QPalette::Button));
    } else if (print) {
      out_w = metrics_.HorzRes;
      out_h = metrics_.VertRes;
      geo = PrintPreviewGeometry(metrics_, free_space);
      // The drawing's lines are drawn over the whole sheet, clipped to its printable part.
      if (lines) geo.Image = {0, 0, geo.Panel.Width, geo.Panel.Height};
      panel_palette.setColor(QPalette::Window, Qt::white);
    } else {
      const TPictureSize size = PictureSize();
      out_w = size.Width;
      out_h = size.Height;
      geo = PicturePreviewGeometry(out_w, out_h, free_space);
      panel_palette.setColor(QPalette::Window, Qt::white);
    }
    preview_panel_->setPalette(panel_palette);
    preview_panel_->setGeometry(geo.Panel.X, geo.Panel.Y, geo.Panel.Width, geo.Panel.Height);
    preview_label_->setGeometry(geo.Image.X, geo.Image.Y, geo.Image.Width, geo.Image.Height);
    preview_image_ =
        QImage(std::max(geo.Image.Width, 1), std::max(geo.Image.Height, 1), QImage::Format_RGB888);
    preview_image_.fill(Qt::white);

    if (lines) {
      // The preview shows the colours whatever the print does.
      QPainter painter(&preview_image_);
      DrawDrawingLines(painter, preview_image_.width(), preview_image_.height(), false);
    } else if (icon) {
      const TIconResult r =
          MakeIcon(Views(), IconSize(), white_background_->isChecked(), IconFlags());
      const QColor face = palette().color(QPalette::Button);
      for (int y = 0; y < r.Shown.Size && y < preview_image_.height(); ++y)
        for (int x = 0; x < r.Shown.Size && x < preview_image_.width(); ++x) {
          const size_t i = static_cast<size_t>(y) * r.Shown.Size + x;
          const uint8_t* p = &r.Shown.Rgb[i * 3];
          preview_image_.setPixelColor(x, y,
                                       r.Shown.Transparent[i] ? face : QColor(p[0], p[1], p[2]));
        }
    } else {
      TLayoutJob job;
      job.Views = Views();
      job.Layout = layout;
      job.Width = job.RenderWidth = preview_image_.width();
      job.Height = job.RenderHeight = preview_image_.height();
      job.AreaWidth = print ? static_cast<float>(metrics_.PrintableWidthMM()) : 10;
      job.AreaHeight = print ? static_cast<float>(metrics_.PrintableHeightMM()) : 10;
      if (free_space) job.AreaHeight *= static_cast<float>(kFreeSpaceShare);
      job.TextScale = 1.0 / std::max(out_h, 1) * (print ? metrics_.DpiY / 72 : 1.0);
      job.Transparent = white_background_->isChecked();
      job.BlackLines = black_lines_->isChecked();
      job.FileInfo = FileInfoFlag();
      job.Preview = true;
      const bool mono = print && colour_mode2_->text() == QStringLiteral("Mono");
      QPainter painter(&preview_image_);
      RenderPictureLayout(job, [&](const TTileRect& tile, TOffscreenImage& picture) {
        const QImage image = ImageOfPicture(picture);
        painter.drawImage(QRect(tile.X, tile.Y, tile.Width, tile.Height),
                          mono ? GreyImage(image) : image);
      });
    }
    preview_label_->setPixmap(QPixmap::fromImage(preview_image_));
  }
  if (!print) {
    // The largest picture the renderer makes.
    const int limit = PictureSizeLimit(g.Display.MaxOffscreenSize > 0 ? g.Display.MaxOffscreenSize
                                                                      : kMaxPictureLimit);
    for (QSpinBox* s : {width_, height_}) {
      const QSignalBlocker quiet(s);
      s->setMaximum(limit);
    }
    size_label_->setText(QStringLiteral("Max: %1 x %1 Pixels").arg(limit));
  }
  g.Display.DrawFlags.Offscreen = false;
  g.Mesh.MotionPercent = 0;
}

// ---- Output -----------------------------------------------------------------------------------

void TExportPreviewBox::OkClicked() {
  if (mode_ == TExportMode::Print) {
    Print();
  } else if (Choice().Type == TPictureType::Icon) {
    CreateIcon();
  } else {
    CreatePicture();
  }
}

void TExportPreviewBox::ShowWorking(bool working) {
  ok_->setVisible(!working);
  abort_->setVisible(!working);
  working1_->setVisible(working);
  working2_->setVisible(working && Template() && TileCount(Template()->Layout) > 1);
  working2_->setText(QString());
  repaint();
}

bool TExportPreviewBox::AskTarget(bool icon, std::string& path, int& filter) {
  TSaveDialogRequest dialog;
  if (icon) {
    dialog.Title = "Create an Icon";
    dialog.Filters = {{"Icon *.ico", "*.ico"}};
    dialog.FilterIndex = 1;
  } else {
    dialog.Title = "Create a Picture";
    dialog.Filters = {{"Jpeg *.jpg", "*.jpg"}, {"Bitmap *.bmp", "*.bmp"}};
    dialog.FilterIndex = static_cast<int>(Choice().Type) + 1;
  }
  for (;;) {
    std::string typed;
    int entry = dialog.FilterIndex;
    if (!Ui().SaveFileDialog(dialog, typed, entry)) return false;
    if (typed.empty()) continue;
    dialog.FileName = typed;
    filter = icon ? 1 : std::clamp(entry, 1, 2);
    dialog.FilterIndex = filter;
    path = WithExtension(typed, icon ? ".ico" : filter == 1 ? ".jpg" : ".bmp");
    if (FileExists(path) && CenteredMessageDlg(OverwriteQuestion(path).toStdString(),
                                               TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      continue;
    return true;
  }
}

void TExportPreviewBox::CreateIcon() {
  std::string path;
  int filter = 1;
  if (!AskTarget(true, path, filter)) return;
  const int size = IconSize();
  ShowWorking(true);
  Ui().StatusBusy();
  const TIconResult icon = MakeIcon(Views(), size, white_background_->isChecked(), IconFlags());
  Ui().StatusReady();
  ShowWorking(false);
  if (!icon.Rendered) return;  // the renderer said why; nothing was written
  TWriteRequest request;
  request.Writer = TWriterId::PictureIcon;
  request.Source = TWriteSource::Scene;
  request.Targets = {path};
  request.Options.FrameWidth = request.Options.FrameHeight = size;
  // The icon file is the directory and the image made for it.
  request.Options.Icon.assign(icon.Bytes.begin() + kIconDirectorySize, icon.Bytes.end());
  TWriteReport report;
  const TStatus status = RunWriter(g.Scene, request, report);
  if (!status.Ok()) {
    CenteredMessageDlg(status.Message, TMsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

void TExportPreviewBox::CreatePicture() {
  g.Display.DrawFlags.ExportLabels = FileInfoFlag();
  {
    const TPictureSize unswapped =
        ChosenPictureSize(static_cast<TPictureSizeChoice>(std::max(0, resolutions_->checkedId())),
                          width_->value(), height_->value(), kMaxPictureLimit, false);
    if (static_cast<long long>(unswapped.Width) * unswapped.Height > kLargePicturePixels &&
        CenteredMessageDlg(kLargePictureQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return;
  }
  std::string path;
  int filter = 1;
  if (!AskTarget(false, path, filter)) return;

  DrawPreviewImage();
  ShowWorking(true);
  Ui().StatusBusy();
  const TPictureTemplate* t = Template();
  const uint8_t layout = t ? t->Layout : kLayoutSingle;
  const TPictureSize size = PictureSize();
  const int w = size.Width;
  int h = size.Height;
  const int full_h = h;
  if (layout & kLayoutFreeSpace)
    h = std::max(1, static_cast<int>(std::lround(h * kFreeSpaceShare)));

  TWriteRequest request;
  request.Writer = filter == 1 ? TWriterId::PictureJpeg : TWriterId::PictureBmp;
  request.Source = TWriteSource::Scene;
  request.Targets = {path};
  request.Options.JpegQuality = g.Settings.JpegQuality;
  request.Options.FrameWidth = w;
  request.Options.FrameHeight = full_h;
  const bool single = (layout & kLayoutSingle) != 0;
  std::vector<uint8_t>& frame = request.Options.FrameRgb;
  QImage canvas;
  if (!single) {
    // The views are placed on a white picture that the writer then takes as it is.
    frame.assign(static_cast<size_t>(w) * full_h * 3, 255);
    canvas = QImage(frame.data(), w, full_h, w * 3, QImage::Format_RGB888);
  }
  TLayoutJob job;
  job.Views = Views();
  job.Layout = layout;
  job.Width = job.RenderWidth = w;
  job.Height = job.RenderHeight = h;
  job.TextScale = 1.0 / h;
  job.Transparent = white_background_->isChecked();
  job.AntiAlias = anti_alias_->isChecked();
  job.BlackLines = black_lines_->isChecked();
  job.FileInfo = FileInfoFlag();
  const int count = TileCount(layout);
  int done = 0;
  bool ok = false;
  {
    QPainter painter;
    if (!single) painter.begin(&canvas);
    ok = RenderPictureLayout(job, [&](const TTileRect& tile, TOffscreenImage& picture) {
      ++done;
      working2_->setText(QStringLiteral("%1 of %2").arg(done).arg(count));
      working2_->repaint();
      if (single) {
        frame = std::move(picture.Rgb);
        return;
      }
      const QImage image(picture.Rgb.data(), picture.Width, picture.Height, picture.Width * 3,
                         QImage::Format_RGB888);
      painter.drawImage(QRect(tile.X, tile.Y, tile.Width, tile.Height), image);
    });
  }
  if (ok && single && frame.size() != static_cast<size_t>(w) * full_h * 3) ok = false;
  TStatus status = TStatus::Success();
  if (ok) {
    TWriteReport report;
    Ui().StatusBarText("");
    status = RunWriter(g.Scene, request, report);
  }
  Ui().StatusReady();
  ShowWorking(false);
  if (!ok) return;  // the renderer said why; nothing was written
  if (!status.Ok()) {
    CenteredMessageDlg(status.Message, TMsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

// ---- Printing ---------------------------------------------------------------------------------

void TExportPreviewBox::ReadPrinterProperties() {
  target_ready_ = true;
  if (printers_->count() == 0) {
    target_ready_ = false;
    ok_->setEnabled(false);
    CenteredMessageDlg(kNoPrinter, TMsgDlgType::Error, mbOK);
    paper_->setEnabled(false);
    colour_mode_->setText(QString());
    colour_mode2_->setText(QString());
    preview_panel_->setVisible(false);
    white_background_->setVisible(false);
    return;
  }
  paper_->setEnabled(true);
  preview_panel_->setVisible(true);
  ok_->setEnabled(true);
  white_background_->setVisible(!PrintsDrawingLines(Choice()));
  colour_mode_->setText(QStringLiteral("Color Mode:"));
  QPrinter& printer = ProgramPrinter();
  const TPictureTemplate* t = Template();
  printer.setPageOrientation(t && t->Orientation == TPictureOrientation::Portrait
                                 ? QPageLayout::Portrait
                                 : QPageLayout::Landscape);
  metrics_ = ReadPrinterMetrics(printer);
  g.Display.ExportWidth = static_cast<float>(metrics_.PrintableWidthMM());
  g.Display.ExportHeight = static_cast<float>(metrics_.PrintableHeightMM());
  GetPaperNameAndColor();
}

void TExportPreviewBox::GetPaperNameAndColor() {
  QPrinter& printer = ProgramPrinter();
  const bool mono = printer.colorMode() == QPrinter::GrayScale;
  colour_mode2_->setText(mono ? QStringLiteral("Mono") : QStringLiteral("Color"));
  {
    const QSignalBlocker quiet(black_lines_);
    black_lines_->setChecked(mono);
  }
  page_sizes_ = PrinterPageSizes(ProgramPrinterName());
  const QSignalBlocker quiet(paper_);
  paper_->clear();
  const QPageSize current = printer.pageLayout().pageSize();
  int selected = -1;
  for (size_t i = 0; i < page_sizes_.size(); ++i) {
    paper_->addItem(page_sizes_[i].name());
    if (selected < 0 && page_sizes_[i].isEquivalentTo(current)) selected = static_cast<int>(i);
  }
  paper_->setCurrentIndex(selected);
}

void TExportPreviewBox::SetPrinterPageSizeAndReadProperties(int paper_index) {
  if (printers_->count() > 0) {
    QPrinter& printer = ProgramPrinter();
    if (paper_index >= 0 && paper_index < static_cast<int>(page_sizes_.size()))
      printer.setPageSize(page_sizes_[static_cast<size_t>(paper_index)]);
  }
  ReadPrinterProperties();
}

void TExportPreviewBox::PrinterChanged() {
  const std::string name = printers_->currentText().toStdString();
  if (name != ProgramPrinterName()) SelectProgramPrinter(name);
  page_sizes_.clear();
  ReadPrinterProperties();
  SetPrinterPageSizeAndReadProperties(paper_->currentIndex());
  DrawPreviewImage();
}

void TExportPreviewBox::PrinterSetup() {
  QPrinter& printer = ProgramPrinter();
  {
    QPageSetupDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PageSetupDialog"));
    ExecDialog(setup);
  }
  // The paper chosen in the set-up stays; the template decides the orientation.
  GetPaperNameAndColor();
  SetPrinterPageSizeAndReadProperties(paper_->currentIndex());
  DrawPreviewImage();
}

void TExportPreviewBox::Print() {
  if (PrintsDrawingLines(Choice())) {
    PrintDrawingLines();
    return;
  }
  DrawPreviewImage();
  ShowWorking(true);
  Ui().StatusBusy();
  QPrinter& printer = ProgramPrinter();
  printer.setDocName(QStringLiteral("Vexlora printout"));
  const TPictureTemplate* t = Template();
  const uint8_t layout = t ? t->Layout : kLayoutSingle;
  const bool portrait = t && t->Orientation == TPictureOrientation::Portrait;
  const TPrintRender render = PrintRenderSize(metrics_.HorzRes, metrics_.VertRes, layout, portrait);
  TLayoutJob job;
  job.Views = Views();
  job.Layout = layout;
  job.Width = metrics_.HorzRes;
  job.Height = render.PageHeight;
  job.RenderWidth = render.Width;
  job.RenderHeight = render.Height;
  job.RenderScale = static_cast<float>(metrics_.DpiX / metrics_.DpiY);
  job.AreaWidth = static_cast<float>(metrics_.PrintableWidthMM());
  job.AreaHeight = static_cast<float>(metrics_.PrintableHeightMM());
  if (render.PageHeight != metrics_.VertRes) job.AreaHeight *= static_cast<float>(kFreeSpaceShare);
  job.TextScale = 1.0 / std::max(render.PageHeight, 1) * metrics_.DpiY / 72;
  job.Transparent = white_background_->isChecked();
  job.AntiAlias = anti_alias_->isChecked();
  job.BlackLines = black_lines_->isChecked();
  job.FileInfo = FileInfoFlag();
  // Every view is rendered before the page starts: a failed rendering prints nothing.
  std::vector<std::pair<TTileRect, QImage>> tiles;
  const int count = TileCount(layout);
  const bool ok = RenderPictureLayout(job, [&](const TTileRect& tile, TOffscreenImage& picture) {
    tiles.emplace_back(tile, ImageOfPicture(picture));
    working2_->setText(QStringLiteral("%1 of %2").arg(tiles.size()).arg(count));
    working2_->repaint();
  });
  bool printed = false;
  if (ok) {
    QPainter painter;
    if (painter.begin(&printer)) {
      painter.fillRect(QRect(0, 0, metrics_.HorzRes, metrics_.VertRes), Qt::white);
      for (const auto& [tile, image] : tiles)
        painter.drawImage(QRect(tile.X, tile.Y, tile.Width, tile.Height), image);
      printed = painter.end();
    }
  }
  Ui().StatusReady();
  ShowWorking(false);
  if (!ok) return;
  if (!printed) {
    CenteredMessageDlg(kPrintNotStarted, TMsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

// ---- The 2D print --------------------------------------------------------------------------

void TExportPreviewBox::UpdatePenMap() {
  const bool inch = units_list_->currentIndex() == 1;
  const int selected = std::max(pen_list_->currentRow(), 0);
  {
    const QSignalBlocker quiet(pen_list_);
    pen_list_->clear();
    for (size_t i = 1; i < pen_map_.size() && i < g.Scene.Colors2D.size(); ++i) {
      auto* item = new QListWidgetItem(
          QString::fromStdString(PenMapRow(static_cast<int>(i), pen_map_[i], inch)), pen_list_);
      item->setData(Qt::DecorationRole, Colour2D(i));
    }
    if (pen_list_->count() > 0)
      pen_list_->setCurrentRow(std::min(selected, pen_list_->count() - 1));
  }
  PenMapClicked();
}

void TExportPreviewBox::PenMapClicked() {
  const int row = pen_list_->currentRow();
  const size_t colour = static_cast<size_t>(row) + 1;
  if (row < 0 || colour >= pen_map_.size() || colour >= g.Scene.Colors2D.size()) {
    pen_width_->clear();
    return;
  }
  QPalette p = colour_panel_->palette();
  p.setColor(QPalette::Window, Colour2D(colour));
  colour_panel_->setPalette(p);
  const bool inch = units_list_->currentIndex() == 1;
  pen_width_->setText(QString::asprintf("%.3f", pen_map_[colour] / 1000.0 / (inch ? 25.4 : 1.0)));
}

void TExportPreviewBox::PenWidthEntered() {
  float value = 0;
  if (ReadFloatFromEdit(pen_width_, kPenWidthMessage, value)) return;
  const bool inch = units_list_->currentIndex() == 1;
  int width = 0;
  if (!PenWidthOfEntry(value, inch, width)) {
    CenteredMessageDlg(kPenWidthMessage, TMsgDlgType::Error, mbOK);
    pen_width_->setFocus();
    return;
  }
  if (!g.Scene.Data2DLoaded) return;
  const int row = pen_list_->currentRow();
  const size_t colour = static_cast<size_t>(row) + 1;
  if (row < 0 || colour >= pen_map_.size()) return;
  pen_map_[colour] = width;
  UpdatePenMap();
  // A colour of one of the pens gives that pen its width.
  const int pen = PenOfColour(ColourValues2D()[colour]);
  if (pen >= 0) g.Store.PenWidths[pen] = static_cast<float>(width / 1000.0);
  DrawPreviewImage();
}

bool TExportPreviewBox::DrawDrawingLines(QPainter& painter, int width, int height,
                                         bool black_lines) const {
  if (!g.Scene.Data2DLoaded || !g.Scene.Drawing2D) return false;
  TPageMetrics2D page;
  page.DpiX = metrics_.DpiX;
  page.DpiY = metrics_.DpiY;
  page.PhysicalWidth = metrics_.PhysWidth;
  page.PhysicalHeight = metrics_.PhysHeight;
  page.OffsetX = metrics_.OffsetX;
  page.OffsetY = metrics_.OffsetY;
  page.PrintableWidth = metrics_.HorzRes;
  page.PrintableHeight = metrics_.VertRes;
  const TCamera& cam = g.Display.ViewState;
  const TPictureViews views = Views();
  TDrawingPage2D fill;
  const int32_t zoom = ExportPreviewControls(Choice()).ZoomMode;
  fill.Fill = zoom == kZoomByScale  ? TPageFill2D::ByScale
              : zoom == kZoomByZoom ? TPageFill2D::Box
                                    : TPageFill2D::All;
  fill.Metric = units_list_->currentIndex() != 1;
  fill.Scale = views.Scale;
  fill.CentreX = -(cam.Pan.X + cam.ModelOffset.X);
  fill.CentreY = -(cam.Pan.Y + cam.ModelOffset.Y);
  const double aspect = g.Display.AspectRatio > 0 ? g.Display.AspectRatio : 1;
  fill.HalfWidth = static_cast<double>(picture_zoom_) * cam.HalfSize;
  fill.HalfHeight = fill.HalfWidth / aspect;
  // The picture shift moves the page over the drawing by a share of its half width.
  const double half = fill.Fill == TPageFill2D::ByScale && views.Scale > 0
                          ? metrics_.PrintableWidthMM() / 2 / views.Scale / views.UnitFactor
                          : fill.HalfWidth;
  const double page_aspect =
      metrics_.VertRes > 0 ? static_cast<double>(metrics_.HorzRes) / metrics_.VertRes : 1;
  fill.CentreX -= half * (views.ShiftH - 50) * 0.01;
  fill.CentreY -= half * (50 - views.ShiftV) * 0.01 / page_aspect;
  fill.BoxMin = cam.BoxMin;
  fill.BoxMax = cam.BoxMax;
  fill.PenWidths = pen_map_;
  fill.BlackLines = black_lines;
  fill.LineTypeScale = g.Scene.Drawing2D->LineTypeScale;
  return DrawDrawingPage2D(painter, page, g.Scene.Drawing2D.get(), fill, width, height);
}

void TExportPreviewBox::PrintDrawingLines() {
  DrawPreviewImage();
  ShowWorking(true);
  Ui().StatusBusy();
  QPrinter& printer = ProgramPrinter();
  printer.setDocName(QStringLiteral("Vexlora printout"));
  bool printed = false;
  {
    QPainter painter;
    if (painter.begin(&printer)) {
      // The painter starts at the printable area's corner; the drawing is laid out on the sheet.
      painter.translate(-metrics_.OffsetX, -metrics_.OffsetY);
      DrawDrawingLines(painter, metrics_.PhysWidth, metrics_.PhysHeight,
                       black_lines_->isVisibleTo(this) && black_lines_->isChecked());
      printed = painter.end();
    }
  }
  Ui().StatusReady();
  ShowWorking(false);
  if (!printed) {
    CenteredMessageDlg(kPrintNotStarted, TMsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

}  // namespace vx

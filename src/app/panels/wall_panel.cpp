#include "app/panels/wall_panel.h"

#include "app/panels/panel_support.h"
#include "model/globals.h"
#include "tools/wall_thickness_tool.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

QVBoxLayout* PageColumn(QTabWidget* tabs, const char* name, const char* caption) {
  auto* page = new QWidget(tabs);
  page->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(3);
  tabs->addTab(page, QString::fromLatin1(caption));
  return column;
}

// A caption above its field.
void Labelled(QVBoxLayout* column, QWidget* parent, const char* label_name, const char* caption,
              QWidget* field) {
  column->addWidget(NamedLabel(parent, label_name, QString::fromLatin1(caption)));
  column->addWidget(field);
}

// A limit field applies its value when left (and on Enter); the message box of a refused value
// takes the focus from it, which must not apply it once more.
void ApplyOnExit(QLineEdit* field, bool (*apply)()) {
  auto busy = std::make_shared<bool>(false);
  QObject::connect(field, &QLineEdit::editingFinished, field, [busy, apply] {
    if (*busy) return;
    *busy = true;
    apply();
    *busy = false;
  });
}

}  // namespace

TWallPanel::TWallPanel(QWidget* page) : QObject(page) {
  TWallPanelState& w = g.UiState.Wall;
  QVBoxLayout* column = ScrolledToolColumn(page, "WallPanel");
  QWidget* content = column->parentWidget();
  column->addLayout(PartChoiceRows(content, "Wall", nullptr, sel_panel_));

  pages_ = new QTabWidget(content);
  pages_->setObjectName(QStringLiteral("Wall_PageControl"));
  pages_->setUsesScrollButtons(true);

  // The display: the scale, the legend, its limits and the point measurement.
  QVBoxLayout* display = PageColumn(pages_, "Wall_TabDisplay", "Display");
  QWidget* display_page = display->parentWidget();
  auto* scale = new QButtonGroup(display_page);
  auto chosen = [](bool two) {
    g.UiState.Wall.TwoColors = two;
    UpdateWallLegendMode();
  };
  two_colors_ =
      NamedRadio(display_page, "Wall_2Col", QStringLiteral("2 Colors"), [chosen] { chosen(true); });
  spectrum_ = NamedRadio(display_page, "Wall_3Col", QStringLiteral("Spectrum"),
                         [chosen] { chosen(false); });
  scale->addButton(two_colors_);
  scale->addButton(spectrum_);
  display->addWidget(two_colors_);
  display->addWidget(spectrum_);
  // The bar with its five values beside it, from the maximum at the top to the minimum.
  auto* legend = new QWidget(display_page);
  legend->setObjectName(QStringLiteral("Wall_Legend"));
  legend_ = NamedLabel(legend, "Wall_Image", QString());
  legend_->setGeometry(0, 0, kLegendBitmapWidth, kLegendBitmapHeight);
  const int row = legend_->fontMetrics().height();
  const int text_width = legend_->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00"));
  for (int k = 0; k < 5; ++k) {
    const std::string name = "Wall_LaV" + std::to_string(k);
    QLabel* label = NamedLabel(legend, name.c_str(), QString());
    label->setGeometry(kLegendBitmapWidth + 6, (4 - k) * (kLegendBitmapHeight - row) / 4,
                       text_width, row);
    labels_[static_cast<size_t>(k)] = label;
  }
  legend->setFixedSize(kLegendBitmapWidth + 6 + text_width, kLegendBitmapHeight);
  display->addWidget(legend);
  max_color_ =
      NumberField(display_page, "Wall_MaxColor", &w.MaxColor, [] { ApplyWallMaxThickness(); });
  max_color_->setToolTip(QStringLiteral("Maximum Thickness"));
  ApplyOnExit(max_color_, ApplyWallMaxThickness);
  Labelled(display, display_page, "Wall_MaxLa", "Maximum Thickness:", max_color_);
  min_color_ =
      NumberField(display_page, "Wall_MinColor", &w.MinColor, [] { ApplyWallMinThickness(); });
  min_color_->setToolTip(QStringLiteral("Minimum Thickness"));
  ApplyOnExit(min_color_, ApplyWallMinThickness);
  Labelled(display, display_page, "Wall_MinLa", "Minimum Thickness:", min_color_);
  display->addWidget(NamedButton(display_page, "Wall_AtPoint", QStringLiteral("At Point"),
                                 QString(), StartWallAtPointPick));
  picked_ = NamedLabel(display_page, "Wall_PickedTh", QString());
  display->addWidget(picked_);
  display->addStretch(1);

  // The calculation: refinement, the exact mode's values and the two calculations.
  QVBoxLayout* calc = PageColumn(pages_, "Wall_TabCalculation", "Calc");
  QWidget* calc_page = calc->parentWidget();
  separate_ = NamedCheck(calc_page, "Wall_Separate", QStringLiteral("Shells separate"),
                         [](bool on) { g.UiState.Wall.Separate = on; });
  calc->addWidget(separate_);
  auto* mesh = new QGroupBox(QStringLiteral("New Mesh"), calc_page);
  auto* mesh_rows = new QVBoxLayout(mesh);
  mesh_rows->setSpacing(2);
  iterations_ = new QSpinBox(mesh);
  iterations_->setObjectName(QStringLiteral("Wall_SEIterations"));
  iterations_->setRange(0, 20);
  connect(iterations_, &QSpinBox::valueChanged, this, [](int v) { g.UiState.Wall.Iterations = v; });
  Labelled(mesh_rows, mesh, "Wall_IterLa", "Iterations:", iterations_);
  edge_length_ = NumberField(mesh, "Wall_EdgeLength", &w.EdgeLength, nullptr);
  Labelled(mesh_rows, mesh, "Wall_EdgeLa", "max. Edge Length:", edge_length_);
  calc->addWidget(mesh);
  auto* exact = new QGroupBox(QStringLiteral("Normal Calc"), calc_page);
  auto* exact_rows = new QVBoxLayout(exact);
  exact_rows->setSpacing(2);
  angle_ = NumberField(exact, "Wall_Angle", &w.Angle, nullptr);
  Labelled(exact_rows, exact, "Wall_AngleLa", "Wall Angle:", angle_);
  min_dist_ = NumberField(exact, "Wall_MinDist", &w.MinDist, nullptr);
  Labelled(exact_rows, exact, "Wall_MinDistLa", "min. Distance:", min_dist_);
  calc->addWidget(exact);
  calc->addWidget(NamedButton(calc_page, "Wall_CalcQuick", QStringLiteral("Quick Calc"), QString(),
                              WallCalcQuick));
  calc->addWidget(NamedButton(calc_page, "Wall_CalcExact", QStringLiteral("Normal Calc"), QString(),
                              WallCalcExact));
  calc->addStretch(1);

  connect(pages_, &QTabWidget::currentChanged, this,
          [](int index) { g.UiState.Wall.DisplayPageShown = index == 0; });
  column->addWidget(pages_);
  column->addStretch(1);
  column->addWidget(
      NamedButton(content, "Wall_Done", QStringLiteral("Done"), QString(), CloseWallThicknessTool));
  FitToPageWidth(content);
  // The legend keeps its size: its bar and values stand where they were put.
  legend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  legend->setFixedSize(kLegendBitmapWidth + 6 + text_width, kLegendBitmapHeight);
  Show();
}

void TWallPanel::Show() {
  const TWallPanelState& w = g.UiState.Wall;
  sel_panel_->setText(QString::fromStdString(w.SelPanel));
  const int page = w.DisplayPageShown ? 0 : 1;
  if (pages_->currentIndex() != page) {
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(page);
  }
  ShowChecked(w.TwoColors ? two_colors_ : spectrum_, true);
  const std::vector<uint8_t>& bar = g.Tools.LegendBitmap;
  if (bar.size() == static_cast<size_t>(kLegendBitmapWidth) * kLegendBitmapHeight * 3) {
    const QImage image(bar.data(), kLegendBitmapWidth, kLegendBitmapHeight, kLegendBitmapWidth * 3,
                       QImage::Format_RGB888);
    legend_->setPixmap(QPixmap::fromImage(image.copy()));
  }
  for (int k = 0; k < 5; ++k)
    labels_[static_cast<size_t>(k)]->setText(QString::fromStdString(w.Labels[k]));
  ShowText(min_color_, w.MinColor);
  ShowText(max_color_, w.MaxColor);
  picked_->setVisible(w.PickedShown);
  picked_->setText(QString::fromStdString(w.PickedText));
  ShowChecked(separate_, w.Separate);
  if (iterations_->value() != w.Iterations) {
    const QSignalBlocker quiet(iterations_);
    iterations_->setValue(w.Iterations);
  }
  ShowText(edge_length_, w.EdgeLength);
  ShowText(angle_, w.Angle);
  ShowText(min_dist_, w.MinDist);
}

}  // namespace vx

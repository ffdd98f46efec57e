#include "app/panels/draft_angle_panel.h"

#include "app/panels/panel_support.h"
#include "model/globals.h"
#include "tools/draft_angle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

namespace vx {

namespace {

constexpr int kLegendHeight = 125;

const QStringList kRefPlaneItems = {QStringLiteral("XY-Plane"), QStringLiteral("XZ-Plane"),
                                    QStringLiteral("YZ-Plane"), QStringLiteral("Custom"),
                                    QStringLiteral("Not Set")};

// Shift in a value field: the plane is to be picked.
class TShiftFilter : public QObject {
 public:
  explicit TShiftFilter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift)
      DraftValueShift();
    return false;
  }
};

QVBoxLayout* PageColumn(QTabWidget* tabs, const char* name, const char* caption) {
  auto* page = new QWidget(tabs);
  page->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(3);
  tabs->addTab(page, QString::fromLatin1(caption));
  return column;
}

// A colour key: a small framed square of the colour and its caption.
QHBoxLayout* ColourKey(QWidget* parent, const char* name, QColor colour, const QString& caption) {
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* swatch = new QLabel(parent);
  swatch->setObjectName(QString::fromLatin1(name));
  QPixmap square(12, 12);
  square.fill(Qt::black);
  {
    QPainter p(&square);
    p.fillRect(1, 1, 10, 10, colour);
  }
  swatch->setPixmap(square);
  swatch->setFixedSize(12, 12);
  row->addWidget(swatch);
  row->addWidget(new QLabel(caption, parent), 1);
  return row;
}

// The direction's glyph: an arrow up (+1), down (-1) or both ways (0).
QPixmap DirectionGlyph(int direction) {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::transparent);
  QPainter p(&glyph);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(8, 2, 8, 14);
  p.setBrush(Qt::black);
  if (direction >= 0) p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(4, 6), QPoint(12, 6)}));
  if (direction <= 0) p.drawPolygon(QPolygon({QPoint(8, 15), QPoint(4, 10), QPoint(12, 10)}));
  return glyph;
}

// The reference combo and "Pick Plane" of a page.
void RefPlaneRows(QWidget* parent, QVBoxLayout* column, const char* combo_name,
                  const char* pick_name, QComboBox*& combo) {
  column->addWidget(new QLabel(QStringLiteral("Reference Plane:"), parent));
  combo = NamedCombo(parent, combo_name, kRefPlaneItems, [](int i) { ChooseDraftRefPlane(i); });
  column->addWidget(combo);
  column->addWidget(NamedButton(parent, pick_name, QStringLiteral("Pick Plane"),
                                QStringLiteral("Pick a Plane as Reference"),
                                StartDraftRefPlanePick));
}

QLineEdit* ValueRow(QWidget* parent, QVBoxLayout* column, const char* caption, const char* name,
                    std::string* text) {
  column->addWidget(new QLabel(QString::fromLatin1(caption), parent));
  QLineEdit* edit = NumberField(parent, name, text, CalcDraftAngles);
  edit->installEventFilter(new TShiftFilter(edit));
  column->addWidget(edit);
  return edit;
}

}  // namespace

TDraftAnglePanel::TDraftAnglePanel(QWidget* page) : QObject(page) {
  TDraftAnglePanelState& a = g.UiState.DraftAngle;
  QVBoxLayout* column = ScrolledToolColumn(page, "AnglePanel");
  QWidget* content = column->parentWidget();
  column->addLayout(PartChoiceRows(content, "Angle", nullptr, sel_panel_));

  pages_ = new QTabWidget(content);
  pages_->setObjectName(QStringLiteral("Angle_PageControl"));
  pages_->setUsesScrollButtons(true);
  // The three tabs side by side on the narrow page.
  pages_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));

  QVBoxLayout* parting = PageColumn(pages_, "Angle_TabParting", "Parting");
  QWidget* parting_page = pages_->widget(0);
  RefPlaneRows(parting_page, parting, "Angle_PartingRefPlane", "Angle_PartingPickPlane",
               ref_planes_[0]);
  parting_tolerance_ =
      ValueRow(parting_page, parting, "Tolerance:", "Angle_PartingTolerance", &a.PartingTolerance);
  parting->addWidget(new QLabel(QStringLiteral("Prefer:"), parting_page));
  prefer_ = NamedCombo(parting_page, "Angle_PartingPrefer",
                       {QStringLiteral("Top"), QStringLiteral("Neutral"), QStringLiteral("Bottom")},
                       [](int i) { ChooseDraftPartingPrefer(i); });
  parting->addWidget(prefer_);
  parting->addLayout(ColourKey(parting_page, "Angle_PartingTopColor", QColor(0, 255, 0),
                               QStringLiteral("Top Side")));
  parting->addLayout(ColourKey(parting_page, "Angle_PartingBottomColor", QColor(0, 0, 255),
                               QStringLiteral("Bottom Side")));
  parting->addStretch(1);

  QVBoxLayout* draft = PageColumn(pages_, "Angle_TabDraft", "Draft");
  QWidget* draft_page = pages_->widget(1);
  RefPlaneRows(draft_page, draft, "Angle_DraftRefPlane", "Angle_DraftPickPlane", ref_planes_[1]);
  draft_tolerance_ =
      ValueRow(draft_page, draft, "Tolerance:", "Angle_DraftTolerance", &a.DraftTolerance);
  draft->addLayout(
      ColourKey(draft_page, "Angle_DraftSide1Color", QColor(0, 255, 0), QStringLiteral("Side 1")));
  draft->addLayout(
      ColourKey(draft_page, "Angle_DraftZeroColor", QColor(255, 0, 0), QStringLiteral("0")));
  draft->addLayout(
      ColourKey(draft_page, "Angle_DraftSide2Color", QColor(0, 0, 255), QStringLiteral("Side 2")));
  draft->addStretch(1);

  QVBoxLayout* angle = PageColumn(pages_, "Angle_TabAngle", "Angle");
  QWidget* angle_page = pages_->widget(2);
  RefPlaneRows(angle_page, angle, "Angle_AngleRefPlane", "Angle_AnglePickPlane", ref_planes_[2]);
  auto* scale = new QButtonGroup(angle_page);
  draft_angle_ = NamedRadio(angle_page, "Angle_AngleRB1", QStringLiteral("Draft Angle"),
                            [] { ChooseDraftSmallAngle(false); });
  small_angle_ = NamedRadio(angle_page, "Angle_AngleRB2", QStringLiteral("Small Angle"),
                            [] { ChooseDraftSmallAngle(true); });
  scale->addButton(draft_angle_);
  scale->addButton(small_angle_);
  angle->addWidget(draft_angle_);
  angle->addWidget(small_angle_);
  angle_value_ = ValueRow(angle_page, angle, "Angle:", "Angle_AngleValue", &a.AngleValue);
  direction_ = NamedButton(angle_page, "Angle_AngleDirection", QStringLiteral("Direction"),
                           QStringLiteral("Change the Direction"), ToggleDraftDirection);
  angle->addWidget(direction_);
  // The legend: the colour bar with the five values beside it, the highest at the top.
  auto* legend = new QHBoxLayout;
  legend->setSpacing(4);
  legend_ = new QLabel(angle_page);
  legend_->setObjectName(QStringLiteral("Angle_AngleColors"));
  legend_->setScaledContents(true);
  legend->addWidget(legend_);
  auto* values = new QVBoxLayout;
  values->setSpacing(0);
  for (int i = 4; i >= 0; --i) {
    const std::string name = "Angle_AngleLaV" + std::to_string(i);
    labels_[static_cast<size_t>(i)] = NamedLabel(angle_page, name.c_str(), QString());
    labels_[static_cast<size_t>(i)]->setFixedHeight(kLegendHeight / 5);
    values->addWidget(labels_[static_cast<size_t>(i)]);
  }
  legend->addLayout(values, 1);
  angle->addLayout(legend);
  angle->addStretch(1);

  connect(pages_, &QTabWidget::currentChanged, this, [](int i) { DraftAnglePageChanged(i); });
  column->addWidget(pages_);
  column->addStretch(1);
  column->addWidget(
      NamedButton(content, "AngleDone", QStringLiteral("Done"), QString(), CloseDraftAngleTool));
  FitToPageWidth(content);
  // The colour bar and the colour keys keep their size beside their captions.
  legend_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  legend_->setFixedSize(20, kLegendHeight);
  for (QLabel* key : content->findChildren<QLabel*>()) {
    if (!key->objectName().endsWith(QLatin1String("Color"))) continue;
    key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    key->setFixedSize(12, 12);
  }
  Show();
}

void TDraftAnglePanel::Show() {
  const TDraftAnglePanelState& a = g.UiState.DraftAngle;
  sel_panel_->setText(QString::fromStdString(a.SelPanel));
  if (pages_->currentIndex() != a.Page) {
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(a.Page);
  }
  const int items[3] = {a.PartingRefPlane, a.DraftRefPlane, a.AngleRefPlane};
  for (int i = 0; i < 3; ++i) ShowIndex(ref_planes_[static_cast<size_t>(i)], items[i]);
  ShowIndex(prefer_, a.PartingPrefer);
  ShowText(parting_tolerance_, a.PartingTolerance);
  ShowText(draft_tolerance_, a.DraftTolerance);
  ShowText(angle_value_, a.AngleValue);
  ShowChecked(a.SmallAngle ? small_angle_ : draft_angle_, true);
  for (int i = 0; i < 5; ++i)
    labels_[static_cast<size_t>(i)]->setText(QString::fromStdString(a.Labels[i]));
  if (shown_direction_ != g.Tools.AngleDirection) {
    shown_direction_ = g.Tools.AngleDirection;
    direction_->setIcon(QIcon(DirectionGlyph(shown_direction_)));
  }
  const std::vector<uint8_t>& bar = g.Tools.LegendBitmap;
  if (bar.size() == static_cast<size_t>(kLegendBitmapWidth) * kLegendBitmapHeight * 3) {
    const QImage image(bar.data(), kLegendBitmapWidth, kLegendBitmapHeight, kLegendBitmapWidth * 3,
                       QImage::Format_RGB888);
    legend_->setPixmap(QPixmap::fromImage(image.copy()));
  }
}

}  // namespace vx

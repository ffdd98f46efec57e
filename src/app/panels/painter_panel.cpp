#include "app/panels/painter_panel.h"

#include "app/dialogs/change_tolerance_box.h"
#include "app/dialogs/dialog_support.h"
#include "app/panels/panel_support.h"
#include "app/qt_helpers.h"
#include "model/globals.h"
#include "tools/painter_tool.h"

#include <QButtonGroup>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QSlider* TrackBar(QWidget* parent, const char* name, const QString& hint, int low, int high,
                  std::function<void(int)> changed) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setToolTip(hint);
  bar->setRange(low, high);
  bar->setPageStep(5);
  QObject::connect(bar, &QSlider::valueChanged, bar, std::move(changed));
  return bar;
}

// The colour dialog of "Change Color", with the program's custom colours.
bool AskPaintColor(QWidget* parent, uint32_t& color) {
  LoadColorDialogCustomColors();
  QColor c(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
           static_cast<int>((color >> 16) & 0xFF));
  if (!ChooseColour(parent, c)) return false;
  StoreColorDialogCustomColors();
  color = static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
          static_cast<uint32_t>(c.blue()) << 16;
  return true;
}

}  // namespace

TPainterPanel::TPainterPanel(QWidget* page) : QObject(page) {
  QVBoxLayout* column = ScrolledToolColumn(page, "PainterPanel");
  QWidget* content = column->parentWidget();

  // The picked facets and their new colour.
  static const char* const kKinds[6] = {"Triangle", "Plane",     "Surface",
                                        "Shell",    "Rectangle", "By Color"};
  auto* select = new QGroupBox(QStringLiteral("Select"), content);
  auto* grid = new QGridLayout(select);
  grid->setSpacing(2);
  auto* group = new QButtonGroup(select);
  for (int i = 0; i < 6; ++i) {
    const std::string name = "Color_SB" + std::to_string(i + 1);
    const QString text = QString::fromLatin1(kKinds[i]);
    QToolButton* b = NamedSpeedButton(select, group, name.c_str(), text, text,
                                      [i] { PainterPickKindChosen(i + 1); });
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    kinds_[static_cast<size_t>(i)] = b;
    grid->addWidget(b, i, 0);
  }
  grid->addWidget(
      NamedButton(select, "Color_Tol_Pl", QStringLiteral("Tol."), QStringLiteral("Plane Tolerance"),
                  [page] { ChangePlaneTolerance(page->window()); }),
      1, 1);
  grid->addWidget(NamedButton(select, "Color_Tol_Su", QStringLiteral("Tol."),
                              QStringLiteral("Surface Tolerance"),
                              [page] { ChangeSurfaceTolerance(page->window()); }),
                  2, 1);
  grid->setColumnStretch(0, 1);
  column->addWidget(select);
  auto* pick_row = new QHBoxLayout;
  pick_row->addWidget(NamedButton(content, "Color_Pick", QStringLiteral("Pick"),
                                  QStringLiteral("Pick a Object"), PainterStartPick));
  pick_row->addWidget(NamedButton(content, "Color_Unmark", QStringLiteral("Unmark All"), QString(),
                                  UnmarkPainterSelection));
  column->addLayout(pick_row);
  column->addWidget(
      NamedButton(content, "ChangeColor_BitBtn", QStringLiteral("Change Color"), QString(), [page] {
        PaintMarkedFacets([page](uint32_t& color) { return AskPaintColor(page->window(), color); });
      }));

  // The automatic colours.
  auto* automatic = new QGroupBox(QStringLiteral("Auto Color"), content);
  auto* auto_rows = new QVBoxLayout(automatic);
  auto_rows->setSpacing(2);
  auto* choice = new QButtonGroup(automatic);
  all_parts_ = NamedRadio(automatic, "ChangeColor_RBall", QStringLiteral("All Parts"),
                          [] { g.UiState.Painter.PickPart = false; });
  pick_part_ = NamedRadio(automatic, "ChangeColor_RBpicked", QStringLiteral("Pick Part"),
                          [] { g.UiState.Painter.PickPart = true; });
  choice->addButton(all_parts_);
  choice->addButton(pick_part_);
  auto_rows->addWidget(all_parts_);
  auto_rows->addWidget(pick_part_);
  auto_rows->addWidget(NamedButton(automatic, "ChangeColor_AutoParts", QStringLiteral("Parts"),
                                   QString(), AutoColorParts));
  auto_rows->addWidget(NamedButton(automatic, "ChangeColor_AutoShells", QStringLiteral("Shells"),
                                   QString(), StartAutoColorShells));
  auto_rows->addWidget(NamedButton(automatic, "ChangeColor_AutoSurfaces",
                                   QStringLiteral("Surfaces"), QString(), StartAutoColorSurfaces));
  column->addWidget(automatic);

  // Transparency and brightness.
  auto* look = new QGroupBox(QStringLiteral("Display"), content);
  auto* look_rows = new QVBoxLayout(look);
  look_rows->setSpacing(2);
  look_rows->addWidget(NamedLabel(look, "Color_Transp_La", QStringLiteral("Transparency:")));
  transparency_ = TrackBar(look, "Color_Transp_TB", QStringLiteral("Change Transparency"), 5, 75,
                           [](int v) { SetGlobalTransparency(v); });
  look_rows->addWidget(transparency_);
  look_rows->addWidget(NamedLabel(look, "Color_Shiness_La", QStringLiteral("Brightness:")));
  brightness_ = TrackBar(look, "Color_Shiness_TB", QStringLiteral("Change Brightness"), 1, 100,
                         [](int v) { SetGlobalShininess(v); });
  look_rows->addWidget(brightness_);
  column->addWidget(look);

  column->addStretch(1);
  column->addWidget(
      NamedButton(content, "PainterDone", QStringLiteral("Done"), QString(), ClosePainterTool));
  FitToPageWidth(content);
  // The tolerance buttons keep their width beside "Plane" and "Surface".
  for (QPushButton* b : content->findChildren<QPushButton*>()) {
    if (!b->objectName().startsWith(QLatin1String("Color_Tol"))) continue;
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
  }
  Show();
}

void TPainterPanel::Show() {
  const TPainterPanelState& p = g.UiState.Painter;
  const int kind = g.Input.RepairPickKind;
  if (kind >= 1 && kind <= 6) ShowChecked(kinds_[static_cast<size_t>(kind - 1)], true);
  ShowChecked(p.PickPart ? pick_part_ : all_parts_, true);
  {
    const QSignalBlocker quiet(transparency_);
    transparency_->setValue(p.Transparency);
  }
  const QSignalBlocker quiet(brightness_);
  brightness_->setValue(p.Brightness);
}

}  // namespace vx

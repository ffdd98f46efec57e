#include "app/panels/repair_panel.h"

#include "app/dialogs/change_tolerance_box.h"
#include "app/panels/panel_support.h"
#include "model/globals.h"
#include "tools/repair_tool.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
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

// The six pick kinds of the delete and normal pages, with the two tolerance buttons beside
// "Plane" and "Surface"; then Pick and Unmark all.
void PickKindRows(QWidget* page, QVBoxLayout* column, const char* prefix, const char* tol_prefix,
                  const char* pick, const char* unmark, std::array<QToolButton*, 6>& kinds) {
  static const char* const kKinds[6] = {"Triangle", "Plane",     "Surface",
                                        "Shell",    "Rectangle", "By Color"};
  auto* box = new QGroupBox(QStringLiteral("Select"), page);
  auto* grid = new QGridLayout(box);
  grid->setSpacing(2);
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < 6; ++i) {
    const std::string name = std::string(prefix) + std::to_string(i + 1);
    const QString text = QString::fromLatin1(kKinds[i]);
    kinds[static_cast<size_t>(i)] = NamedSpeedButton(box, group, name.c_str(), text, text,
                                                     [i] { RepairPickKindChosen(i + 1); });
    kinds[static_cast<size_t>(i)]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grid->addWidget(kinds[static_cast<size_t>(i)], i, 0);
  }
  const std::string tol_plane = std::string(tol_prefix) + "_TolPlane";
  const std::string tol_surf = std::string(tol_prefix) + "_TolSurf";
  grid->addWidget(
      NamedButton(box, tol_plane.c_str(), QStringLiteral("Tol."), QStringLiteral("Plane Tolerance"),
                  [page] { ChangePlaneTolerance(page->window()); }),
      1, 1);
  grid->addWidget(NamedButton(box, tol_surf.c_str(), QStringLiteral("Tol."),
                              QStringLiteral("Surface Tolerance"),
                              [page] { ChangeSurfaceTolerance(page->window()); }),
                  2, 1);
  grid->setColumnStretch(0, 1);
  column->addWidget(box);
  auto* row = new QHBoxLayout;
  row->addWidget(
      NamedButton(page, pick, QStringLiteral("Pick"), QStringLiteral("Pick"), RepairStartPick));
  row->addWidget(NamedButton(page, unmark, QStringLiteral("Unmark all"), QString(), RepairUnmark));
  column->addLayout(row);
}

}  // namespace

TRepairPanel::TRepairPanel(QWidget* page) : QObject(page) {
  QVBoxLayout* column = ScrolledToolColumn(page, "RepairPanel");
  QWidget* content = column->parentWidget();
  column->addLayout(PartChoiceRows(content, "Repair", nullptr, sel_panel_));

  pages_ = new QTabWidget(content);
  pages_->setObjectName(QStringLiteral("Rep_PageControl"));
  pages_->setUsesScrollButtons(true);

  // The near edges and the orientation.
  QVBoxLayout* near = PageColumn(pages_, "TabNear", "Edges");
  QWidget* near_page = near->parentWidget();
  auto* search = new QGroupBox(QStringLiteral("Near Edges"), near_page);
  auto* search_rows = new QVBoxLayout(search);
  search_rows->addWidget(NamedButton(search, "Rep_NearBy", QStringLiteral("Search Near Edges"),
                                     QString(),
                                     [] { RunNearEdgeRepair(TNearEdgeRepair::NearBy); }));
  search_rows->addWidget(NamedButton(search, "Rep_CorrectAll",
                                     QStringLiteral("Search Near + Orient"), QString(),
                                     [] { RunNearEdgeRepair(TNearEdgeRepair::CorrectAll); }));
  search_rows->addWidget(NamedLabel(search, "Rep_NearEdges_La", QStringLiteral("Tolerance:")));
  tolerance_ = NumberField(search, "Rep_NearEdges_Tol", &g.UiState.Repair.Tolerance,
                           [] { RunNearEdgeRepair(TNearEdgeRepair::ByTolerance); });
  search_rows->addWidget(tolerance_);
  search_rows->addWidget(NamedButton(search, "Rep_NearEdges_ByTol", QStringLiteral("By Tolerance"),
                                     QString(),
                                     [] { RunNearEdgeRepair(TNearEdgeRepair::ByTolerance); }));
  near->addWidget(search);
  auto* orient = new QGroupBox(QStringLiteral("Orientation"), near_page);
  auto* orient_rows = new QVBoxLayout(orient);
  orient_rows->addWidget(NamedButton(orient, "Rep_AutoOrient", QStringLiteral("Auto Orientation"),
                                     QString(), RepairAutoOrient));
  near->addWidget(orient);
  near->addStretch(1);

  // Deleting picked facets.
  QVBoxLayout* del = PageColumn(pages_, "TabDelete", "Delete");
  PickKindRows(del->parentWidget(), del, "REP_DEL_SB", "Rep_Del", "Rep_DelPick", "Rep_DelUnmark",
               delete_kinds_);
  del->addWidget(NamedButton(del->parentWidget(), "Rep_DelMarked", QStringLiteral("Delete marked"),
                             QString(), RepairDeleteMarked));
  del->addStretch(1);

  // Reversing facets.
  QVBoxLayout* norm = PageColumn(pages_, "TabNormal", "Normals");
  PickKindRows(norm->parentWidget(), norm, "REP_Norm_SB", "Rep_Norm", "Rep_NormPick",
               "Rep_NormUnmark", normal_kinds_);
  norm->addWidget(NamedButton(norm->parentWidget(), "Rep_NormInvMarked",
                              QStringLiteral("Invert marked"), QString(), RepairInvertMarked));
  norm->addWidget(NamedButton(norm->parentWidget(), "Rep_NormInvAll", QStringLiteral("Invert All"),
                              QString(), RepairInvertAll));
  norm->addStretch(1);

  // A new facet of three points.
  QVBoxLayout* fresh = PageColumn(pages_, "TabNew", "New");
  QWidget* new_page = fresh->parentWidget();
  auto* point_row = new QHBoxLayout;
  point_row->addWidget(NamedLabel(new_page, "Rep_NewLabel1", QStringLiteral("Point:")));
  new_label_ = NamedLabel(new_page, "Rep_NewLabel2", QStringLiteral("1"));
  point_row->addWidget(new_label_, 1);
  fresh->addLayout(point_row);
  fresh->addWidget(NamedButton(new_page, "REP_NewPick", QStringLiteral("Pick"),
                               QStringLiteral("Pick next Point"), RepairNewPick));
  fresh->addWidget(NamedButton(new_page, "Rep_NewStartAgain", QStringLiteral("Start again"),
                               QString(), RepairNewStartAgain));
  fresh->addStretch(1);

  // Moving a vertex onto another.
  QVBoxLayout* move = PageColumn(pages_, "TabMove", "Move");
  QWidget* move_page = move->parentWidget();
  move->addWidget(NamedButton(move_page, "REP_MovePoint1", QStringLiteral("Pick Point 1"),
                              QString(), RepairMovePoint1));
  move_point2_ = NamedButton(move_page, "REP_MovePoint2", QStringLiteral("Pick Point 2"), QString(),
                             RepairMovePoint2);
  move->addWidget(move_point2_);
  move_label_ = NamedLabel(move_page, "REP_MoveLabel2", QStringLiteral("Move Point 1 to Point 2:"));
  move->addWidget(move_label_);
  move_confirm_ = NamedButton(move_page, "REP_MoveConfirm", QStringLiteral("Confirm"), QString(),
                              RepairConfirmMovePoint);
  move->addWidget(move_confirm_);
  move->addStretch(1);

  connect(pages_, &QTabWidget::currentChanged, this,
          [](int index) { RepairPageChanged(static_cast<TRepairPage>(index)); });
  column->addWidget(pages_);
  column->addStretch(1);
  column->addWidget(
      NamedButton(content, "RepairDone", QStringLiteral("Done"), QString(), CloseRepairTool));
  FitToPageWidth(content);
  auto* point = content->findChild<QLabel*>(QStringLiteral("Rep_NewLabel1"));
  point->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  point->setFixedWidth(point->sizeHint().width());
  // The tolerance buttons keep their width beside "Plane" and "Surface".
  for (QPushButton* b : content->findChildren<QPushButton*>()) {
    if (!b->objectName().contains(QLatin1String("_Tol"))) continue;
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
  }
  Show();
}

void TRepairPanel::Show() {
  const TRepairPanelState& r = g.UiState.Repair;
  sel_panel_->setText(QString::fromStdString(r.SelPanel));
  if (pages_->currentIndex() != static_cast<int>(r.Page)) {
    const QSignalBlocker quiet(pages_);
    pages_->setCurrentIndex(static_cast<int>(r.Page));
  }
  ShowText(tolerance_, r.Tolerance);
  const int kind = g.Input.RepairPickKind;
  // An exclusive group keeps one button down: the chosen one goes down, the others follow.
  if (kind >= 1 && kind <= 6) {
    ShowChecked(delete_kinds_[static_cast<size_t>(kind - 1)], true);
    ShowChecked(normal_kinds_[static_cast<size_t>(kind - 1)], true);
  }
  new_label_->setText(QString::fromStdString(r.NewLabel));
  move_point2_->setEnabled(r.MovePoint2Enabled);
  move_confirm_->setVisible(r.MoveConfirmShown);
  move_label_->setVisible(r.MoveConfirmShown);
}

}  // namespace vx

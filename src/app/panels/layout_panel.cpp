#include "app/panels/layout_panel.h"

#include "app/dialogs/dialog_support.h"
#include "app/dialogs/rp_system_box.h"
#include "app/panels/panel_support.h"
#include "model/globals.h"
#include "tools/drag_transform.h"
#include "tools/rp_layout_tool.h"
#include "tools/transform_panels.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QToolButton* DialogButton(QWidget* parent, const char* name, const char* hint, const char* text,
                          void (*open)()) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(hint));
  b->setText(QString::fromLatin1(text));
  QObject::connect(b, &QToolButton::clicked, parent, [open] { open(); });
  return b;
}

}  // namespace

TLayoutPanel::TLayoutPanel(QWidget* page) : QObject(page) {
  QVBoxLayout* column = ScrolledToolColumn(page, "LayoutPanel");
  QWidget* content = column->parentWidget();
  column->addLayout(PartChoiceRows(content, "RP", nullptr, part_));

  // The platform.
  auto* system = new QGroupBox(QStringLiteral("RP System"), content);
  system->setObjectName(QStringLiteral("RP_SystemGroup"));
  auto* system_rows = new QVBoxLayout(system);
  system_rows->setSpacing(2);
  platforms_ = NamedCombo(system, "RP_SystemCBox", QStringList(), [](int item) {
    g.UiState.Layout.PlatformItem = item;
    SelectRPPlatform();
  });
  system_rows->addWidget(platforms_);
  // The three sizes wrap onto a second line on a narrow page.
  sizes_ = NamedLabel(system, "RP_SystemLabel1", QString());
  sizes_->setWordWrap(true);
  system_rows->addWidget(sizes_);
  system_rows->addWidget(NamedButton(system, "RP_SystemsSetup", QStringLiteral("Setup"),
                                     QStringLiteral("Setup RP Systems"), [page] {
                                       SetupRPPlatforms([page] {
                                         TRPSystemBox box(page->window());
                                         return ExecDialog(box) == QDialog::Accepted;
                                       });
                                     }));
  column->addWidget(system);

  // The face to align and its axis.
  auto* align_box = new QGroupBox(QStringLiteral("Align"), content);
  align_box->setObjectName(QStringLiteral("RP_AlignGroup"));
  auto* align_rows = new QGridLayout(align_box);
  align_rows->setSpacing(2);
  align_rows->addWidget(NamedButton(align_box, "RP_AlignRefPlane", QStringLiteral("Ref. Plane"),
                                    QStringLiteral("Pick the Face to align"), StartRPRefPlanePick),
                        0, 0, 1, 2);
  align_to_ = NamedCombo(align_box, "RP_AlignTo",
                         {QStringLiteral("X+"), QStringLiteral("X-"), QStringLiteral("Y+"),
                          QStringLiteral("Y-"), QStringLiteral("Z+"), QStringLiteral("Z-")},
                         [](int item) { RPAlignToChanged(item); });
  align_rows->addWidget(align_to_, 1, 0, 1, 2);
  align_ = NamedButton(align_box, "RP_DoAlign", QString(), QStringLiteral("Align the Face"),
                       AlignPartToRPAxis);
  align_rows->addWidget(align_, 2, 0, 1, 2);
  column->addWidget(align_box);

  column->addWidget(NamedButton(content, "RP_AutoPos", QStringLiteral("Auto Position"),
                                QStringLiteral("Position all Parts on the Platform"),
                                AutoPositionParts));

  // The height the parts are put down at.
  auto* snap = new QGroupBox(QStringLiteral("Snap to Zmin"), content);
  snap->setObjectName(QStringLiteral("RP_SnapGroup"));
  auto* snap_rows = new QGridLayout(snap);
  snap_rows->setSpacing(2);
  zmin_ = NumberField(snap, "RP_SnapZmin", &g.UiState.Layout.SnapZmin, nullptr);
  snap_rows->addWidget(zmin_, 0, 0, 1, 2);
  snap_rows->addWidget(
      NamedButton(snap, "RP_SnapPart", QStringLiteral("Part"),
                  QStringLiteral("Snap the active Part to Zmin"), [] { SnapPartsToZMin(false); }),
      1, 0);
  snap_rows->addWidget(
      NamedButton(snap, "RP_SnapAll", QStringLiteral("All"),
                  QStringLiteral("Snap all Parts to Zmin"), [] { SnapPartsToZMin(true); }),
      1, 1);
  column->addWidget(snap);

  undo_ = UndoButton(content, "RP_Undo", QStringLiteral("Undo last Movement"));
  column->addWidget(undo_);
  auto* dialogs = new QGridLayout;
  dialogs->setSpacing(1);
  dialogs->addWidget(DialogButton(content, "RP_DialogMove", "Move Dialog", "Move", OpenMovePanel),
                     0, 0);
  dialogs->addWidget(
      DialogButton(content, "RP_DialogRotate", "Rotate Dialog", "Rotate", OpenRotatePanel), 0, 1);
  dialogs->addWidget(
      DialogButton(content, "RP_DialogScale", "Scale Dialog", "Scale", OpenScalePanel), 1, 0);
  dialogs->addWidget(
      DialogButton(content, "RP_DialogMirror", "Mirror Dialog", "Mirror", OpenMirrorPanel), 1, 1);
  dialogs->addWidget(
      DialogButton(content, "RP_DragNTrans", "Drag'n Trans", "Drag", OpenDragTranslatePanel), 2, 0);
  column->addLayout(dialogs);
  column->addStretch(1);
  column->addWidget(
      NamedButton(content, "LayoutDone", QStringLiteral("Done"), QString(), CloseRPLayoutTool));
  FitToPageWidth(content);
  for (QToolButton* b : content->findChildren<QToolButton*>()) {
    if (b->objectName().startsWith(QLatin1String("RP_Dialog")) ||
        b->objectName() == QLatin1String("RP_DragNTrans"))
      b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  Show();
}

void TLayoutPanel::Show() {
  const TLayoutPanelState& l = g.UiState.Layout;
  part_->setText(QString::fromStdString(l.SelPanel));
  QStringList names;
  for (const std::string& n : l.Platforms) names << QString::fromStdString(n);
  QStringList shown;
  for (int i = 0; i < platforms_->count(); ++i) shown << platforms_->itemText(i);
  if (names != shown) {
    const QSignalBlocker quiet(platforms_);
    platforms_->clear();
    platforms_->addItems(names);
  }
  ShowIndex(platforms_, l.PlatformItem);
  sizes_->setText(QString::fromStdString(l.SystemLabel));
  ShowIndex(align_to_, l.AlignTo);
  align_->setText(QString::fromStdString(RPAlignCaption()));
  align_->setEnabled(l.AlignEnabled);
  ShowText(zmin_, l.SnapZmin);
  undo_->setEnabled(g.UiState.Undo.Layout);
}

}  // namespace vx

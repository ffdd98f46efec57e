#include "app/panels/section_panel.h"

#include "app/caption_panel.h"
#include "app/gl_panel.h"
#include "app/panels/panel_support.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "model/globals.h"
#include "tools/section_dxf.h"
#include "tools/section_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// SecValue: every key but Delete also reaches the main form's key handler, so that the view's
// keys keep working; Enter takes the typed position.
class TSectionValueKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Delete) ViewFormKeyDown(k);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      SectionValueEntered();
      return true;
    }
    return !FloatKeyAccepted(k->text());
  }
};

}  // namespace

TSectionPanel::TSectionPanel(TCaptionPanel* panel, TOwnTrackBar* track)
    : QWidget(panel), track_(track) {
  setObjectName(QStringLiteral("SectionPanelControls"));
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(4, 2, 4, 4);
  outer->addWidget(this);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);

  auto* top = new QHBoxLayout;
  planes_ = NamedCombo(
      this, "SecComboBoxPlanes",
      {QStringLiteral("XY Plane"), QStringLiteral("XZ Plane"), QStringLiteral("YZ Plane")},
      [](int i) {
        g.UiState.Section.PlaneIndex = i;
        SectionPlaneAxisChanged();
      });
  planes_->setToolTip(QStringLiteral("Section Plane"));
  top->addWidget(planes_);
  pos_label_ = NamedLabel(this, "SecPosValue", QStringLiteral("z:"));
  top->addWidget(pos_label_);
  value_ = new QLineEdit(this);
  value_->setObjectName(QStringLiteral("SecValue"));
  value_->setMaxLength(25);
  value_->setFixedWidth(80);
  value_->installEventFilter(new TSectionValueKeys(value_));
  connect(value_, &QLineEdit::textEdited, this,
          [](const QString& t) { g.UiState.Section.Value = t.toStdString(); });
  top->addWidget(value_);
  track_->setParent(this);
  track_->setRange(0, kSectionTrackMax);
  connect(track_, &QSlider::valueChanged, this, [this](int v) {
    g.UiState.Section.TrackPosition = v;
    g.UiState.Section.TrackMouseDown = track_->MouseIsDown;
    SectionPositionTracked();
  });
  track_->OnMouseUp = [this] {
    g.UiState.Section.TrackPosition = track_->value();
    SectionTrackReleased();
  };
  top->addWidget(track_, 1);
  rows->addLayout(top);

  auto* bottom = new QHBoxLayout;
  const char* const side_names[4] = {"SecRadioButton_Side1", "SecRadioButton_Side2",
                                     "SecRadioButton_Both", "SecRadioButton_only"};
  const char* const side_texts[4] = {"Side 1", "Side 2", "Both Sides", "Section only"};
  void (*const side_calls[4])() = {SetSectionSideOne, SetSectionSideTwo, SetSectionSideBoth,
                                   SetSectionSideOnly};
  for (int i = 0; i < 4; ++i) {
    sides_[i] = NamedRadio(this, side_names[i], QString::fromLatin1(side_texts[i]),
                           [call = side_calls[i]] { call(); });
    bottom->addWidget(sides_[i]);
  }
  bottom->addSpacing(8);
  bottom->addStretch(1);
  rows->addLayout(bottom);
  auto* last = new QHBoxLayout;
  last->addWidget(NamedButton(this, "SecIndicate", QStringLiteral("Indicate"),
                              QStringLiteral("Indicate Section Position"),
                              [] { StartIndicateSection(); }));
  line_ = NamedCheck(this, "SecLine", QStringLiteral("Section Line"), [](bool on) {
    g.UiState.Section.Line = on;
    SectionLineToggled();
  });
  line_->setToolTip(QStringLiteral("Show Section Line"));
  last->addWidget(line_);
  fill_ = NamedCheck(this, "SecCloseSection", QStringLiteral("Fill Section"), [](bool on) {
    g.UiState.Section.Fill = on;
    SectionLineToggled();
  });
  fill_->setToolTip(QStringLiteral("Close Section"));
  last->addWidget(fill_);
  last->addStretch(1);
  last->addWidget(NamedButton(this, "SecDXF", QStringLiteral("Export DXF"),
                              QStringLiteral("Export Sectionline as DXF"),
                              [] { ExportSectionDXF(); }));
  auto* all = new QToolButton(this);
  all->setObjectName(QStringLiteral("SecOnOff"));
  all->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, 162));
  all->setToolTip(QStringLiteral(
      "Show all Parts sectioned - To disable Section for a Part use Mouse context Menu "));
  connect(all, &QToolButton::clicked, this, [] { AskTurnOnSectionForAllParts(); });
  last->addWidget(all);
  last->addWidget(
      NamedButton(this, "SecDone", QStringLiteral("Done"), QString(), [] { SectionOff(); }));
  rows->addLayout(last);
  Show();
}

void TSectionPanel::Show() {
  const TSectionPanelState& s = g.UiState.Section;
  ShowIndex(planes_, s.PlaneIndex);
  pos_label_->setText(QString::fromStdString(s.PosLabel));
  if (!value_->hasFocus()) ShowText(value_, s.Value);
  if (track_->value() != s.TrackPosition && !track_->isSliderDown()) {
    const QSignalBlocker quiet(track_);
    track_->setValue(s.TrackPosition);
  }
  const int side = static_cast<int>(g.Display.SectionSideMode) - 1;
  if (side >= 0 && side < 4) ShowChecked(sides_[side], true);
  ShowChecked(line_, s.Line);
  line_->setEnabled(s.LineEnabled);
  ShowChecked(fill_, s.Fill);
}

}  // namespace vx

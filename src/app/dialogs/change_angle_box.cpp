#include "app/dialogs/change_angle_box.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_edges.h"
#include "model/settings.h"
#include "model/smoothing.h"
#include "model/strips.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

constexpr char kDegreeRange[] = "0\xC2\xB0 ... 90\xC2\xB0";

QString Text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

TAngleBoxSetup WireFrameAngleSetup() {
  TAngleBoxSetup s;
  s.SettingName = "Wire_Angle";
  s.Caption = "Change Wire Frame Angle";
  s.ValueName = "Wire Frame Angle";
  s.RangeText = kDegreeRange;
  s.Minimum = 0;
  s.Maximum = 90;
  s.Value = static_cast<int>(std::lround(g.Settings.Wire_Angle));
  s.Explanation =
      "Two or more Facets will be displayed as one\r\nSurface, if the Angle between these "
      "Facets\r\nis not larger than the Wire Frame Angle.";
  return s;
}

TAngleBoxSetup SmoothAngleSetup() {
  TAngleBoxSetup s;
  s.SettingName = "Smooth_Angle";
  s.Caption = "(RE) Calc Smoothing";
  s.ValueName = "Smooth Angle";
  s.RangeText = kDegreeRange;
  s.Minimum = 0;
  s.Maximum = 90;
  s.Value = static_cast<int>(std::lround(g.Settings.Smooth_Angle));
  s.ShowCheck = true;
  s.Explanation =
      "Facets will be automatically smoothed,\r\nif the Angle between these Facets\r\nis not "
      "larger than the Smooth Angle.\r\n(Facets from a SLP-File will not be changed)";
  return s;
}

TAngleBoxSetup Resolution2DSetup() {
  TAngleBoxSetup s;
  s.SettingName = "2D_Resolution";
  s.Caption = "Change 2D Resolution";
  s.ValueName = "2D Resolution";
  s.RangeText = "8 ... 99";
  s.Minimum = 8;
  s.Maximum = 99;
  s.Value = g.Settings.Setting2D_Resolution;
  s.Explanation =
      "The 2D Resolution determines the\r\nDisplay Quality of Arcs and Circles.\r\nHigher "
      "values produce higher Quality.";
  return s;
}

TChangeAngleBox::TChangeAngleBox(const TAngleBoxSetup& setup, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("ChangeAngleBox"), Text(setup.Caption)), setup_(setup) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, Text(setup.Caption));
  auto* grid = new QGridLayout;
  auto* name = new QLabel(Text(setup.ValueName), this);
  name->setObjectName(QStringLiteral("CA_La2"));
  name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont name_font = font();
  name_font.setPixelSize(12);
  name->setFont(name_font);
  grid->addWidget(name, 0, 0);
  spin_ = new QSpinBox(this);
  spin_->setObjectName(QStringLiteral("CA_SpinValue"));
  QFont spin_font = font();
  spin_font.setPixelSize(13);
  spin_->setFont(spin_font);
  spin_->setRange(setup.Minimum, setup.Maximum);
  spin_->setValue(setup.Value);
  spin_->installEventFilter(this);
  grid->addWidget(spin_, 0, 1);
  auto* range = new QLabel(Text(setup.RangeText), this);
  range->setObjectName(QStringLiteral("CA_LA3"));
  grid->addWidget(range, 0, 2);
  layout->addLayout(grid);
  auto* explanation = new QLabel(this);
  explanation->setObjectName(QStringLiteral("CA_La1"));
  explanation->setTextFormat(Qt::PlainText);
  QString text = Text(setup.Explanation);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  explanation->setText(text);
  layout->addWidget(explanation);
  check_ = new QCheckBox(QStringLiteral("Don't calculate for VRML, 3DS, XGL and OBJ Files"), this);
  check_->setObjectName(QStringLiteral("CA_CB1"));
  check_->setChecked(true);
  check_->setVisible(setup.ShowCheck);
  layout->addWidget(check_);
  auto* buttons = new QHBoxLayout;
  auto* set_default = AddButton(this, buttons, "CA_ButtonSetDefault",
                                QStringLiteral("Set as Default"), [this] { SetAsDefault(); });
  set_default->setToolTip(QStringLiteral("Set the current Angle as default Angle"));
  set_default->setVisible(!(g.Startup.ViewerMode && g.Startup.ExeCarriesData));
  buttons->addStretch(1);
  AddButton(this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); });
  AddButton(this, buttons, "ButtonAbort", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  spin_->setFocus();
  FixClientSize(264, 166);
}

int TChangeAngleBox::Value() const { return spin_->value(); }

bool TChangeAngleBox::SkipForcedFormats() const { return check_->isChecked(); }

bool TChangeAngleBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched == spin_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The typed text counts, even before the spin edit took it over.
      bool ok = false;
      const int v = spin_->cleanText().trimmed().toInt(&ok);
      if (ok && v >= spin_->minimum() && v <= spin_->maximum()) {
        spin_->setValue(v);
        accept();
      }
      return true;  // no beep, and nothing else happens out of range
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return TVxDialog::eventFilter(watched, e);
}

void TChangeAngleBox::SetAsDefault() {
  const int v = spin_->value();
  if (setup_.Maximum == 90) {
    if (v >= 0 && v <= 90) {
      if (Ui().MessageDlg("Do you really want to set this Angle as the default Angle?",
                          TMsgDlgType::Confirmation, mbYes | mbNo, 0) == mrYes)
        SaveSettingFloat(setup_.SettingName, static_cast<float>(v));
    } else {
      Ui().MessageDlg("The Angle must be between 0 and 90 degrees.", TMsgDlgType::Error, mbOK, 0);
    }
    return;
  }
  if (v >= 8 && v <= 99) {
    if (Ui().MessageDlg("Do you really want to set this Resolution as the default Resolution?",
                        TMsgDlgType::Confirmation, mbYes | mbNo, 0) == mrYes)
      SaveSettingInt(setup_.SettingName, v);
  } else {
    Ui().MessageDlg("The Resolution must be between 8 and 99.", TMsgDlgType::Error, mbOK, 0);
  }
}

void ChangeWireFrameAngle(QWidget* parent) {
  TChangeAngleBox box(WireFrameAngleSetup(), parent);
  if (ExecDialog(box) != QDialog::Accepted) return;
  g.Settings.Wire_Angle = static_cast<float>(box.Value());
  Ui().StatusBusy();
  BuildEdgeLists(0, 0);
  Ui().StatusReady();
  Ui().RedrawView();
}

void ChangeSmoothAngle(QWidget* parent) {
  TChangeAngleBox box(SmoothAngleSetup(), parent);
  if (ExecDialog(box) != QDialog::Accepted) return;
  g.Settings.Smooth_Angle = static_cast<float>(box.Value());
  Ui().StatusBusy();
  if (g.Scene.Data3DLoaded) {
    CalcSmoothNormals(0, !box.SkipForcedFormats());
    if (g.UiState.Display.Smooth) {
      BuildTriangleStrips();
      Ui().RedrawView();
    }
  }
  Ui().StatusReady();
}

void Change2DResolution(QWidget* parent) {
  TChangeAngleBox box(Resolution2DSetup(), parent);
  if (ExecDialog(box) != QDialog::Accepted) return;
  g.Settings.Setting2D_Resolution = box.Value();
  if (g.Scene.Data2DLoaded && g.Scene.Drawing2D) {
    Ui().StatusBusy();
    Ui().StatusBarText("ReCalculate Splines");
    g.Scene.Drawing2D->EvaluateSplines2D(g.Settings.Setting2D_Resolution);
    Ui().StatusBarText("");
    Ui().StatusReady();
  }
}

}  // namespace vx

#include "app/dialogs/change_tolerance_box.h"

#include "app/dialog_rules.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace vx {

namespace {

QString Text(const std::string& s) {
  QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

constexpr char kNotANumber[] = "Please enter a numeric Value!";

void RunTolerance(const char* setting, const char* caption, const char* explanation, float& value,
                  QWidget* parent) {
  TChangeToleranceBox box(setting, caption, explanation, value, parent);
  if (ExecDialog(box) == QDialog::Accepted) value = box.Value();
}

}  // namespace

TChangeToleranceBox::TChangeToleranceBox(const std::string& setting_name,
                                         const std::string& caption, const std::string& explanation,
                                         float value, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("ChangeToleranceBox"), Text(caption)),
      setting_name_(setting_name),
      value_(value) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, Text(caption));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Tolerance Angle:"), this);
  label->setObjectName(QStringLiteral("CT_La3"));
  row->addWidget(label);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("CT_Edit"));
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  edit_->setText(QString::fromLatin1(text));
  row->addWidget(edit_);
  auto* range = new QLabel(QStringLiteral("Range: 0\u00B0 ... 360\u00B0"), this);
  range->setObjectName(QStringLiteral("CT_La2"));
  row->addWidget(range);
  layout->addLayout(row);
  auto* explain = new QLabel(Text(explanation), this);
  explain->setObjectName(QStringLiteral("CT_La1"));
  explain->setTextFormat(Qt::PlainText);
  layout->addWidget(explain);
  auto* buttons = new QHBoxLayout;
  auto* set_default = AddButton(this, buttons, "CT_ButtonSetDefault",
                                QStringLiteral("Set as Default"), [this] { SetAsDefault(); });
  set_default->setToolTip(QStringLiteral("Set the current Angle as default Angle"));
  set_default->setVisible(!(g.Startup.ViewerMode && g.Startup.ExeCarriesData));
  buttons->addStretch(1);
  AddButton(this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { OkClicked(); });
  AddButton(this, buttons, "ButtonAbort", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  // Enter in the edit runs the Ok check.
  connect(edit_, &QLineEdit::returnPressed, this, [this] { OkClicked(); });
  FixClientSize(233, 182);
}

void TChangeToleranceBox::OkClicked() {
  float v = 0;
  switch (CheckToleranceText(edit_->text().toStdString(), v)) {
    case TEntryCheck::NotANumber:
      CenteredMessageDlg(kNotANumber, TMsgDlgType::Error, mbOK);
      edit_->setFocus();
      return;
    case TEntryCheck::OutOfRange:
      CenteredMessageDlg("Please enter a Value between 0 and 360 degrees", TMsgDlgType::Error,
                         mbYes);
      edit_->setFocus();
      return;
    case TEntryCheck::Ok:
      value_ = v;
      accept();
      return;
  }
}

void TChangeToleranceBox::SetAsDefault() {
  float v = 0;
  switch (CheckToleranceText(edit_->text().toStdString(), v)) {
    case TEntryCheck::NotANumber:
      CenteredMessageDlg(kNotANumber, TMsgDlgType::Error, mbOK);
      return;
    case TEntryCheck::OutOfRange:
      CenteredMessageDlg("The Tolerance must be between 0 and 360 degrees.", TMsgDlgType::Error,
                         mbOK);
      return;
    case TEntryCheck::Ok:
      if (CenteredMessageDlg("Do you really want to set this Tolerance as default?",
                             TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
        SaveSettingFloat(setting_name_, v);
      return;
  }
}

void ChangePlaneTolerance(QWidget* parent) {
  RunTolerance("PlaneTolerance", "Change Plane Tolerance",
               "Selection of planar areas is limited to those\r\nTriangles that are approximately "
               "co-planer\r\nwithin the Tolerance Angle, as measured\r\nfrom the selected "
               "reference Triangle.",
               g.Settings.PlaneTolerance, parent);
}

void ChangeSurfaceTolerance(QWidget* parent) {
  RunTolerance("SurfaceTolerance", "Change Surface Tolerance",
               "When a Surface Triangle is selected,\r\nneighboring Triangles are gathered "
               "until\r\ntheir neighboring Triangles Angle is greater\r\nthan the Tolerance Angle.",
               g.Settings.SurfaceTolerance, parent);
}

}  // namespace vx

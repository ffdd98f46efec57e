#include "app/dialogs/rp_system_box.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/text_utils.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vx {

namespace {

// Enter in the fields of a new platform does nothing (it neither creates nor closes).
class TSwallowEnter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QObject::eventFilter(watched, e);
  }
};

QLabel* Named(QLabel* l, const char* name) {
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

std::vector<TRPPlatform>& Edit() { return g.Store.PlatformListEdit; }

}  // namespace

TRPSystemBox::TRPSystemBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("RPSystemBox"), QStringLiteral("Setup RP System")) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Setup RP System"));

  auto* system = new QGroupBox(QStringLiteral("RP System"), this);
  system->setObjectName(QStringLiteral("RP_SystemGroup"));
  auto* grid = new QGridLayout(system);
  grid->setVerticalSpacing(2);
  systems_ = new QComboBox(system);
  systems_->setObjectName(QStringLiteral("RP_System"));
  connect(systems_, &QComboBox::currentIndexChanged, this, [this] { SystemChanged(); });
  grid->addWidget(systems_, 0, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  AddButton(system, buttons, "Button_Delete", QStringLiteral("Delete"),
            [this] { DeleteClicked(); });
  AddButton(system, buttons, "Button_New", QStringLiteral("New"), [this] { NewClicked(); });
  grid->addLayout(buttons, 0, 2, 1, 2);
  const char* const captions[6] = {"Size x, y, z:",   "Part Z0 (Z min)", "Space betw. parts",
                                   "Space to Border", "Fields x:",       "Fields y:"};
  const char* const names[6] = {"RP_Label1", "RP_Label2", "RP_Label3",
                                "RP_Label4", "RP_Label5", "RP_Label6"};
  for (int i = 0; i < 6; ++i) {
    const int row = 1 + (i < 4 ? i : 4), col = i < 4 ? 0 : (i - 4) * 2;
    auto* caption = new QLabel(QString::fromLatin1(captions[i]), system);
    values_[static_cast<size_t>(i)] = Named(new QLabel(system), names[i]);
    if (i < 4) {
      grid->addWidget(caption, row, 0);
      grid->addWidget(values_[static_cast<size_t>(i)], row, 1, 1, 3);
    } else {
      grid->addWidget(caption, row, col);
      grid->addWidget(values_[static_cast<size_t>(i)], row, col + 1);
    }
  }
  layout->addWidget(system);

  auto* create = new QGroupBox(QStringLiteral("New RP System"), this);
  create->setObjectName(QStringLiteral("RP_NewGroup"));
  auto* create_layout = new QVBoxLayout(create);
  create_layout->setContentsMargins(4, 4, 4, 4);
  new_panel_ = new QWidget(create);
  new_panel_->setObjectName(QStringLiteral("Panel_newSystem"));
  // The dialog keeps the room of the new platform's fields while they are hidden.
  QSizePolicy keep = new_panel_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  new_panel_->setSizePolicy(keep);
  create_layout->addWidget(new_panel_);
  auto* fields = new QGridLayout(new_panel_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setVerticalSpacing(2);
  auto* swallow = new TSwallowEnter(this);
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(new_panel_);
    e->setObjectName(QString::fromLatin1(name));
    e->installEventFilter(swallow);
    return e;
  };
  name_ = edit("name_Edit");
  name_->setMaxLength(static_cast<int>(kRPPlatformNameMax));
  fields->addWidget(new QLabel(QStringLiteral("Name:"), new_panel_), 0, 0);
  fields->addWidget(name_, 0, 1, 1, 5);
  const char* const field_captions[kRPFieldCount] = {
      "x:", "y:", "z:", "Z0:", "Space:", "Border:", "Fields x:", "Fields y:"};
  for (int i = 0; i < kRPFieldCount; ++i) {
    const int row = 1 + i / 3, col = (i % 3) * 2;
    fields_[static_cast<size_t>(i)] = edit(RPFieldEditName(i));
    fields->addWidget(new QLabel(QString::fromLatin1(field_captions[i]), new_panel_), row, col);
    fields->addWidget(fields_[static_cast<size_t>(i)], row, col + 1);
  }
  auto* create_buttons = new QHBoxLayout;
  create_buttons->addStretch(1);
  AddButton(new_panel_, create_buttons, "Button_Create", QStringLiteral("Create RP System"),
            [this] { CreateClicked(); });
  AddButton(new_panel_, create_buttons, "Button_CancelCreate", QStringLiteral("Cancel"),
            [this] { CancelCreateClicked(); });
  fields->addLayout(create_buttons, 4, 0, 1, 6);
  layout->addWidget(create);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  AddButton(
      this, row, "ButtonOk", QStringLiteral("Ok"), [this] { OkClicked(); }, true);
  AddButton(this, row, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(row);

  // The working copy and the current platform chosen.
  Edit() = g.Store.PlatformList;
  {
    const QSignalBlocker quiet(systems_);
    for (size_t i = 1; i < Edit().size(); ++i)
      systems_->addItem(QString::fromStdString(Edit()[i].Name));
    systems_->setCurrentIndex(std::max(0, g.Settings.CurrentPlatform - 1));
  }
  SystemChanged();
  new_panel_->hide();
  FixClientSize(360, 300);
}

void TRPSystemBox::SystemChanged() {
  const int i = systems_->currentIndex() + 1;
  if (i < 1 || i >= static_cast<int>(Edit().size())) return;
  const TRPPlatform& p = Edit()[static_cast<size_t>(i)];
  g.Settings.CurrentPlatform = i;
  values_[0]->setText(QString::fromStdString(RPSizeText(p)));
  values_[1]->setText(QString::fromStdString(RPValueText(p.PartZ0)));
  values_[2]->setText(QString::fromStdString(RPValueText(p.SpaceBetweenParts)));
  values_[3]->setText(QString::fromStdString(RPValueText(p.SpaceToBorder)));
  values_[4]->setText(QString::number(p.FieldsX));
  values_[5]->setText(QString::number(p.FieldsY));
}

void TRPSystemBox::DeleteClicked() {
  if (Edit().size() < 3) {
    CenteredMessageDlg("You cannot delete all Platforms!", TMsgDlgType::Error, mbOK);
    return;
  }
  const int item = systems_->currentIndex();
  if (item < 0 || item + 1 >= static_cast<int>(Edit().size())) return;
  const std::string question =
      "Are you sure you want to delete: " + Edit()[static_cast<size_t>(item + 1)].Name + " ?";
  if (CenteredMessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes) return;
  Edit().erase(Edit().begin() + item + 1);
  {
    const QSignalBlocker quiet(systems_);
    systems_->removeItem(item);
    systems_->setCurrentIndex(std::min(item, systems_->count() - 1));
  }
  SystemChanged();
}

void TRPSystemBox::NewClicked() {
  name_->setText(QStringLiteral("RP_system"));
  const char* const values[kRPFieldCount] = {"350", "350", "350", "10.5", "5", "5", "10", "10"};
  for (int i = 0; i < kRPFieldCount; ++i)
    fields_[static_cast<size_t>(i)]->setText(QString::fromLatin1(values[i]));
  new_panel_->show();
}

void TRPSystemBox::CancelCreateClicked() { new_panel_->hide(); }

bool TRPSystemBox::CreateClicked() {
  TRPNewFields typed;
  typed.Name = name_->text().toStdString();
  for (int i = 0; i < kRPFieldCount; ++i)
    typed.Values[static_cast<size_t>(i)] = fields_[static_cast<size_t>(i)]->text().toStdString();
  TRPPlatform p;
  const int bad = ReadRPNewFields(typed, p);
  if (bad < kRPFieldCount) {
    CenteredMessageDlg(RPFieldMessage(bad), TMsgDlgType::Error, mbOK);
    fields_[static_cast<size_t>(bad)]->setFocus(Qt::OtherFocusReason);
    return false;
  }
  Edit().push_back(p);
  new_panel_->hide();
  {
    const QSignalBlocker quiet(systems_);
    systems_->addItem(QString::fromStdString(p.Name));
    systems_->setCurrentIndex(systems_->count() - 1);
  }
  SystemChanged();
  return true;
}

void TRPSystemBox::OkClicked() {
  while (!new_panel_->isHidden()) {
    if (CenteredMessageDlg("The new Platform was not created. Do you which to create it now?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      break;
    if (!CreateClicked()) return;  // the bad field keeps the focus, the dialog stays
  }
  g.Store.PlatformList = Edit();
  if (!g.Store.PlatformList.empty() && g.Settings.CurrentPlatform >= 1 &&
      g.Settings.CurrentPlatform < static_cast<int>(g.Store.PlatformList.size()))
    g.Store.PlatformList[0] = g.Store.PlatformList[static_cast<size_t>(g.Settings.CurrentPlatform)];
  if (!g.Startup.ViewerMode) SavePlatforms();
  accept();
}

}  // namespace vx

#include "app/dialogs/element_dialogs.h"

#include "app/caption_panel.h"
#include "app/help_file.h"
#include "app/resource_images.h"
#include "elements/custom_views.h"
#include "elements/move_destination.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- Destination dialog -------------------------------------------------------------------------

TMoveShellsBox::TMoveShellsBox(QWidget* parent, TDestinationDialog& dialog)
    : QDialog(parent), d_(dialog) {
  setObjectName(QStringLiteral("MoveShellsBox"));
  setWindowTitle(QString::fromStdString(d_.Caption));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QLabel(QString::fromStdString(d_.Caption), this);
  top->setWordWrap(true);
  layout->addWidget(top);
  if (d_.Mode == TDestinationDialog::GroupMode) {
    name_ = new QLineEdit(QString::fromStdString(d_.NameText), this);
    name_->setObjectName(QStringLiteral("MoveShells_Name"));
    layout->addWidget(name_);
  }
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("MoveShells_Tree"));
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(300, 260);
  layout->addWidget(tree_, 1);
  auto* buttons = new QHBoxLayout();
  auto* new_file = new QPushButton(QStringLiteral("New File"), this);
  new_file->setObjectName(QStringLiteral("MoveShells_NewFile"));
  auto* new_assembly = new QPushButton(QStringLiteral("New Assembly"), this);
  new_assembly->setObjectName(QStringLiteral("MoveShells_NewAssembly"));
  buttons->addWidget(new_file);
  buttons->addWidget(new_assembly);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  ok_ = OkCancel(this);
  layout->addWidget(ok_);
  connect(new_file, &QPushButton::clicked, this, [this] {
    const int node = AddDestinationFile(d_);
    Fill();
    Select(node);
  });
  connect(new_assembly, &QPushButton::clicked, this, [this] {
    const int node = AddDestinationAssembly(d_, Current());
    Fill();
    if (node >= 0) Select(node);
  });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (filling_) return;
    const int node = item->data(0, Qt::UserRole).toInt();
    const std::string text = RenameDestinationNode(d_, node, item->text(0).toStdString());
    d_.Nodes[static_cast<size_t>(node)].Text = text;
    filling_ = true;
    item->setText(0, QString::fromStdString(text));
    filling_ = false;
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    if (filling_) return;
    const int node = Current();
    if (node >= 0 && d_.Nodes[static_cast<size_t>(node)].Image != 0) {
      ChooseDestinationNode(d_, node);
      if (d_.Mode == TDestinationDialog::GroupMode) {
        Fill();
        Select(d_.Group);
      }
    }
    Enable();
  });
  Fill();
  Select(d_.Mode == TDestinationDialog::GroupMode ? d_.Group : d_.Chosen);
}

void TMoveShellsBox::accept() {
  if (name_) d_.NameText = name_->text().toStdString();
  QDialog::accept();
}

int TMoveShellsBox::Current() const {
  QTreeWidgetItem* item = tree_->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}
void TMoveShellsBox::Select(int node) {
  if (node < 0 || node >= static_cast<int>(items_.size())) return;
  filling_ = true;
  tree_->setCurrentItem(items_[static_cast<size_t>(node)]);
  filling_ = false;
  Enable();
}
void TMoveShellsBox::Enable() { ok_->button(QDialogButtonBox::Ok)->setEnabled(d_.Chosen >= 0); }
void TMoveShellsBox::Fill() {
  filling_ = true;
  tree_->clear();
  items_.assign(d_.Nodes.size(), nullptr);
  // Parents come before their children in the node list.
  for (size_t i = 0; i < d_.Nodes.size(); ++i) {
    const TDestinationNode& n = d_.Nodes[i];
    QTreeWidgetItem* item = n.Parent >= 0 && items_[static_cast<size_t>(n.Parent)]
                                ? new QTreeWidgetItem(items_[static_cast<size_t>(n.Parent)])
                                : new QTreeWidgetItem(tree_);
    item->setText(0, QString::fromStdString(n.Text));
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    if (n.State == 1) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (n.Image == 2) {
      QFont f = item->font(0);
      f.setBold(true);
      item->setFont(0, f);
    }
    items_[i] = item;
  }
  for (size_t i = 0; i < d_.Nodes.size(); ++i)
    if (d_.Nodes[i].Expanded || static_cast<int>(i) == d_.Initial) items_[i]->setExpanded(true);
  if (d_.Initial >= 0 && d_.Initial < static_cast<int>(items_.size()))
    for (QTreeWidgetItem* it = items_[static_cast<size_t>(d_.Initial)]; it; it = it->parent())
      it->setExpanded(true);
  tree_->expandAll();
  filling_ = false;
}

bool RunMoveShellsBox(QWidget* parent, TDestinationDialog& dialog) {
  TMoveShellsBox box(parent, dialog);
  return box.exec() == QDialog::Accepted && dialog.Chosen >= 0;
}

// ---- Custom view name dialog --------------------------------------------------------------------

namespace {

// "Or replace View:": "..." and, filled when it drops down, the views of the current mode (each
// item's data the view's index), drawn with the icon of its kind.
class TCViewsNameCombo : public QComboBox {
 public:
  explicit TCViewsNameCombo(QWidget* parent) : QComboBox(parent) { Reset(); }
  void Reset() {
    const QSignalBlocker block(this);
    clear();
    addItem(QStringLiteral("..."), -1);
    setCurrentIndex(0);
  }
  void showPopup() override {
    {
      const QSignalBlocker block(this);
      Reset();
      const TResourceImages& images = ResourceImages();
      for (int i : ViewsOfCurrentMode()) {
        const TcView& v = g.Scene.CustomViews[static_cast<size_t>(i)];
        const QImage& kind = v.Kind == kViewKind2D ? images.Bitmap2D : images.Bitmap3D;
        addItem(kind.isNull() ? QIcon() : QIcon(QPixmap::fromImage(kind)),
                QString::fromStdString(v.Name), i);
      }
      setCurrentIndex(0);
    }
    QComboBox::showPopup();
  }
};

}  // namespace

TEnterCViewNameBox::TEnterCViewNameBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("EnterCViewNameBox"), QStringLiteral("Enter Name")) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Save Custom View as:"), 146)
      ->setObjectName(QStringLiteral("EN_CPTop"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("EN_Edit1"));
  edit_->setMaxLength(static_cast<int>(kViewNameMax));
  layout->addWidget(edit_);
  auto* label = new QLabel(QStringLiteral("Or replace View:"), this);
  label->setObjectName(QStringLiteral("EN_Label1"));
  layout->addWidget(label);
  views_ = new TCViewsNameCombo(this);
  views_->setObjectName(QStringLiteral("EN_cViewsCB"));
  views_->setIconSize(QSize(16, 16));
  label->setBuddy(views_);
  layout->addWidget(views_);
  // Choosing a view only copies its name; Ok decides whether it is replaced.
  connect(views_, QOverload<int>::of(&QComboBox::activated), this, [this](int item) {
    const int index = views_->itemData(item).toInt();
    if (item > 0 && index >= 0 && index < static_cast<int>(g.Scene.CustomViews.size()))
      edit_->setText(QString::fromStdString(g.Scene.CustomViews[static_cast<size_t>(index)].Name));
    static_cast<TCViewsNameCombo*>(views_)->Reset();
  });
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButton(
      this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { ButtonOkClick(); }, true);
  AddButton(this, buttons, "ButtonAbort", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  FixClientSize(240, 141);
}

std::string TEnterCViewNameBox::Name() const { return edit_->text().toStdString(); }

void TEnterCViewNameBox::ButtonOkClick() {
  int existing = -1;
  switch (CheckViewName(Name(), existing)) {
    case TViewNameCheck::Blank:
      CenteredMessageDlg("Please enter a Name!", TMsgDlgType::Confirmation, mbOK);
      edit_->clear();
      edit_->setFocus();
      return;
    case TViewNameCheck::New:
      accept();
      return;
    case TViewNameCheck::Exists:
      switch (CenteredMessageDlg(OverwriteViewQuestion(Name()), TMsgDlgType::Confirmation,
                                 mbYes | mbNo | mbAbort)) {
        case mrYes:
          overwrite_ = existing;
          accept();
          return;
        case mrNo:
          accept();
          return;
        default:  // Abort: back to the name
          edit_->setFocus();
          return;
      }
  }
}

void TEnterCViewNameBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

void TEnterCViewNameBox::showEvent(QShowEvent* e) {
  TVxDialog::showEvent(e);
  edit_->setFocus();
}

bool RunEnterCViewNameBox(QWidget* parent, std::string& name, int& overwrite) {
  TEnterCViewNameBox box(parent);
  if (ExecDialog(box) != QDialog::Accepted) return false;
  name = box.Name();
  overwrite = box.Overwrite();
  return true;
}

// ---- Find ---------------------------------------------------------------------------------------

TFindElementBox::TFindElementBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FindElementBox"));
  setWindowTitle(QStringLiteral("Find in Element List"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Find:"), this), 0, 0);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Find_Edit"));
  edit_->setMinimumWidth(220);
  layout->addWidget(edit_, 0, 1);
  match_case_ = new QCheckBox(QStringLiteral("Match case"), this);
  match_case_->setObjectName(QStringLiteral("Find_MatchCase"));
  layout->addWidget(match_case_, 1, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* find = buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::AcceptRole);
  find->setObjectName(QStringLiteral("Find_Button"));
  find->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons, 2, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Text = edit_->text().toStdString();
    MatchCase = match_case_->isChecked();
    if (OnFind) OnFind();
  });
}

void TFindElementBox::Load() {
  edit_->setText(QString::fromStdString(Text));
  match_case_->setChecked(MatchCase);
}

}  // namespace vx

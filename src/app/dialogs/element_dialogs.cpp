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
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

// ---- Destination dialog -------------------------------------------------------------------------

namespace {

// Draws no selection: the dialog marks its one node by the item's yellow background instead.
class TDestinationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    o.palette.setColor(QPalette::Text, Qt::black);
    QStyledItemDelegate::paint(painter, o, index);
  }
};

// The element list's glyph of a node's image: the group (a new element), the active or the
// group's file, another file, an assembly.
QIcon DestinationIcon(int image) {
  static const QImage own = LoadResourceImage(QStringLiteral("Toolbar_256"));
  const QImage& loaded = ResourceImages().ImageListToolBar;
  const QImage& strip = loaded.isNull() ? own : loaded;
  const int glyph = image == 0 ? 83 : image == 2 ? 85 : image == 3 ? 86 : 87;
  return strip.isNull() ? QIcon() : GlyphIcon(strip, nullptr, glyph);
}

}  // namespace

TMoveShellsBox::TMoveShellsBox(QWidget* parent, TDestinationDialog& dialog)
    : TVxDialog(parent, QStringLiteral("MoveShellsBox"), QString::fromStdString(dialog.Caption)),
      d_(dialog) {
  const bool group = d_.Mode == TDestinationDialog::GroupMode;
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QString::fromStdString(d_.Caption), 108)
      ->setObjectName(QStringLiteral("MS_CPTop"));
  if (!group) {
    auto* note = new QLabel(
        QStringLiteral("Empty Files or Assemblies will not be created - only the used one"), this);
    note->setObjectName(QStringLiteral("MS_La1"));
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("MS_AssemblyTreeView"));
  tree_->setHeaderHidden(true);
  tree_->setIndentation(19);
  tree_->setRootIsDecorated(!group);
  tree_->setIconSize(QSize(16, 16));
  tree_->setItemDelegate(new TDestinationDelegate(tree_));
  tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  tree_->setMinimumSize(300, 260);
  // The selection shows only where the marked node is the chosen one (re-arrange mode).
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Highlight, group ? palette.color(QPalette::Base) : QColor(Qt::yellow));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  tree_->setPalette(palette);
  layout->addWidget(tree_, 1);
  if (group) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Name:"), this);
    label->setObjectName(QStringLiteral("MS_La2"));
    name_ = new QLineEdit(QString::fromStdString(d_.NameText), this);
    name_->setObjectName(QStringLiteral("MS_Edit"));
    label->setBuddy(name_);
    row->addWidget(label);
    row->addWidget(name_, 1);
    layout->addLayout(row);
    // The group's node carries the name as it is typed.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
      d_.NameText = text.toStdString();
      if (d_.Group < 0 || d_.Group >= static_cast<int>(items_.size())) return;
      d_.Nodes[static_cast<size_t>(d_.Group)].Text = d_.NameText;
      filling_ = true;
      items_[static_cast<size_t>(d_.Group)]->setText(0, text);
      filling_ = false;
    });
  } else {
    auto* row = new QHBoxLayout;
    AddButton(this, row, "MS_ButtonNewFile", QStringLiteral("New File"), [this] {
      const int node = AddDestinationFile(d_);
      AddItem(node);
      Select(node);
    });
    AddButton(this, row, "MS_ButtonNewAssembly", QStringLiteral("New Assembly"), [this] {
      const int node = AddDestinationAssembly(d_, Current());
      if (node < 0) return;
      AddItem(node);
      Select(node);
      tree_->scrollToItem(items_[static_cast<size_t>(node)]);
    });
    rename_ = AddButton(this, row, "MS_ButtonRename", QStringLiteral("Rename"), [this] {
      const int node = Current();
      if (node >= 0 && d_.Nodes[static_cast<size_t>(node)].State >= 1)
        tree_->editItem(items_[static_cast<size_t>(node)], 0);
    });
    row->addStretch(1);
    layout->addLayout(row);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = AddButton(
      this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); }, true);
  AddButton(this, buttons, "ButtonAbort", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);
  ok_->setEnabled(false);
  if (rename_) rename_->setEnabled(false);

  // The end of an in-place rename: the text the rules accept.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (filling_) return;
    const int node = item->data(0, Qt::UserRole).toInt();
    const std::string text = RenameDestinationNode(d_, node, item->text(0).toStdString());
    filling_ = true;
    item->setText(0, QString::fromStdString(text));
    filling_ = false;
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    if (!filling_) Choose();
  });

  filling_ = true;
  items_.assign(d_.Nodes.size(), nullptr);
  for (size_t i = 0; i < d_.Nodes.size(); ++i) AddItem(static_cast<int>(i));
  // The active file (or the group's file) opens with everything below it.
  if (d_.Initial >= 0 && d_.Initial < static_cast<int>(items_.size())) {
    std::vector<QTreeWidgetItem*> open{items_[static_cast<size_t>(d_.Initial)]};
    while (!open.empty()) {
      QTreeWidgetItem* it = open.back();
      open.pop_back();
      it->setExpanded(true);
      for (int c = 0; c < it->childCount(); ++c) open.push_back(it->child(c));
    }
  }
  filling_ = false;
  // The topmost node is chosen (in group mode the group's node goes under it).
  if (!items_.empty()) Select(group && d_.Chosen >= 0 ? d_.Chosen : 0);
  Mark();
  FixClientSize(320, 380);
}

QTreeWidgetItem* TMoveShellsBox::AddItem(int node) {
  const TDestinationNode& n = d_.Nodes[static_cast<size_t>(node)];
  if (items_.size() < d_.Nodes.size()) items_.resize(d_.Nodes.size(), nullptr);
  // Parents come before their children in the node list.
  QTreeWidgetItem* parent = n.Parent >= 0 ? items_[static_cast<size_t>(n.Parent)] : nullptr;
  const bool was_filling = filling_;
  filling_ = true;
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  item->setText(0, QString::fromStdString(n.Text));
  item->setIcon(0, DestinationIcon(n.Image));
  item->setData(0, Qt::UserRole, node);
  if (n.State >= 1) item->setFlags(item->flags() | Qt::ItemIsEditable);
  items_[static_cast<size_t>(node)] = item;
  filling_ = was_filling;
  return item;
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
  if (tree_->currentItem() == items_[static_cast<size_t>(node)]) {
    Choose();
  } else {
    tree_->setCurrentItem(items_[static_cast<size_t>(node)]);
  }
}

void TMoveShellsBox::Choose() {
  const int node = Current();
  if (node < 0) return;
  ok_->setEnabled(true);
  if (node != d_.Group) {
    const int group_parent = d_.Group >= 0 ? d_.Nodes[static_cast<size_t>(d_.Group)].Parent : -1;
    ChooseDestinationNode(d_, node);
    if (d_.Mode == TDestinationDialog::GroupMode && d_.Group >= 0) {
      // The group's node follows the choice of its parent.
      filling_ = true;
      QTreeWidgetItem* group = items_.size() > static_cast<size_t>(d_.Group)
                                   ? items_[static_cast<size_t>(d_.Group)]
                                   : nullptr;
      if (group && group_parent != node) {
        if (QTreeWidgetItem* old = group->parent()) old->removeChild(group);
        items_[static_cast<size_t>(node)]->addChild(group);
      } else if (!group) {
        AddItem(d_.Group);
      }
      items_[static_cast<size_t>(d_.Group)]->setText(0, QString::fromStdString(d_.NameText));
      filling_ = false;
    }
    if (rename_) rename_->setEnabled(d_.Nodes[static_cast<size_t>(node)].State > 0);
    items_[static_cast<size_t>(node)]->setExpanded(true);
  }
  Mark();
}

void TMoveShellsBox::Mark() {
  const int marked = d_.Mode == TDestinationDialog::GroupMode ? d_.Group : Current();
  const bool was_filling = filling_;
  filling_ = true;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i])
      items_[i]->setBackground(0, static_cast<int>(i) == marked ? QBrush(Qt::yellow) : QBrush());
  filling_ = was_filling;
}

bool RunMoveShellsBox(QWidget* parent, TDestinationDialog& dialog) {
  TMoveShellsBox box(parent, dialog);
  return ExecDialog(box) == QDialog::Accepted && dialog.Chosen >= 0;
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

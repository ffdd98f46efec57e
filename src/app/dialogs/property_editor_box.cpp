#include "app/dialogs/property_editor_box.h"

#include "app/caption_panel.h"
#include "app/commands/command_context.h"
#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/options_box.h"
#include "app/panels/element_list_view.h"
#include "app/resource_images.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"
#include "publish/safe_file.h"
#include "tools/tool_pages.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kRowHeight = 20;
constexpr int kIndent = 16;
constexpr int kHighlightMs = 600000;  // ten minutes: the highlight lasts while the row is chosen
constexpr uint32_t kGrey = 0x808080;
// Larger files are refused rather than read into memory.
constexpr qint64 kMaxPropertyFileSize = 64 << 20;

// Images of the tool-bar strip.
constexpr int kImageLoad = 1, kImageSave = 2, kImageCopy = 79, kImageFile = 85, kImageAssembly = 87,
              kImageTransparent = 100, kImageOpaque = 101;

QColor ColourOfValue(uint32_t v) { return QColor(v & 255, (v >> 8) & 255, (v >> 16) & 255); }

QPixmap StripPixmap(int index) {
  const QImage& strip = ResourceImages().ImageListToolBar;
  if (strip.isNull()) return QPixmap();
  return QPixmap::fromImage(StripCell(strip, index));
}

// A button with its caption (may be empty), hint and the glyph of the tool-bar strip; a button
// without caption shows ">" while the strip is not loaded.
template <class TButton>
TButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                    int glyph) {
  auto* b = new TButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromLatin1(caption));
  b->setToolTip(QString::fromLatin1(hint));
  const QImage& strip = ResourceImages().ImageListToolBar;
  if (!strip.isNull()) {
    b->setIcon(GlyphIcon(strip, nullptr, glyph));
  } else if (b->text().isEmpty()) {
    b->setText(QStringLiteral(">"));
  }
  return b;
}

bool IsLastChild(const TVTNode* n) {
  return n->Parent && !n->Parent->Children.empty() && n->Parent->Children.back() == n;
}

const std::vector<TFileFilter> kPropertyFilters = {{"Property Files", "*.pf"},
                                                   {"All Files", "*.*"}};

}  // namespace

// ---- Model --------------------------------------------------------------------------------------

int TPropertyGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TPropertyGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant TPropertyGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return QVariant();
  const TPropertyRow& row = rows_[static_cast<size_t>(index.row())];
  if (role == Qt::ToolTipRole) {
    // The full text of a name cell; the other columns have no hint.
    if (index.column() == 0) return QString::fromStdString(row.Original);
    if (index.column() == 1) return QString::fromStdString(row.NewName);
    return QString();
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  switch (index.column()) {
    case 0:
      return QString::fromStdString(row.Original);
    case 1:
      return QString::fromStdString(row.NewName);
    case 2:
      return QString::fromStdString(row.Colour);
    default:
      return QString(QChar::fromLatin1(row.Marker)) + QChar::fromLatin1(row.Transparency);
  }
}

Qt::ItemFlags TPropertyGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only new names are typed, and never on a file row.
  if (index.column() == 1 && !rows_[static_cast<size_t>(index.row())].IsFile())
    f |= Qt::ItemIsEditable;
  return f;
}

bool TPropertyGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  std::string& name = rows_[static_cast<size_t>(index.row())].NewName;
  const std::string text = value.toString().toStdString();
  if (text == name) return false;
  name = text;
  emit dataChanged(index, index);
  if (OnEdited) OnEdited();
  return true;
}

void TPropertyGridModel::Refresh() {
  if (rows_.empty()) return;
  emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 3));
}

// ---- Grid ---------------------------------------------------------------------------------------

TPropertyGrid::TPropertyGrid(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("StringGrid1"));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);  // the delegate draws the lines
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setWordWrap(false);
}

bool TPropertyGrid::InSwatch(const QRect& cell, const QPoint& p) {
  const int x = p.x() - cell.left(), y = p.y() - cell.top();
  return x > 10 && x < 26 && y > 2 && y < 18;
}

void TPropertyGrid::mousePressEvent(QMouseEvent* e) {
  QTableView::mousePressEvent(e);
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  const QModelIndex index = indexAt(p);
  if (!index.isValid() || !InSwatch(visualRect(index), p)) return;
  if (index.column() == 2 && OnSwatchClick) OnSwatchClick(index.row(), p);
  if (index.column() == 3 && OnTransparencyClick) OnTransparencyClick(index.row());
}

// ---- Delegate -----------------------------------------------------------------------------------

void TPropertyGridDelegate::PaintTree(QPainter* p, const QRect& r, const TPropertyRow& row) const {
  const TVTNode* n = row.Node;
  if (!n || n->Level < 2) return;  // a file row: no lines
  // x of the vertical stroke that serves the children of a node of level `level`.
  auto stroke_x = [&r](int level) { return r.left() + kIndent * (level - 1) + 10; };
  const int mid = r.top() + r.height() / 2;
  const int bottom = r.bottom() + 1;
  // Rows are of even height, so the dots of one stroke line up from row to row.
  p->setPen(QColor(kGrey));
  const int own = stroke_x(n->Level - 1);
  DottedLine(p, own, r.top(), own, IsLastChild(n) ? mid : bottom, 0);
  DottedLine(p, own, mid, own + 8, mid, 0);
  for (const TVTNode* a = n->Parent; a && a->Level >= 2; a = a->Parent) {
    if (IsLastChild(a)) continue;
    const int x = stroke_x(a->Level - 1);
    DottedLine(p, x, r.top(), x, bottom, 0);
  }
}

void TPropertyGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  if (index.row() >= static_cast<int>(rows_.size())) return;
  const TPropertyRow& row = rows_[static_cast<size_t>(index.row())];
  const QRect r = option.rect;
  const QPalette& pal = option.palette;
  const int column = index.column();
  const bool file_row = row.IsFile();
  p->save();
  QColor background = pal.color(QPalette::Base);
  QColor text = pal.color(QPalette::Text);
  if (column == 0 && file_row) {
    background = QColor(kGrey);
    text = Qt::red;
  }
  // The chosen row's names on yellow, except on the very first row.
  const QModelIndex current = grid_->currentIndex();
  if (column <= 1 && current.isValid() && current.row() == index.row() && index.row() > 0)
    background = Qt::yellow;
  p->fillRect(r, background);
  p->setPen(QColor(0xC0, 0xC0, 0xC0));
  p->drawLine(r.right(), r.top(), r.right(), r.bottom());  // the vertical grid line
  if (column >= 1) {
    p->setPen(QColor(kGrey));
    p->drawLine(r.left(), r.top(), r.right(), r.top());
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }
  const QFontMetrics fm(option.font);
  p->setFont(option.font);
  if (column == 0) {
    PaintTree(p, r, row);
    const int level = row.Node ? row.Node->Level : 1;
    int x = r.left() + kIndent * (level - 1);
    if (IsShellNode(row.Node)) {
      x += 22 - kIndent;
    } else {
      const QPixmap image = StripPixmap(file_row ? kImageFile : kImageAssembly);
      if (!image.isNull()) p->drawPixmap(x + 2, r.top() + (r.height() - 16) / 2, image);
      x += 22;
    }
    p->setPen(text);
    const QRect t(x, r.top(), std::max(0, r.right() - x - 2), r.height());
    p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(QString::fromStdString(row.Original), Qt::ElideRight, t.width()));
  } else if (column == 1) {
    p->setPen(text);
    const QRect t(r.left() + 4, r.top(), std::max(0, r.width() - 6), r.height());
    p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(QString::fromStdString(row.NewName), Qt::ElideRight, t.width()));
  } else if (column == 2) {
    const QRect swatch(r.left() + 10, r.top() + 2, 16, 16);
    int32_t value = kSeveralColours;
    ReadHexColour(row.Colour, value);
    if (value >= 0) {
      p->fillRect(swatch, ColourOfValue(static_cast<uint32_t>(value)));
    } else {
      // The sign of several colours: fourteen stripes from black towards white.
      for (int i = 0; i < 14; ++i)
        p->fillRect(swatch.left() + 1 + i, swatch.top() + 1, 1, 14,
                    ColourOfValue(static_cast<uint32_t>(i * 0xFFFFFF / 14)));
    }
    p->setPen(Qt::black);
    p->drawRect(swatch.adjusted(0, 0, -1, -1));
  } else if (row.Transparency != '*') {
    const QPixmap image = StripPixmap(row.Transparency == '+' ? kImageTransparent : kImageOpaque);
    if (image.isNull()) {
      p->setPen(text);
      p->drawText(QRect(r.left() + 10, r.top() + 2, 16, 16), Qt::AlignCenter,
                  QString(QChar::fromLatin1(row.Transparency)));
    } else {
      p->drawPixmap(r.left() + 10, r.top() + 2, image);
    }
  }
  p->restore();
}

// ---- Dialog -------------------------------------------------------------------------------------

TPropertyEditor::TPropertyEditor(TPropertyEditorHost host, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("PropertyEditor"), QStringLiteral("Property Editor"), false),
      host_(std::move(host)),
      rows_(BuildPropertyRows()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  caption_ =
      AddCaptionBar(this, layout, QStringLiteral("Change Properties - Name, Color, Transparency"));
  layout->addStretch(1);

  const char* captions[4] = {"Original Name", "New Name", "Color", "Transp."};
  for (int i = 0; i < 4; ++i) {
    labels_[i] = new QLabel(QString::fromLatin1(captions[i]), this);
    labels_[i]->adjustSize();
  }
  grid_ = new TPropertyGrid(this);
  model_ = new TPropertyGridModel(rows_, this);
  grid_->setModel(model_);
  grid_->setItemDelegate(new TPropertyGridDelegate(rows_, grid_));
  notice_ = new QLabel(
      QStringLiteral("Blank Fields will not be translated,  this Names will not be changed."),
      this);
  notice_->setAlignment(Qt::AlignCenter);
  file_label_ = new QLabel(QStringLiteral("Load or Save Property File"), this);
  file_label_->adjustSize();
  load_ = MakeButton<QPushButton>(this, "XPBitBtn_Load", "Load", "Load Property File", kImageLoad);
  save_ = MakeButton<QPushButton>(this, "XPBitBtn_Save", "Save", "Save Property File", kImageSave);
  copy_one_ = MakeButton<QToolButton>(this, "XPBitBtn1", "",
                                      "Copy selected original Name to new Name", kImageCopy);
  copy_all_ = MakeButton<QPushButton>(this, "PE_CopyAllNames", "All",
                                      "Copy all original Names to new Names", kImageCopy);
  highlight_ = new QCheckBox(QStringLiteral("Highlight selected Assemblies/Shells"), this);
  highlight_->setObjectName(QStringLiteral("PE_CBHighlight"));
  highlight_->setChecked(true);
  highlight_->adjustSize();
  apply_ = new QPushButton(QStringLiteral("Apply Changes"), this);
  apply_->setObjectName(QStringLiteral("BT_Assign"));
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setObjectName(QStringLiteral("BT_Cancel"));
  for (QPushButton* b : {load_, save_, copy_all_, apply_, close_}) b->setAutoDefault(false);
  // The colour popup opens with this panel's bottom-left corner at the click.
  invis_panel_ = new QWidget(this);
  invis_panel_->setObjectName(QStringLiteral("InvisPanel"));
  invis_panel_->setGeometry(0, 0, 1, 1);
  invis_panel_->hide();

  model_->OnEdited = [this] { changed_ = true; };
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CellSelected(current.row(), previous.isValid() ? previous.row() : -1);
          });
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Only column 0 holds a node; a double click elsewhere ends the highlight.
    if (index.column() == 0) {
      HighlightNode(rows_[static_cast<size_t>(index.row())].Node);
    } else {
      ClearHighlight();
    }
  });
  grid_->OnSwatchClick = [this](int row, const QPoint& at) { PickColour(row, at); };
  grid_->OnTransparencyClick = [this](int row) {
    changed_ = true;
    ToggleRowTransparency(rows_, row);
    grid_->viewport()->update();
  };
  connect(highlight_, &QCheckBox::toggled, this, [this] { HighlightToggled(); });
  connect(load_, &QPushButton::clicked, this, [this] { Load(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(copy_one_, &QToolButton::clicked, this, [this] { CopyOne(); });
  connect(copy_all_, &QPushButton::clicked, this, [this] { CopyAll(); });
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });

  // Opening: no highlight from before, the grid on the first element below the first file.
  g.Scene.HintShells.clear();
  if (host_.StopHighlight) host_.StopHighlight();
  setMinimumSize(500, 515);
  resize(600, 560);
  if (!rows_.empty()) {
    const QSignalBlocker block(grid_->selectionModel());
    grid_->setCurrentIndex(model_->index(rows_.size() > 1 ? 1 : 0, 1));
  }
  HighlightToggled();
}

int TPropertyEditor::CurrentRow() const {
  const QModelIndex i = grid_->currentIndex();
  return i.isValid() && i.row() < static_cast<int>(rows_.size()) ? i.row() : -1;
}

void TPropertyEditor::showEvent(QShowEvent* e) {
  TVxDialog::showEvent(e);
  LayOut();
  grid_->setFocus();
  Ui().RedrawView();
}

void TPropertyEditor::resizeEvent(QResizeEvent* e) {
  TVxDialog::resizeEvent(e);
  LayOut();
}

void TPropertyEditor::LayOut() {
  const int w = width(), h = height();
  const int top = caption_->height() + 6;
  const int grid_top = top + labels_[0]->height() + 2;
  const int grid_width = w - 25;
  grid_->setGeometry(8, grid_top, grid_width, h - 191);
  const int name_width = (grid_width - 35 - 72) / 2;
  grid_->horizontalHeader()->setDefaultSectionSize((grid_width - 35) / 2);
  grid_->setColumnWidth(0, name_width);
  grid_->setColumnWidth(1, name_width);
  grid_->setColumnWidth(2, 36);
  grid_->setColumnWidth(3, 36);
  const int x0 = grid_->x() + grid_->frameWidth();
  labels_[0]->move(x0 + name_width / 2 - 40, top);
  labels_[1]->move(labels_[0]->x() + name_width, top);
  labels_[2]->move(w - 121, top);
  labels_[3]->move(w - 86, top);

  const int below = grid_->geometry().bottom() + 4;
  notice_->setGeometry((w - 380) / 2, below, 380, notice_->sizeHint().height());
  const int band = notice_->geometry().bottom() + 8;
  file_label_->move(8, band);
  const int buttons = band + file_label_->height() + 2;
  load_->setGeometry(8, buttons, 64, 26);
  save_->setGeometry(76, buttons, 64, 26);
  const int copy_x = x0 + name_width;
  copy_one_->setGeometry(copy_x, buttons, 26, 26);
  copy_all_->setGeometry(copy_x + 30, buttons, 56, 26);
  highlight_->move(std::max(copy_x + 94, w - 17 - highlight_->width()), buttons + 4);
  const int apply_x = (w - 220) / 2;
  apply_->setGeometry(apply_x, h - 65, 100, 25);
  close_->setGeometry(apply_x + 120, h - 65, 100, 25);
}

void TPropertyEditor::HighlightNode(TVTNode* node) {
  g.Scene.HintShells.clear();
  if (node) {
    std::vector<TVTNode*> saved;
    saved.swap(g.Scene.SelectedShells);
    CollectShellNodes(node);
    g.Scene.HintShells.swap(g.Scene.SelectedShells);
    g.Scene.SelectedShells.swap(saved);
  }
  if (host_.StartHighlight) host_.StartHighlight(kHighlightMs);
  Ui().RedrawView();
}

void TPropertyEditor::ClearHighlight() {
  g.Scene.HintShells.clear();
  if (host_.StopHighlight) host_.StopHighlight();
  Ui().RedrawView();
}

void TPropertyEditor::HighlightToggled() {
  const int row = CurrentRow();
  if (highlight_->isChecked() && row >= 0) {
    HighlightNode(rows_[static_cast<size_t>(row)].Node);
  } else if (!highlight_->isChecked()) {
    ClearHighlight();
  }
}

void TPropertyEditor::CellSelected(int row, int previous_row) {
  grid_->viewport()->update();
  if (row != previous_row && !g.Scene.HintShells.empty()) ClearHighlight();
  if (highlight_->isChecked() && row >= 0 && row < static_cast<int>(rows_.size()))
    HighlightNode(rows_[static_cast<size_t>(row)].Node);
}

void TPropertyEditor::PickColour(int row, const QPoint& viewport_point) {
  const QPoint at = grid_->viewport()->mapTo(this, viewport_point);
  invis_panel_->move(at.x(), at.y() - invis_panel_->height());
  int32_t value = kSeveralColours;
  ReadHexColour(rows_[static_cast<size_t>(row)].Colour, value);
  const uint32_t shown = value >= 0 ? static_cast<uint32_t>(value) : kGrey;
  auto* popup = new TColorPickDlg(invis_panel_);
  popup->ShowAuto = false;
  popup->OtherColor = shown;
  popup->SelectedColor = shown;
  popup->OnNewColor = [this, row](uint32_t& colour) { NewColour(row, colour); };
  popup->Popup();
}

void TPropertyEditor::NewColour(int row, uint32_t colour) {
  changed_ = true;
  SetRowColour(rows_, row, colour);
  grid_->viewport()->update();
}

void TPropertyEditor::CopyOne() {
  CopyOriginalName(rows_, CurrentRow());
  model_->Refresh();
}

void TPropertyEditor::CopyAll() {
  if (AnyNewName(rows_) &&
      CenteredMessageDlg(
          "This action will overwrite all changed Names.\r\nDo you want to continue?",
          TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  grid_->setUpdatesEnabled(false);
  CopyAllOriginalNames(rows_);
  model_->Refresh();
  grid_->setUpdatesEnabled(true);
}

void TPropertyEditor::Apply() {
  ApplyPropertyRows(rows_);
  g.Scene.HintShells.clear();
  if (host_.StopHighlight) host_.StopHighlight();
  Ui().RedrawView();
  ElementListView().Repaint();
  changed_ = false;
}

void TPropertyEditor::Save() {
  g.Mesh.OperationFailed = true;
  TSaveDialogRequest request;
  request.Filters = kPropertyFilters;
  request.FileName = save_name_;
  std::string chosen;
  int filter = 1;
  if (!Ui().SaveFileDialog(request, chosen, filter) || chosen.empty()) return;
  save_name_ = chosen;
  const QString name = QString::fromStdString(PropertyFileName(chosen));
  if (QFileInfo::exists(name)) {
    const std::string message = "File " + QFileInfo(name).fileName().toStdString() +
                                " exists! Do you want to overwrite it?";
    if (CenteredMessageDlg(message, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes) return;
  }
  const std::string text = WritePropertyFile(rows_);
  std::string error;
  if (!WriteFileAtomically(name.toStdString(),
                           {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)) {
    CenteredMessageDlg("Cannot open File for writing!", TMsgDlgType::Error, mbOK);
    return;
  }
  g.Mesh.OperationFailed = false;
}

void TPropertyEditor::Load() {
  TOpenDialogRequest request;
  request.Filters = kPropertyFilters;
  request.MultiSelect = false;
  std::vector<std::string> names;
  int filter = 1;
  if (!Ui().OpenFileDialog(request, names, filter) || names.empty()) return;
  QFile file(QString::fromStdString(names.front()));
  if (!file.open(QIODevice::ReadOnly)) {
    CenteredMessageDlg("Cannot open File for reading!", TMsgDlgType::Error, mbOK);
    return;
  }
  if (file.size() > kMaxPropertyFileSize) {
    CenteredMessageDlg("The File is too large for a Property File!", TMsgDlgType::Error, mbOK);
    return;
  }
  const QByteArray bytes = file.readAll();
  const std::vector<TPropertyLine> lines =
      ReadPropertyFile(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));

  TOptionsBox options(this);
  if (auto* bar = options.findChild<TCaptionPanel*>(QStringLiteral("CaptionPanel")))
    bar->SetCaption(QStringLiteral("Load following Properties"));
  const char* captions[3] = {"Load name", "Load color", "Load transparency"};
  for (int i = 0; i < 3; ++i) {
    options.Option(i)->setText(QString::fromLatin1(captions[i]));
    options.Option(i)->setChecked(true);
    options.Option(i)->show();
  }
  const bool confirmed = ExecDialog(options) == QDialog::Accepted;
  grid_->viewport()->update();
  if (!confirmed) return;
  const bool load_names = options.Option(0)->isChecked();
  const bool load_colours = options.Option(1)->isChecked();
  const bool load_transparency = options.Option(2)->isChecked();
  if (lines.empty() || !(load_names || load_colours || load_transparency)) return;
  if (changed_ &&
      CenteredMessageDlg(
          "Loading of Properties will overwrite previously made changes.\nDo you want to continue?",
          TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  grid_->setUpdatesEnabled(false);
  LoadPropertyLines(rows_, lines, load_names, load_colours, load_transparency);
  model_->Refresh();
  grid_->setUpdatesEnabled(true);
  changed_ = true;
}

void TPropertyEditor::reject() {
  if (changed_ && CenteredMessageDlg("Do you want to quit without applying the changes?",
                                     TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  changed_ = false;
  TVxDialog::reject();
}

void TPropertyEditor::done(int result) {
  g.Scene.HintShells.clear();
  if (host_.StopHighlight) host_.StopHighlight();
  TVxDialog::done(result);
}

// ---- The command --------------------------------------------------------------------------------

void ShowPropertyEditor(TCommandContext& c) {
  RestoreElementListPanel();
  c.UiState.Tools.PropertyEditor = true;
  c.Sync();
  {
    TPropertyEditorHost host;
    host.StartHighlight = [&c](int ms) { c.Window.RestartHighlightTimer(ms); };
    host.StopHighlight = [&c] { c.Window.StopHighlightTimer(); };
    TPropertyEditor editor(std::move(host), c.Window.DialogParent());
    ExecDialog(editor);
  }
  c.UiState.Tools.PropertyEditor = false;
  ElementListView().Repaint();
  c.Sync();
  c.Redraw();
}

}  // namespace vx

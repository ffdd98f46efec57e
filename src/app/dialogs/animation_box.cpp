#include "app/dialogs/animation_box.h"

#include "app/dialogs/avi_codec_box.h"
#include "app/dialogs/enter_string_box.h"
#include "app/help_file.h"
#include "app/resource_images.h"
#include "display/offscreen_render.h"
#include "elements/animations.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kPreviewWidth = 160, kPreviewHeight = 120;
constexpr int kHelpContext = 11050;
constexpr char kNumericValue[] = "Please enter a numeric Value ( >0 )!";

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The string entry dialog asking for a name: plain text, at most 95 characters. True with the
// name on Ok.
bool AskAnimationName(QWidget* parent, const QString& caption, const QString& title,
                      const QString& preset, std::string& name) {
  TEnterStringBox box(parent);
  box.SetCaptions(caption, title);
  box.Unmask()->setChecked(true);
  box.Unmask()->hide();
  box.Edit()->setMaxLength(kAnimationNameInputMax);
  box.Edit()->setText(preset);
  box.Edit()->selectAll();
  if (ExecDialog(box) != QDialog::Accepted) return false;
  name = box.Edit()->text().toStdString();
  return true;
}

TAviFrame FrameOf(const TOffscreenImage& picture) {
  TAviFrame f;
  f.Width = picture.Width;
  f.Height = picture.Height;
  f.Layout = TPixelLayout::Rgb24;
  f.Pixels = picture.Rgb.size() >= static_cast<size_t>(picture.Width) * picture.Height * 3
                 ? picture.Rgb.data()
                 : nullptr;
  return f;
}

}  // namespace

TAnimationBox::TAnimationBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("AnimationBox"), QStringLiteral("Animation")),
      film_width_(kDefaultFilmWidth),
      film_height_(kDefaultFilmHeight) {
  auto* layout = new QVBoxLayout(this);
  AddCaptionBar(this, layout, QStringLiteral("Create a Animation"), 74);

  // The animations.
  auto* names_row = new QHBoxLayout;
  names_row->addWidget(new QLabel(QStringLiteral("Animation:"), this));
  names_ = new QComboBox(this);
  names_->setObjectName(QStringLiteral("An_CBAnimationNames"));
  names_row->addWidget(names_, 1);
  new_ = AddGlyphButton(this, "BitBtn_New", "New Animation", 0, QStringLiteral("N"));
  copy_ = AddGlyphButton(this, "BitBtn_Copy", "Copy Animation to New Animation", 133,
                         QStringLiteral("C"));
  rename_ = AddGlyphButton(this, "BitBtn_Rename", "Rename Animation", 132, QStringLiteral("Ab"));
  delete_ = AddGlyphButton(this, "BitBtn_Delete", "Delete Animation", 102, QStringLiteral("X"));
  for (QToolButton* b : {new_, copy_, rename_, delete_}) names_row->addWidget(b);
  layout->addLayout(names_row);

  // The key frames, the buttons between them and the views, the views.
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Keyframes:"), this), 0, 0);
  keys_ = new QTreeWidget(this);
  keys_->setObjectName(QStringLiteral("KeyFramesList"));
  keys_->setColumnCount(2);
  keys_->setHeaderHidden(true);
  keys_->setRootIsDecorated(false);
  keys_->setSelectionBehavior(QAbstractItemView::SelectRows);
  keys_->setSelectionMode(QAbstractItemView::SingleSelection);
  keys_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  keys_->setColumnWidth(0, 58);
  keys_->setMinimumHeight(150);
  keys_->installEventFilter(this);
  lists->addWidget(keys_, 1, 0);
  auto* middle = new QVBoxLayout;
  add_ = AddGlyphButton(this, "BitBtn_Add", "Add selected Custom View to Keyframes", 127,
                        QString(QChar(0x2190)));
  remove_ = AddGlyphButton(this, "BitBtn_Remove", "Remove selected Keyframe", 128,
                           QString(QChar(0x2192)));
  up_ = AddGlyphButton(this, "BitBtn_Up", "Move selected Keyframe up", 130, QString(QChar(0x2191)));
  down_ = AddGlyphButton(this, "BitBtn_Down", "Move selected Keyframe down", 131,
                         QString(QChar(0x2193)));
  middle->addStretch(1);
  for (QToolButton* b : {add_, remove_, up_, down_}) {
    b->setEnabled(false);
    middle->addWidget(b);
  }
  middle->addStretch(1);
  lists->addLayout(middle, 1, 1);
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("An_CBFilter"));
  filter_->addItems({QStringLiteral("All Views"), QStringLiteral("Ortho. Views"),
                     QStringLiteral("Persp. Views")});
  lists->addWidget(filter_, 0, 2);
  views_ = new QListWidget(this);
  views_->setObjectName(QStringLiteral("An_LBcViews"));
  views_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lists->addWidget(views_, 1, 2);
  track_ = new QSlider(Qt::Horizontal, this);
  track_->setObjectName(QStringLiteral("An_TBTime"));
  track_->setPageStep(1);
  track_->setRange(0, 0);
  lists->addWidget(track_, 2, 0);
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("An_LaFullTime"));
  lists->addWidget(total_, 3, 0);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);
  layout->addLayout(lists, 1);

  // The picture and the film.
  auto* bottom = new QHBoxLayout;
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("An_PreviewImage"));
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  preview_->setFrameShape(QFrame::Box);
  bottom->addWidget(preview_, 0, Qt::AlignTop);
  export_group_ = new QGroupBox(QStringLiteral("Export AVI"), this);
  auto* film = new QGridLayout(export_group_);
  resolution_ = new QPushButton(QStringLiteral("Resolution"), export_group_);
  resolution_->setObjectName(QStringLiteral("OptionButton"));
  resolution_->setToolTip(QStringLiteral("Change the Resolution of the AVI"));
  resolution_label_ = new QLabel(export_group_);
  resolution_label_->setObjectName(QStringLiteral("An_LaResolution"));
  play_ =
      AddGlyphButton(export_group_, "Play_BitBtn", "Play a preview", 129, QString(QChar(0x25B6)));
  avi_ = new QPushButton(QStringLiteral("Export AVI"), export_group_);
  avi_->setObjectName(QStringLiteral("BitBtn_AVI"));
  if (!ResourceImages().ImageListToolBar.isNull())
    avi_->setIcon(GlyphIcon(ResourceImages().ImageListToolBar, nullptr, 74));
  avi_->setToolTip(QStringLiteral("Create a AVI File"));
  avi_->setAutoDefault(false);
  resolution_->setAutoDefault(false);
  film->addWidget(resolution_, 0, 0);
  film->addWidget(resolution_label_, 0, 1);
  film->addWidget(play_, 1, 0, Qt::AlignLeft);
  film->addWidget(avi_, 1, 1);
  film->setRowStretch(2, 1);
  bottom->addWidget(export_group_, 1);
  layout->addLayout(bottom);

  auto* status = new QHBoxLayout;
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("An_ProgressBar"));
  progress_->setTextVisible(false);
  progress_->hide();
  progress_label_ = new QLabel(this);
  progress_label_->setObjectName(QStringLiteral("An_LaProgress"));
  progress_label_->hide();
  status->addWidget(progress_, 1);
  status->addWidget(progress_label_, 1);
  status->addStretch(0);
  ok_ = AddButton(
      this, status, "ButtonOk", QStringLiteral("Ok"), [this] { accept(); }, true);
  layout->addLayout(status);

  connect(names_, QOverload<int>::of(&QComboBox::activated), this, [this] { UpdateList(0); });
  connect(filter_, QOverload<int>::of(&QComboBox::activated), this, [this] { ApplyFilter(); });
  connect(views_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = views_->row(item);
    if (row >= 0 && row < static_cast<int>(filtered_views_.size()))
      DrawcView(filtered_views_[static_cast<size_t>(row)]);
  });
  connect(keys_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_ || !item) return;
    const int row = keys_->indexOfTopLevelItem(item);
    if (track_->value() == row) {
      DrawcView(key_rows_[static_cast<size_t>(row)]);
    } else {
      track_->setValue(row);
    }
  });
  connect(track_, &QSlider::valueChanged, this, [this](int row) {
    if (filling_ || row < 0 || row >= static_cast<int>(key_rows_.size())) return;
    DrawcView(key_rows_[static_cast<size_t>(row)]);
  });
  connect(keys_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // The first key frame has no time.
    if (item && keys_->indexOfTopLevelItem(item) > 0) keys_->editItem(item, 0);
  });
  connect(keys_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (!filling_ && column == 0) TimeEdited(item);
  });
  connect(new_, &QToolButton::clicked, this, [this] { NewClick(false); });
  connect(copy_, &QToolButton::clicked, this, [this] { NewClick(true); });
  connect(rename_, &QToolButton::clicked, this, [this] { RenameClick(); });
  connect(delete_, &QToolButton::clicked, this, [this] { DeleteClick(); });
  connect(add_, &QToolButton::clicked, this, [this] { AddClick(); });
  connect(remove_, &QToolButton::clicked, this, [this] { RemoveClick(); });
  connect(up_, &QToolButton::clicked, this, [this] { MoveClick(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { MoveClick(+1); });
  connect(play_, &QToolButton::clicked, this, [this] { PlayClick(); });
  connect(avi_, &QPushButton::clicked, this, [this] { ExportClick(); });
  connect(resolution_, &QPushButton::clicked, this, [this] { ResolutionClick(); });

  filter_->setCurrentIndex(0);
  ApplyFilter();
  UpdateNames(0);
  CheckState();
  resolution_label_->setText(QStringLiteral("%1 x %2").arg(film_width_).arg(film_height_));
  FixClientSize(431, 418);
}

int TAnimationBox::Current() const {
  const int i = names_->currentIndex();
  return names_->isEnabled() && i >= 0 && i < static_cast<int>(g.Scene.Animations.size()) ? i : -1;
}

// ---- Lists ------------------------------------------------------------------------------------

void TAnimationBox::UpdateNames(int index) {
  filling_ = true;
  names_->clear();
  for (const TAnimation& a : g.Scene.Animations) names_->addItem(Text(a.Name));
  filling_ = false;
  if (g.Scene.Animations.empty()) {
    names_->setEnabled(false);
    keys_->clear();
    key_rows_.clear();
    track_->setRange(0, 0);
    ShowTotal();
    return;
  }
  names_->setEnabled(true);
  if (index >= 0 && index < names_->count()) names_->setCurrentIndex(index);
  UpdateList(0);
}

void TAnimationBox::UpdateList(int select_row) {
  filling_ = true;
  keys_->clear();
  key_rows_.clear();
  const int a = Current();
  if (a >= 0) {
    const TAnimation& anim = g.Scene.Animations[static_cast<size_t>(a)];
    const std::vector<int> rows = PlayableKeyFrames(anim);
    for (size_t r = 0; r < rows.size(); ++r) {
      const size_t k = static_cast<size_t>(rows[r]);
      const int view = anim.ViewIndices[k];
      const float t = k < anim.Times.size() ? anim.Times[k] : 0.0f;
      auto* item = new QTreeWidgetItem(keys_);
      item->setText(0, Text(KeyFrameTimeText(static_cast<int>(r), t)));
      item->setText(1, Text(g.Scene.CustomViews[static_cast<size_t>(view)].Name));
      if (r > 0) item->setFlags(item->flags() | Qt::ItemIsEditable);
      key_rows_.push_back(view);
    }
    track_->setRange(0, std::max(static_cast<int>(rows.size()) - 1, 0));
  }
  filling_ = false;
  ShowTotal();
  repaint();
  if (select_row >= 0 && select_row < static_cast<int>(key_rows_.size())) {
    QTreeWidgetItem* item = keys_->topLevelItem(select_row);
    keys_->scrollToItem(item);
    keys_->setCurrentItem(item);
    item->setSelected(true);
  }
}

void TAnimationBox::ShowTotal() {
  const int a = Current();
  const float total = a >= 0 ? AnimationTotalTime(g.Scene.Animations[static_cast<size_t>(a)]) : 0;
  total_->setText(Text(TotalTimeText(total)));
}

void TAnimationBox::CheckState() {
  const bool any = !g.Scene.Animations.empty();
  for (QToolButton* b : {add_, remove_, up_, down_, delete_, rename_, copy_}) b->setEnabled(any);
}

void TAnimationBox::ApplyFilter() {
  filtered_views_ = FilteredViews(filter_->currentIndex());
  views_->clear();
  for (int v : filtered_views_)
    views_->addItem(Text(g.Scene.CustomViews[static_cast<size_t>(v)].Name));
}

void TAnimationBox::DrawcView(int view) {
  QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB888);
  image.fill(Qt::white);
  if (view >= 0 && view < static_cast<int>(g.Scene.CustomViews.size())) {
    // The thumbnail starts from the state the controls give; the renderer puts it back after.
    Ui().RefreshRenderState();
    const TOffscreenImage picture =
        RenderCViewThumbnail(g.Scene.CustomViews[static_cast<size_t>(view)], kPreviewWidth,
                             kPreviewHeight, 0, false, true, true);
    QPainter p(&image);
    p.drawImage(0, 0, ImageOfPicture(picture));
  }
  preview_->setPixmap(QPixmap::fromImage(image));
  preview_->show();
}

void TAnimationBox::ShowPicture(const TOffscreenImage& picture) {
  QImage image = ImageOfPicture(picture);
  if (image.size() != QSize(kPreviewWidth, kPreviewHeight))
    image = image.scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
  preview_->setPixmap(QPixmap::fromImage(image));
}

// ---- Animations -------------------------------------------------------------------------------

void TAnimationBox::NewClick(bool copy) {
  const int from = copy ? Current() : -1;
  if (copy && from < 0) return;
  std::string name;
  if (!AskAnimationName(
          this, QStringLiteral("Animation Name"), QStringLiteral("Enter Animation Name"),
          copy ? QStringLiteral("copied Animation") : QStringLiteral("new Animation"), name))
    return;
  const int index = NewAnimation(name, from);
  CheckState();
  names_->setEnabled(true);
  names_->addItem(Text(g.Scene.Animations[static_cast<size_t>(index)].Name));
  names_->setCurrentIndex(index);
  UpdateList(0);
}

void TAnimationBox::RenameClick() {
  const int a = Current();
  if (a < 0) return;
  std::string name;
  if (!AskAnimationName(this, QStringLiteral("Rename Animation"),
                        QStringLiteral("Enter new Animation Name"),
                        Text(g.Scene.Animations[static_cast<size_t>(a)].Name), name))
    return;
  RenameAnimation(a, name);
  names_->setItemText(a, Text(g.Scene.Animations[static_cast<size_t>(a)].Name));
  names_->setCurrentIndex(a);
  UpdateList(0);
}

void TAnimationBox::DeleteClick() {
  const int a = Current();
  if (a < 0) return;
  if (CenteredMessageDlg("Do you want to delete Animation: " +
                             g.Scene.Animations[static_cast<size_t>(a)].Name + " ?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  UpdateNames(DeleteAnimation(a));
  CheckState();
}

// ---- Key frames -------------------------------------------------------------------------------

void TAnimationBox::AddClick() {
  const int a = Current();
  if (a < 0) return;
  std::vector<int> chosen;
  for (int row = 0; row < views_->count(); ++row)
    if (views_->item(row)->isSelected() && row < static_cast<int>(filtered_views_.size()))
      chosen.push_back(filtered_views_[static_cast<size_t>(row)]);
  if (chosen.empty()) return;
  UpdateList(AddKeyFrames(a, chosen));
}

void TAnimationBox::RemoveClick() {
  const int a = Current();
  const int row = keys_->indexOfTopLevelItem(keys_->currentItem());
  if (a < 0 || keys_->topLevelItemCount() == 0 || row < 0) return;
  UpdateList(RemoveKeyFrameRow(a, row));
}

void TAnimationBox::MoveClick(int delta) {
  const int a = Current();
  const int row = keys_->indexOfTopLevelItem(keys_->currentItem());
  if (a < 0 || keys_->topLevelItemCount() == 0 || row < 0) return;
  UpdateList(MoveKeyFrameRow(a, row, delta));
}

void TAnimationBox::TimeEdited(QTreeWidgetItem* item) {
  const int a = Current();
  const int row = keys_->indexOfTopLevelItem(item);
  if (a < 0 || row < 0) return;
  const TAnimation& anim = g.Scene.Animations[static_cast<size_t>(a)];
  const std::vector<int> rows = PlayableKeyFrames(anim);
  if (row >= static_cast<int>(rows.size())) return;
  const size_t k = static_cast<size_t>(rows[static_cast<size_t>(row)]);
  float seconds = k < anim.Times.size() ? anim.Times[k] : 0.0f;
  if (row > 0 && !ParseKeyFrameTime(item->text(0).toStdString(), seconds))
    CenteredMessageDlg(kNumericValue, TMsgDlgType::Error, mbOK);
  else if (row > 0)
    SetKeyFrameTime(a, row, seconds);
  filling_ = true;
  item->setText(0, Text(KeyFrameTimeText(row, seconds)));
  filling_ = false;
  ShowTotal();
}

bool TAnimationBox::eventFilter(QObject* watched, QEvent* e) {
  // The key-frame list takes digits, ',' and '.', and control characters; Enter and Esc stop
  // there (they would close the dialog).
  if (watched == keys_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
      return true;
    const QString text = k->text();
    if (text.size() == 1) {
      const QChar c = text[0];
      if (!(c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c.unicode() <= ' '))
        return true;
    }
  }
  return TVxDialog::eventFilter(watched, e);
}

void TAnimationBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

// ---- Preview and film -------------------------------------------------------------------------

void TAnimationBox::SetBusy(bool busy) {
  running_ = busy;
  for (QWidget* w :
       std::initializer_list<QWidget*>{names_, new_, copy_, rename_, delete_, keys_, add_, remove_,
                                       up_, down_, track_, filter_, views_, export_group_})
    w->setEnabled(!busy);
  if (!busy) {
    names_->setEnabled(!g.Scene.Animations.empty());
    CheckState();
  }
}

void TAnimationBox::PlayClick() {
  const int a = Current();
  if (running_ || a < 0) return;
  const TAnimation anim = g.Scene.Animations[static_cast<size_t>(a)];
  const int count = AnimationFrameCount(anim);
  if (count > 0) {
    progress_->setRange(0, count);
    progress_->setValue(0);
    progress_label_->setText(Text("Time index: " + FormatDuration(0)));
    progress_label_->show();
  }
  SetBusy(true);
  TAnimationRun run;
  run.Width = kPreviewWidth;
  run.Height = kPreviewHeight;
  run.AntiAlias = false;
  run.Take = [this](const TOffscreenImage& frame, int) {
    ShowPicture(frame);
    progress_->setValue(progress_->value() + 1);
    progress_label_->setText(
        Text("Time index: " + FormatDuration(static_cast<float>(progress_->value()) /
                                             static_cast<float>(kFilmFramesPerSecond))));
    repaint();
    return true;
  };
  RunAnimationFrames(anim, run);
  progress_label_->hide();
  SetBusy(false);
  Ui().StatusReady();
}

std::string TAnimationBox::AskFilmName() {
  TSaveDialogRequest request;
  request.Title = "Save AVI";
  request.Filters = {{"*.avi", "*.avi"}, {"*.*", "*.*"}};
  for (;;) {
    std::string name;
    int filter = 1;
    if (!Ui().SaveFileDialog(request, name, filter) || name.empty()) return std::string();
    const QFileInfo info(Text(name));
    if (info.suffix().isEmpty()) name += ".avi";
    const QFileInfo file(Text(name));
    if (!file.exists()) return name;
    if (CenteredMessageDlg(
            "File " + file.fileName().toStdString() + " exists! Do you want to overwrite it?",
            TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
      return name;
    request.FileName = name;
  }
}

void TAnimationBox::ExportClick() {
  const int a = Current();
  if (running_ || a < 0) return;
  const TAnimation anim = g.Scene.Animations[static_cast<size_t>(a)];
  QElapsedTimer clock;
  clock.start();
  const std::string name = AskFilmName();
  if (name.empty()) return;
  TAviWriter film;
  film.Width = film_width_;
  film.Height = film_height_;
  film.FrameTime = kFilmFrameTimeMs;
  film.FileName = name;
  film.PlayAvi = false;
  film.MaxFilmBytes = MaxFilmBytes;
  film.Compression.Quality = g.Settings.JpegQuality;
  film.ChooseCompression = [this](TAviCompression& c) { return ChooseFilmCompression(this, c); };
  if (!film.OpenVideo(true)) return;
  const int count = AnimationFrameCount(anim);
  progress_->setRange(0, std::max(count, 1));
  progress_->setValue(0);
  progress_label_->setText(QStringLiteral("Picture %1 of %2.").arg(1).arg(count));
  progress_->show();
  progress_label_->show();
  ok_->hide();
  SetBusy(true);
  TAnimationRun run;
  run.Width = film_width_;
  run.Height = film_height_;
  run.AntiAlias = true;
  run.Take = [&](const TOffscreenImage& frame, int) {
    const bool written = film.AddFrame(FrameOf(frame));
    ShowPicture(frame);
    if (progress_->isVisible()) {
      progress_->setValue(progress_->value() + 1);
      const double remaining =
          RemainingFilmSeconds(progress_->maximum(), progress_->value(), clock.elapsed() / 1000.0);
      progress_label_->setText(
          Text("Time index: " + FormatDuration(static_cast<float>(remaining))));
    }
    repaint();
    return written;
  };
  RunAnimationFrames(anim, run);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_label_->setText(QStringLiteral("Create AVI File."));
  repaint();
  film.Finish();
  progress_->hide();
  progress_label_->hide();
  ok_->show();
  SetBusy(false);
  Ui().StatusReady();
}

void TAnimationBox::ResolutionClick() {
  NextFilmSize(film_width_, film_height_);
  resolution_label_->setText(QStringLiteral("%1 x %2").arg(film_width_).arg(film_height_));
}

void ShowAnimationBox(QWidget* parent) {
  TAnimationBox box(parent);
  ExecDialog(box);
}

}  // namespace vx

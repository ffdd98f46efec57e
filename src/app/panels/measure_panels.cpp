#include "app/panels/measure_panels.h"

#include "app/panels/panel_support.h"
#include "elements/part_stepping.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/pick_records.h"
#include "tools/annotation_editing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

namespace vx {

namespace {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every mode button: its name, caption, hint and mode.
struct TModeButton {
  const char* Name;
  const char* Caption;
  const char* Hint;
  TMeasureMode Mode;
};
constexpr TModeButton kModeButtons[9] = {
    {"Dim_SB1", "Auto", "Auto Measure Distance or Angle", TMeasureMode::Auto},
    {"Dim_SB3", "Radius", "Measure Radius", TMeasureMode::Radius},
    {"Dim_SB4", "Thick", "Measure Thickness", TMeasureMode::Thickness},
    {"Dim_SB5", "Vertex", "Measure Vertex", TMeasureMode::Vertex},
    {"Dim_SB6", "Point", "Measure Point", TMeasureMode::Point},
    {"Dim_SB7", "Edge", "Measure Edge", TMeasureMode::Edge},
    {"Dim_SB8", "Box", "Measure Box", TMeasureMode::Box},
    {"Dim_SB9", "Note", "Create Note", TMeasureMode::Note},
    {"Dim_SB10", "Backgr.", "Add Background Images", TMeasureMode::Background},
};

struct TFilterButton {
  const char* Name;
  const char* Caption;
  const char* Hint;
};
constexpr TFilterButton kFilterButtons[kFilterCount] = {
    {"Dim_Filter_SB1", "Plane", "Use: Plane"},
    {"Dim_Filter_SB2", "Edge", "Use: Edge"},
    {"Dim_Filter_SB3", "Vertex", "Use: Vertex"},
    {"Dim_Filter_SB4", "Radius", "Use: Center of a Radius"},
    {"Dim_Filter_SB5", "Point", "Use: Point"},
    {"Dim_Filter_SB6", "Radius", "Use: Center of a Radius by 3 Vertexes on a Radius"},
};

constexpr TFilterButton kReferenceButtons[4] = {
    {"Dim_Filter_SB7", "Mouse", "2nd Reference by Mouse"},
    {"Dim_Filter_SB8", "XY", "XY-Plane"},
    {"Dim_Filter_SB9", "XZ", "XZ-Plane"},
    {"Dim_Filter_SB10", "YZ", "YZ-Plane"},
};

QToolButton* SmallButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                         bool checkable) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(QString::fromLatin1(caption));
  b->setToolTip(QString::fromLatin1(hint));
  b->setCheckable(checkable);
  b->setAutoRaise(false);
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return b;
}

std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
  std::vector<std::string> lines;
  const QStringList list = memo->toPlainText().split(QLatin1Char('\n'));
  for (const QString& l : list) lines.push_back(l.toStdString());
  return lines;
}

}  // namespace

TMeasurePanel::TMeasurePanel(QWidget* page, const TNoteDialog* note_dialog)
    : QObject(page), page_(page), note_dialog_(note_dialog) {
  QVBoxLayout* column = ScrolledToolColumn(page, nullptr);
  QWidget* content = column->parentWidget();

  hint_ = Named(new QLabel(content), "Dim_Hint");
  QFont bold = hint_->font();
  bold.setBold(true);
  hint_->setFont(bold);
  hint_->setWordWrap(true);
  column->addWidget(hint_);

  auto* modes = new QGridLayout;
  modes->setSpacing(1);
  for (size_t i = 0; i < modes_.size(); ++i) {
    const TModeButton& m = kModeButtons[i];
    modes_[i] = SmallButton(content, m.Name, m.Caption, m.Hint, true);
    modes->addWidget(modes_[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    connect(modes_[i], &QToolButton::clicked, this, [mode = m.Mode] { SetMeasureMode(mode); });
  }
  column->addLayout(modes);

  option1_ = Named(new QRadioButton(content), "Dim_Option1");
  option2_ = Named(new QRadioButton(content), "Dim_Option2");
  column->addWidget(option1_);
  column->addWidget(option2_);
  connect(option1_, &QRadioButton::clicked, this, [] { MeasureOptionClick(true); });
  connect(option2_, &QRadioButton::clicked, this, [] { MeasureOptionClick(false); });

  auto* filter = Named(new QGroupBox(QStringLiteral("Filter"), content), "Dim_GB_Filter");
  filter_group_ = filter;
  auto* filter_grid = new QGridLayout(filter);
  filter_grid->setContentsMargins(3, 3, 3, 3);
  filter_grid->setSpacing(1);
  for (int i = 0; i < kFilterCount; ++i) {
    const TFilterButton& f = kFilterButtons[i];
    filters_[static_cast<size_t>(i)] = SmallButton(filter, f.Name, f.Caption, f.Hint, true);
    filter_grid->addWidget(filters_[static_cast<size_t>(i)], i / 2, i % 2);
    connect(filters_[static_cast<size_t>(i)], &QToolButton::clicked, this,
            [i] { MeasureFilterClick(i); });
  }
  auto* reference =
      Named(new QGroupBox(QStringLiteral("2nd Reference"), filter), "Dim_Filter_AngelRef_Panel");
  auto* reference_row = new QHBoxLayout(reference);
  reference_row->setContentsMargins(2, 2, 2, 2);
  reference_row->setSpacing(1);
  for (size_t i = 0; i < references_.size(); ++i) {
    const TFilterButton& f = kReferenceButtons[i];
    references_[i] = SmallButton(reference, f.Name, f.Caption, f.Hint, true);
    reference_row->addWidget(references_[i]);
    connect(references_[i], &QToolButton::clicked, this,
            [r = static_cast<TSecondReference>(i)] { SecondReferenceClick(r); });
  }
  filter_grid->addWidget(reference, 3, 0, 1, 2);
  column->addWidget(filter);

  show_bounds_ = Named(new QCheckBox(QStringLiteral("Boundary"), content), "Dim_ShowBounds");
  show_bounds_->setToolTip(
      QStringLiteral("Show Face Boundary of selected Faces of Next Dimension"));
  connect(show_bounds_, &QCheckBox::toggled, this,
          [](bool on) { g.UiState.Measure.ShowBounds = on; });
  column->addWidget(show_bounds_);

  memo_ = Named(new QPlainTextEdit(content), "Dim_NoteMemo");
  memo_->setFixedHeight(80);
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) NoteMemoChanged(MemoLines(memo_));
  });
  column->addWidget(memo_);

  background_buttons_ = new QWidget(content);
  auto* bg = new QVBoxLayout(background_buttons_);
  bg->setContentsMargins(0, 0, 0, 0);
  bg->setSpacing(1);
  auto* add_pic =
      Named(new QPushButton(QStringLiteral("Add Picture"), background_buttons_), "Dim_AddPIC");
  add_pic->setToolTip(QStringLiteral("Add a BMP or JPG Image (max 512 x 512 Pixels)"));
  connect(add_pic, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getOpenFileName(
        page_, QString(), QString(), QStringLiteral("Pictures (*.bmp *.jpg *.jpeg)"));
    if (name.isEmpty()) return;
    AddPictureAnnotation(name.toStdString());
    Ui().RedrawView();
  });
  auto* add_text =
      Named(new QPushButton(QStringLiteral("Add Text"), background_buttons_), "Dim_AddText");
  add_text->setToolTip(QStringLiteral("Add a Background Text"));
  connect(add_text, &QPushButton::clicked, this,
          [this] { AddBackgroundTextByDialog(*note_dialog_); });
  auto* change_text =
      Named(new QPushButton(QStringLiteral("Change Text"), background_buttons_), "Dim_ChangeText");
  change_text->setToolTip(QStringLiteral("Change Text of selected Note"));
  connect(change_text, &QPushButton::clicked, this,
          [this] { ChangeBackgroundTextByDialog(*note_dialog_); });
  bg->addWidget(add_pic);
  bg->addWidget(add_text);
  bg->addWidget(change_text);
  column->addWidget(background_buttons_);

  hot_pick_ = Named(new QGroupBox(content), "Dim_PanelHotPick");
  auto* readout = new QGridLayout(hot_pick_);
  readout->setContentsMargins(3, 3, 3, 3);
  readout->setSpacing(1);
  static const char* const kTextNames[4] = {"Dim_Text1", "Dim_Text2", "Dim_Text3", "Dim_Text4"};
  static const char* const kLabelNames[4] = {"Dim_Label1", "Dim_Label2", "Dim_Label3",
                                             "Dim_Label4"};
  for (size_t i = 0; i < 4; ++i) {
    readout_text_[i] = Named(new QLabel(hot_pick_), kTextNames[i]);
    readout_value_[i] = Named(new QLabel(hot_pick_), kLabelNames[i]);
    readout_value_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    readout_value_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    readout->addWidget(readout_text_[i], static_cast<int>(i), 0);
    readout->addWidget(readout_value_[i], static_cast<int>(i), 1);
  }
  readout->setColumnStretch(1, 1);
  readout->setColumnMinimumWidth(0, 18);
  column->addWidget(hot_pick_);

  result_panel_ = Named(new QGroupBox(content), "Dim_ResultPanel");
  auto* results = new QVBoxLayout(result_panel_);
  results->setContentsMargins(3, 3, 3, 3);
  results->setSpacing(1);
  static const char* const kResultNames[3] = {"Dim_Result1", "Dim_Result2", "Dim_Result3"};
  for (size_t i = 0; i < 3; ++i) {
    results_[i] = Named(new QLabel(result_panel_), kResultNames[i]);
    results_[i]->setWordWrap(i == 0);
    results->addWidget(results_[i]);
  }
  column->addWidget(result_panel_);

  column->addLayout(PartChoiceRows(content, "Dim", nullptr, sel_panel_));

  auto* deletes = new QHBoxLayout;
  deletes->setSpacing(1);
  auto* del = Named(new QPushButton(QStringLiteral("Delete"), content), "Dim_Delete");
  auto* del_all = Named(new QPushButton(QStringLiteral("Delete all"), content), "Dim_DeleteAll");
  connect(del, &QPushButton::clicked, this, [] { DeleteActiveAnnotation(); });
  connect(del_all, &QPushButton::clicked, this, [] { DeleteAllAnnotations(); });
  deletes->addWidget(del);
  deletes->addWidget(del_all);
  column->addLayout(deletes);
  column->addStretch(1);
  auto* done = Named(new QPushButton(QStringLiteral("Done"), content), "Dim_Done");
  connect(done, &QPushButton::clicked, this, [] { AnnotationToolDone(); });
  column->addWidget(done);
  FitToPageWidth(content);
}

void TMeasurePanel::Show() {
  const TMeasurePanelState& m = g.UiState.Measure;
  showing_ = true;
  hint_->setText(Q(m.Hint));
  for (size_t i = 0; i < modes_.size(); ++i)
    modes_[i]->setChecked(kModeButtons[i].Mode == m.MeasureMode);
  option1_->setVisible(m.OptionsShown);
  option2_->setVisible(m.OptionsShown);
  option1_->setText(Q(m.Option1Caption));
  option2_->setText(Q(m.Option2Caption));
  option1_->setChecked(m.Option1);
  option2_->setChecked(!m.Option1);
  filter_group_->setVisible(m.FilterGroupShown);
  for (int i = 0; i < kFilterCount; ++i) filters_[static_cast<size_t>(i)]->setChecked(m.Filters[i]);
  filters_[kFilterVertex]->setEnabled(m.VertexFiltersEnabled);
  filters_[kFilterRadius]->setEnabled(m.VertexFiltersEnabled);
  for (size_t i = 0; i < references_.size(); ++i)
    references_[i]->setChecked(static_cast<size_t>(m.SecondReference) == i);
  show_bounds_->setVisible(m.ShowBoundsShown);
  show_bounds_->setChecked(m.ShowBounds);
  memo_->setVisible(m.NoteMemoShown);
  if (MemoLines(memo_) != m.NoteMemo) {
    QStringList lines;
    for (const std::string& l : m.NoteMemo) lines << Q(l);
    memo_->setPlainText(lines.join(QLatin1Char('\n')));
  }
  background_buttons_->setVisible(m.BackgroundButtonsShown);
  hot_pick_->setVisible(m.HotPickPanelShown);
  for (size_t i = 0; i < 4; ++i) {
    readout_text_[i]->setText(Q(m.ReadoutText[i]));
    readout_value_[i]->setText(Q(m.ReadoutLabel[i]));
  }
  result_panel_->setVisible(m.ResultPanelShown);
  for (size_t i = 0; i < 3; ++i) results_[i]->setText(Q(m.Result[i]));
  sel_panel_->setText(Q(m.SelPanel));
  showing_ = false;
}

TInfoPanel::TInfoPanel(QWidget* page) : QObject(page) {
  QVBoxLayout* column = ScrolledToolColumn(page, nullptr);
  QWidget* content = column->parentWidget();
  column->addLayout(PartChoiceRows(content, "Info", nullptr, sel_panel_));
  file_info_ = Named(new QLabel(content), "Info_FileInfo_La1");
  column->addWidget(file_info_);

  auto* grid = new QGridLayout;
  grid->setSpacing(1);
  static const char* const kCaptions[4] = {"Volume:", "Surface:", "Bad Edges:", "Facets:"};
  static const char* const kNames[4] = {"Info_FileInfo_La2", "Info_FileInfo_La3",
                                        "Info_FileInfo_La4", "Info_FileInfo_La5"};
  for (size_t i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(kCaptions[i]), content), static_cast<int>(i), 0);
    values_[i] = Named(new QLabel(content), kNames[i]);
    values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(values_[i], static_cast<int>(i), 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("Dimensions:"), content), 4, 0, 1, 2);
  static const char* const kAxes[3] = {"X:", "Y:", "Z:"};
  static const char* const kSizeNames[3] = {"Info_Size_La1", "Info_Size_La2", "Info_Size_La3"};
  for (size_t i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(kAxes[i]), content), static_cast<int>(5 + i), 0);
    size_[i] = Named(new QLabel(content), kSizeNames[i]);
    size_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(size_[i], static_cast<int>(5 + i), 1);
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(0, 70);
  column->addLayout(grid);

  auto* shells = new QHBoxLayout;
  shells->setSpacing(1);
  auto* pick_shell =
      PartButton(content, "Info_PickSelShell", QString(), QStringLiteral("Pick a Shell"),
                 [] { StartPartPick(kPickSelectShell); });
  prev_shell_ = SmallButton(content, "Info_PrevShell", "<<", "Previous Shell", false);
  all_shells_ = Named(new QLabel(content), "Info_LA_AllShells");
  all_shells_->setAlignment(Qt::AlignCenter);
  next_shell_ = SmallButton(content, "Info_NextShell", ">>", "Next Shell", false);
  connect(prev_shell_, &QToolButton::clicked, this, [] { StepInfoShell(-1); });
  connect(next_shell_, &QToolButton::clicked, this, [] { StepInfoShell(1); });
  shells->addWidget(pick_shell);
  shells->addWidget(prev_shell_);
  shells->addWidget(all_shells_, 1);
  shells->addWidget(next_shell_);
  column->addLayout(shells);
  column->addStretch(1);
  auto* done = Named(new QPushButton(QStringLiteral("Done"), content), "InfoDone");
  connect(done, &QPushButton::clicked, this, [] { InformationToolDone(); });
  column->addWidget(done);
  FitToPageWidth(content);
}

void TInfoPanel::Show() {
  const TInformationPanelState& info = g.UiState.Information;
  sel_panel_->setText(Q(info.SelPanel));
  file_info_->setText(Q(info.FileInfo));
  const std::string* values[4] = {&info.Volume, &info.Surface, &info.BadEdges, &info.Facets};
  for (size_t i = 0; i < 4; ++i) values_[i]->setText(Q(*values[i]));
  for (size_t i = 0; i < 3; ++i) size_[i]->setText(Q(info.Size[i]));
  all_shells_->setText(Q(info.AllShells));
  prev_shell_->setEnabled(info.ShellButtonsEnabled);
  next_shell_->setEnabled(info.ShellButtonsEnabled);
}

}  // namespace vx

#include "assocsetup/assoc_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vx {

namespace {

// The boxes by row of the panel, left column then right (0: none), and the row after which the
// 2D types follow a gap. The last row's box spans both columns.
constexpr int kPanelRows[][2] = {{1, 13},  {2, 5},  {3, 6},  {4, 7}, {9, 16},
                                 {11, 17}, {10, 0}, {8, 15}, {14, 0}};
constexpr int kRowsBeforeGap = 7;
constexpr int kGap = 10;
constexpr int kClientWidth = 322, kClientHeight = 356;

// The path, free to break after each "/" when it is longer than a line.
QString Breakable(const QString& path) {
  QString shown = path;
  shown.replace('/', QStringLiteral("/\u200b"));
  return shown;
}

}  // namespace

TForm1::TForm1(TAssocSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Vexlora Set File Associations"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  setFont(f);

  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("Image1"));
  QPixmap picture;
  picture.loadFromData(IconPng(32), "PNG");
  image->setPixmap(picture);
  image->setFixedSize(32, 32);
  auto* intro = new QLabel(
      QStringLiteral("Chose of the list below fileformats you want to start by a double click in "
                     "the file manager with Vexlora"),
      this);
  intro->setObjectName(QStringLiteral("Label1"));
  intro->setAlignment(Qt::AlignCenter);
  intro->setWordWrap(true);
  auto* path_caption = new QLabel(QStringLiteral("Path of vexlora :"), this);
  path_caption->setObjectName(QStringLiteral("Label3"));
  auto* path = new QLabel(this);
  path->setObjectName(QStringLiteral("Label2"));
  path->setWordWrap(true);
  path->setTextFormat(Qt::PlainText);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel->setPalette(white);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(2);

  std::map<int, const TFileTypeRow*> row_of_box;
  for (const TFileTypeRow& row : FileTypeRows()) row_of_box[row.Box] = &row;
  QStringList left_out_extensions;
  bool grey_rows = false;
  QWidget* previous = nullptr;
  int grid_row = 0;
  for (size_t r = 0; r < std::size(kPanelRows); ++r) {
    if (static_cast<int>(r) == kRowsBeforeGap) grid->setRowMinimumHeight(grid_row++, kGap);
    for (int column = 0; column < 2; ++column) {
      const int number = kPanelRows[r][column];
      if (!number) continue;
      const TFileTypeRow& row = *row_of_box.at(number);
      auto* box = new QCheckBox(QString::fromUtf8(row.Caption), panel);
      box->setObjectName(QStringLiteral("Filetypes_CB%1").arg(number));
      const bool available = RowAvailable(row);
      box->setChecked(available);
      box->setEnabled(available);
      box->setToolTip(QString::fromStdString(RowLeftOutText(row)));
      grey_rows = grey_rows || !available;
      if (available)
        for (const TAssocExtension& e : row.Extensions)
          if (e.LeftOut) left_out_extensions.append(QStringLiteral("*") + e.Suffix);
      const bool spans = column == 0 && kPanelRows[r][1] == 0 && r + 1 == std::size(kPanelRows);
      grid->addWidget(box, grid_row, column, 1, spans ? 2 : 1);
      if (previous) setTabOrder(previous, box);
      previous = box;
      boxes_[number] = box;
    }
    ++grid_row;
  }

  auto* note = new QLabel(this);
  note->setObjectName(QStringLiteral("LabelLeftOut"));
  note->setWordWrap(true);
  if (grey_rows || !left_out_extensions.isEmpty()) {
    QString files = left_out_extensions.join(QStringLiteral(", "));
    const int last = files.lastIndexOf(QStringLiteral(", "));
    if (last >= 0) files.replace(last, 2, QStringLiteral(" and "));
    QString text = grey_rows ? QStringLiteral("The types in grey") : QString();
    if (!files.isEmpty())
      text +=
          (grey_rows ? QStringLiteral(" and the files ") : QStringLiteral("The files ")) + files;
    note->setText(text +
                  QStringLiteral(" are left out: this build of Vexlora cannot open them. Point at "
                                 "a type to see why."));
  }

  auto* register_button = new QPushButton(QStringLiteral("Set File Associations"), this);
  register_button->setObjectName(QStringLiteral("Button1"));
  register_button->setDefault(true);
  auto* close_button = new QPushButton(QStringLiteral("Close"), this);
  close_button->setObjectName(QStringLiteral("BU_Close"));
  setTabOrder(previous, register_button);
  setTabOrder(register_button, close_button);
  connect(register_button, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(close_button, &QPushButton::clicked, this, &TForm1::BU_CloseClick);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(8, 8, 8, 8);
  top->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(image, 0, Qt::AlignTop);
  head->addWidget(intro, 1);
  top->addLayout(head);
  top->addWidget(path_caption);
  top->addWidget(path);
  top->addWidget(panel);
  top->addWidget(note);
  auto* middle = new QHBoxLayout;
  middle->addStretch(1);
  middle->addWidget(register_button);
  middle->addStretch(1);
  top->addLayout(middle);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close_button);
  top->addLayout(bottom);

  FormCreate();
  // The panel's width decides the form's, the form's width the wrapped labels' heights.
  const int width =
      std::max(kClientWidth, panel->sizeHint().width() + top->contentsMargins().left() +
                                 top->contentsMargins().right());
  top->activate();
  const int height = std::max(kClientHeight, top->totalHeightForWidth(width));
  setFixedSize(width, height);
}

void TForm1::FormCreate() {
  findChild<QLabel*>(QStringLiteral("Label2"))->setText(Breakable(setup_.ViewerExePath));
}

QCheckBox* TForm1::FileTypeBox(int number) const {
  const auto it = boxes_.find(number);
  return it == boxes_.end() ? nullptr : it->second;
}

TFileTypeChoice TForm1::Choice() const {
  TFileTypeChoice choice{};
  const std::vector<TFileTypeRow>& rows = FileTypeRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const QCheckBox* box = FileTypeBox(rows[i].Box);
    choice[i] = box && box->isEnabled() && box->isChecked();
  }
  return choice;
}

void TForm1::Say(bool error, const QString& text) {
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                  QStringLiteral("assocsetup"), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("AssocSetupMessage"));
  box.exec();
}

void TForm1::Button1Click() {
  if (setup_.ViewerExePath.isEmpty()) {
    Say(true, QString::fromLatin1(kCannotFindViewer));
    close();
    return;
  }
  const TRegisterOutcome outcome = RegisterFileTypes(Choice(), setup_);
  if (outcome.Failed)
    Say(true, outcome.Message);
  else
    Say(false, QString::fromLatin1(kRegisterSucceeded));
  close();
}

void TForm1::BU_CloseClick() { close(); }

void TForm1::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (placed_) return;
  placed_ = true;
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
}

}  // namespace vx

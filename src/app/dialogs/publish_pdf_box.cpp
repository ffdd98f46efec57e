#include "app/dialogs/publish_pdf_box.h"

#include "app/dialogs/color_pick_dlg.h"
#include "app/dialogs/enter_string_box.h"
#include "app/help_file.h"
#include "model/globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

constexpr int kHelpContext = 10350;

TSecretText& DialogPassword() {
  static TSecretText password;
  return password;
}

QColor ColourOf(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

const TSecretText& PdfDialogPassword() { return DialogPassword(); }
void ClearPdfDialogPassword() { DialogPassword().Wipe(); }

uint32_t PdfSwatchTransparentColour(uint32_t colour) {
  return (colour & 0xFFFFFF) == 0x0000FF ? 0xFFFFFF : 0x0000FF;
}

QImage PdfBackgroundSwatch(uint32_t colour) {
  const QColor key = ColourOf(PdfSwatchTransparentColour(colour));
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(key);
  {
    QPainter p(&image);
    p.fillRect(0, 0, 19, 19, Qt::black);
    p.fillRect(1, 1, 17, 17, ColourOf(colour));
  }
  // The pixels of the transparent colour are see-through.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (key.rgb() & 0xFFFFFF)) image.setPixel(x, y, 0);
  return image;
}

TFile_PublishPDFBox::TFile_PublishPDFBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("File_PublishPDFBox"), QStringLiteral("Publish 3D-PDF")) {
  centre_on_screen_ = true;
  ClearPdfDialogPassword();
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* grid = new QGridLayout;
  auto* language_label = new QLabel(QStringLiteral("Language:"), this);
  language_label->setObjectName(QStringLiteral("Label1"));
  language_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  language_ = new QComboBox(this);
  language_->setObjectName(QStringLiteral("CB_Language"));
  language_->addItems({QStringLiteral("english"), QStringLiteral("german")});
  language_->setCurrentIndex(0);
  grid->addWidget(language_label, 0, 0);
  grid->addWidget(language_, 0, 1);
  password_button_ = new QPushButton(QStringLiteral("Password"), this);
  password_button_->setObjectName(QStringLiteral("PDF_Password_Bt"));
  password_button_->setToolTip(QStringLiteral("Set Password"));
  password_button_->setAutoDefault(false);
  connect(password_button_, &QPushButton::clicked, this, [this] { PDF_Password_BtClick(); });
  password_box_ = new QCheckBox(QStringLiteral("Password protected"), this);
  password_box_->setObjectName(QStringLiteral("PDF_CB_PW"));
  grid->addWidget(password_button_, 1, 0);
  grid->addWidget(password_box_, 1, 1);
  top->addLayout(grid);
  top->addStretch(1);
  auto* projection = new QGroupBox(QStringLiteral("3D-Projection"), this);
  projection->setObjectName(QStringLiteral("GroupBox3"));
  auto* projection_layout = new QVBoxLayout(projection);
  perspective_ = new QRadioButton(QStringLiteral("Perspective"), projection);
  perspective_->setObjectName(QStringLiteral("PDF_Proj_RB1"));
  orthogonal_ = new QRadioButton(QStringLiteral("Orthogonal"), projection);
  orthogonal_->setObjectName(QStringLiteral("PDF_Proj_RB2"));
  perspective_->setChecked(true);
  projection_layout->addWidget(perspective_);
  projection_layout->addWidget(orthogonal_);
  projection->setMinimumWidth(120);
  top->addWidget(projection);
  layout->addLayout(top);

  auto* middle = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  navigation_ = new QCheckBox(QStringLiteral("Show Navigation Panel"), this);
  navigation_->setObjectName(QStringLiteral("PDF_ShowNP_CB"));
  navigation_->setToolTip(QStringLiteral("Show Navigation Panel"));
  navigation_->setChecked(true);
  controls_ = new QCheckBox(QStringLiteral("Add additional controls"), this);
  controls_->setObjectName(QStringLiteral("PDF_AdditionalControls_CB"));
  controls_->setToolTip(QStringLiteral("Add Controls for Section, Color and Move Parts"));
  controls_->setChecked(true);
  open_ = new QCheckBox(QStringLiteral("Open PDF"), this);
  open_->setObjectName(QStringLiteral("PDF_Open_CB"));
  open_->setToolTip(QStringLiteral("Open PDF after creation"));
  open_->setChecked(true);
  checks->addWidget(navigation_);
  checks->addWidget(controls_);
  checks->addWidget(open_);
  middle->addLayout(checks);
  middle->addStretch(1);
  auto* background_label = new QLabel(QStringLiteral("Background Color:"), this);
  background_label->setObjectName(QStringLiteral("Label2"));
  background_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  swatch_ = new QToolButton(this);
  swatch_->setObjectName(QStringLiteral("SpeedButton1"));
  swatch_->setToolTip(QStringLiteral("Change Background Color"));
  swatch_->setFixedSize(33, 30);
  swatch_->setIconSize(QSize(20, 20));
  connect(swatch_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  middle->addWidget(background_label);
  middle->addWidget(swatch_);
  layout->addLayout(middle);
  layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  create_ = AddButton(
      this, buttons, "Button1", QStringLiteral("Create File"), [this] { Button1Click(); }, true);
  create_->setToolTip(QStringLiteral("Create PDF File"));
  create_->setMinimumWidth(96);
  QPushButton* cancel =
      AddButton(this, buttons, "Button2", QStringLiteral("Cancel"), [this] { reject(); });
  cancel->setMinimumWidth(96);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  setTabOrder(create_, language_);

  BackgroundColor = 0xC0C0C0;
  DrawSwatch();
  FixClientSize(374, 194);
}

void TFile_PublishPDFBox::DrawSwatch() {
  swatch_->setIcon(QIcon(QPixmap::fromImage(PdfBackgroundSwatch(BackgroundColor))));
}

void TFile_PublishPDFBox::SpeedButton1Click() {
  auto* popup = new TColorPickDlg(swatch_);
  popup->ShowAuto = false;
  popup->AutoColor = BackgroundColor;
  popup->OtherColor = BackgroundColor;
  popup->SelectedColor = BackgroundColor;
  popup->OnNewColor = [this](uint32_t& colour) { ColorDlgNewColor(colour); };
  popup->Popup();
}

void TFile_PublishPDFBox::ColorDlgNewColor(uint32_t& colour) {
  BackgroundColor = colour & 0xFFFFFF;
  DrawSwatch();
}

void TFile_PublishPDFBox::PDF_Password_BtClick() {
  TEnterStringBox box(nullptr);
  box.Edit()->setText(QString::fromStdString(DialogPassword().Text()));
  const bool ok = ExecDialog(box) == QDialog::Accepted && !box.Edit()->text().isEmpty();
  if (ok) DialogPassword() = TSecretText(box.Edit()->text().toStdString());
  password_box_->setChecked(ok);
}

void TFile_PublishPDFBox::Button1Click() {
  if (!password_box_->isChecked() || !DialogPassword().Empty()) {
    accept();
    return;
  }
  // Protected but without a password yet: it is asked for first.
  PDF_Password_BtClick();
  if (password_box_->isChecked()) accept();
}

TPdf3DDialogResult TFile_PublishPDFBox::Result() const {
  TPdf3DDialogResult r;
  if (password_box_->isChecked()) r.Password = DialogPassword();
  r.Orthographic = perspective_->isChecked() ? 0 : 1;
  r.BackgroundColor = BackgroundColor;
  r.Language = language_->currentIndex() < 0 ? 0 : language_->currentIndex();
  r.OpenAfterCreation = open_->isChecked();
  r.ShowNavigationPanel = navigation_->isChecked();
  r.ControlFlags = controls_->isChecked() ? 1 : 0;
  return r;
}

void TFile_PublishPDFBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

bool RunPublishPDFBox(bool perspective, TPdf3DDialogResult& result, QWidget* /*parent*/) {
  // Made without an owner, centred on the screen.
  TFile_PublishPDFBox box(nullptr);
  box.PDF_Proj_RB1()->setChecked(perspective);
  box.PDF_Proj_RB2()->setChecked(!perspective);
  const bool ok = ExecDialog(box) == QDialog::Accepted;
  if (ok) result = box.Result();
  return ok;
}

}  // namespace vx

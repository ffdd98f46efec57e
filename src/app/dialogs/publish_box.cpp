#include "app/dialogs/publish_box.h"

#include "app/dialogs/enter_string_box.h"
#include "app/help_file.h"
#include "app/icon_image.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"
#include "publish/viewer/archive.h"
#include "publish/viewer/viewer_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace vx {

namespace {

constexpr int kHelpContext = 10300;
constexpr int kNarrowWidth = 417, kWideWidth = 610;

template <class T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The memo holds at most 2000 bytes of text, never cut inside a character.
void LimitMemo(QPlainTextEdit* memo) {
  const std::string text = memo->toPlainText().toStdString();
  if (text.size() <= kMessageMaxBytes) return;
  const QSignalBlocker block(memo);
  memo->setPlainText(QString::fromStdString(CutUtf8(text, kMessageMaxBytes)));
  memo->moveCursor(QTextCursor::End);
}

}  // namespace

TFile_PublishBox::TFile_PublishBox(TPublishDialogView& view, QWidget* parent)
    : TVxDialog(parent, QStringLiteral("File_PublishBox"),
                QStringLiteral("Publish File (Vexplay + Data)")),
      view_(view) {
  centre_on_screen_ = true;
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);

  // The left column: language, content, zip and the start message.
  auto* left = new QVBoxLayout;
  columns->addLayout(left, 0);
  auto* language_row = new QHBoxLayout;
  language_label_ = Named(new QLabel(QStringLiteral("Viewer Language:"), this), "Label1");
  language_ = Named(new QComboBox(this), "CB_Language");
  language_->addItems({QStringLiteral("english"), QStringLiteral("german")});
  language_row->addWidget(language_label_);
  language_row->addWidget(language_);
  language_row->addStretch(1);
  left->addLayout(language_row);
  auto* content_row = new QHBoxLayout;
  save3d_ = Named(new QCheckBox(QStringLiteral("Include 3D Data"), this), "Save3D_CB");
  save3d_->setToolTip(QStringLiteral("Attach 3D-Data to the Viewer"));
  save2d_ = Named(new QCheckBox(QStringLiteral("Include 2D Data"), this), "Save2D_CB");
  save2d_->setToolTip(QStringLiteral("Attach 2D-Data to the Viewer"));
  content_row->addWidget(save3d_);
  content_row->addWidget(save2d_);
  content_row->addStretch(1);
  left->addLayout(content_row);

  auto* zip_group = Named(new QGroupBox(this), "Zip_GB");
  auto* zip_layout = new QGridLayout(zip_group);
  zip_ = Named(new QCheckBox(QStringLiteral("Zip the File"), zip_group), "Zip_CB");
  zip_->setToolTip(QStringLiteral("Create a ZIP compressed File."));
  password_button_ =
      Named(new QPushButton(QStringLiteral("Password"), zip_group), "Password_Button");
  password_button_->setToolTip(QStringLiteral("Set Password"));
  password_button_->setAutoDefault(false);
  zip_name_ = Named(new QLineEdit(zip_group), "ZipName_ED");
  zip_name_->setReadOnly(true);
  zip_layout->addWidget(zip_, 0, 0);
  zip_layout->addWidget(password_button_, 0, 1);
  zip_layout->addWidget(zip_name_, 1, 0, 1, 2);
  left->addWidget(zip_group);

  auto* message_panel = Named(new QGroupBox(this), "panel1");
  auto* message_layout = new QVBoxLayout(message_panel);
  auto* message_row = new QHBoxLayout;
  include_message_ = Named(
      new QCheckBox(QStringLiteral("Include short message (2000 characters max.)"), message_panel),
      "IncludeMessage_CB");
  include_message_->setToolTip(
      QStringLiteral("Use a short Welcome Message displayed at start-up the Vexlora"));
  load_ = Named(new QPushButton(QStringLiteral("Load"), message_panel), "BitBtn_Load");
  load_->setToolTip(QStringLiteral("Load a message from a File."));
  load_->setAutoDefault(false);
  message_row->addWidget(include_message_);
  message_row->addStretch(1);
  message_row->addWidget(load_);
  message_layout->addLayout(message_row);
  memo_ = Named(new QPlainTextEdit(message_panel), "Message_Memo");
  QFont memo_font(QStringLiteral("Arial"));
  memo_font.setPixelSize(13);
  memo_->setFont(memo_font);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setMinimumHeight(150);
  message_layout->addWidget(memo_);
  left->addWidget(message_panel, 1);

  // The options panel on the right, hidden at first.
  option_panel_ = Named(new QWidget(this), "OptionPanel");
  auto* options = new QVBoxLayout(option_panel_);
  options->setContentsMargins(0, 0, 0, 0);
  icon_group_ = Named(new QGroupBox(option_panel_), "Icon_GB");
  auto* icon_layout = new QGridLayout(icon_group_);
  icon_program_ = Named(new QRadioButton(QStringLiteral("Vexlora Icon"), icon_group_), "Icon_RB1");
  icon_program_->setToolTip(QStringLiteral("Use the Vexlora Icon"));
  icon_created_ = Named(new QRadioButton(QStringLiteral("Create Icon"), icon_group_), "Icon_RB2");
  icon_created_->setToolTip(QStringLiteral("Create an Icon of the current View"));
  icon_transparent_ =
      Named(new QCheckBox(QStringLiteral("Transparent"), icon_group_), "IconTransparent");
  icon_transparent_->setToolTip(QStringLiteral("Use Transparent Icon Background"));
  icon_image_ = Named(new QLabel(icon_group_), "IconImage");
  icon_image_->setFixedSize(32, 32);
  icon_layout->addWidget(icon_program_, 0, 0);
  icon_layout->addWidget(icon_created_, 1, 0);
  icon_layout->addWidget(icon_transparent_, 2, 0);
  icon_layout->addWidget(icon_image_, 0, 1, 3, 1, Qt::AlignCenter);
  options->addWidget(icon_group_);
  auto* start_row = new QHBoxLayout;
  start_with_ = Named(new QCheckBox(QStringLiteral("Start with:"), option_panel_), "StartcView_CB");
  start_with_->setToolTip(QStringLiteral("Select a Custom View to start with."));
  start_list_ = Named(new QComboBox(option_panel_), "cViews_CB1");
  start_list_->setMinimumWidth(110);
  start_row->addWidget(start_with_);
  start_row->addWidget(start_list_, 1);
  options->addLayout(start_row);
  view_only_ = Named(new QCheckBox(QStringLiteral("View only"), option_panel_), "SecureEXE_CB");
  view_only_->setToolTip(
      QStringLiteral("Secure your File! All measurements are disabled and you cannot load this "
                     "File back with Vexlora."));
  view_only_label_ = Named(
      new QLabel(QStringLiteral(" (Disable all Measurement Tools)"), option_panel_), "Label2");
  options->addWidget(view_only_);
  options->addWidget(view_only_label_);
  auto* shade_group =
      Named(new QGroupBox(QStringLiteral("3D-Display Shade Mode"), option_panel_), "GroupBox1");
  auto* shade_layout = new QVBoxLayout(shade_group);
  shade_ = Named(new QRadioButton(QStringLiteral("Shade"), shade_group), "Shade_RB");
  shade_edges_ =
      Named(new QRadioButton(QStringLiteral("Shade with Edges"), shade_group), "Shade_Edges_RB");
  shade_layout->addWidget(shade_);
  shade_layout->addWidget(shade_edges_);
  options->addWidget(shade_group);
  auto* back_group =
      Named(new QGroupBox(QStringLiteral("3D-Display Back Faces"), option_panel_), "GroupBox2");
  auto* back_layout = new QVBoxLayout(back_group);
  same_colour_ = Named(new QRadioButton(QStringLiteral("Same Color"), back_group), "RB_SameColor");
  back_colour_ = Named(new QRadioButton(QStringLiteral("Red Color"), back_group), "RB_BackColor");
  no_back_faces_ = Named(new QRadioButton(QStringLiteral("None"), back_group), "RB_None");
  back_layout->addWidget(same_colour_);
  back_layout->addWidget(back_colour_);
  back_layout->addWidget(no_back_faces_);
  options->addWidget(back_group);
  options->addStretch(1);
  option_panel_->setMinimumWidth(kWideWidth - kNarrowWidth - 12);
  columns->addWidget(option_panel_);

  auto* buttons = new QHBoxLayout;
  options_button_ = AddButton(this, buttons, "CreateExe_BU_Options", QStringLiteral("Options >>"),
                              [this] { CreateExe_BU_OptionsClick(); });
  QFont bold = options_button_->font();
  bold.setBold(true);
  options_button_->setFont(bold);
  buttons->addStretch(1);
  create_ = AddButton(
      this, buttons, "BitBtn_CreateFile", QStringLiteral("Create File"),
      [this] { BitBtn_CreateFileClick(); }, true);
  create_->setToolTip(QStringLiteral("Create the executable File"));
  QPushButton* cancel =
      AddButton(this, buttons, "Button2", QStringLiteral("Cancel"), [this] { reject(); });
  cancel->setToolTip(QStringLiteral("Abort File creation"));
  outer->addLayout(buttons);

  connect(start_with_, &QCheckBox::clicked, this, [this] { StartcView_CBClick(); });
  connect(include_message_, &QCheckBox::clicked, this, [this] { IncludeMessage_CBClick(); });
  connect(load_, &QPushButton::clicked, this, [this] { BitBtn_LoadClick(); });
  connect(zip_, &QCheckBox::clicked, this, [this] { Zip_CBClick(); });
  connect(password_button_, &QPushButton::clicked, this, [this] { Password_ButtonClick(); });
  connect(icon_program_, &QRadioButton::clicked, this, [this] { Icon_RB1Click(); });
  connect(icon_created_, &QRadioButton::clicked, this, [this] { Icon_RB1Click(); });
  connect(icon_transparent_, &QCheckBox::clicked, this, [this] { IconTransparentClick(); });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] { LimitMemo(memo_); });

  // The initial state.
  memo_->setEnabled(false);
  if (view_.HasPresetMessage) {
    memo_->setPlainText(QString::fromStdString(view_.PresetMessage));
    include_message_->setChecked(true);
  }
  IncludeMessage_CBClick();
  shade_edges_->setChecked(view_.MenuShadeWithEdges);
  shade_->setChecked(!view_.MenuShadeWithEdges);
  same_colour_->setChecked(view_.MenuBackFaces == TBackFaceChoice::SameColor);
  back_colour_->setChecked(view_.MenuBackFaces == TBackFaceChoice::BackColor);
  no_back_faces_->setChecked(view_.MenuBackFaces == TBackFaceChoice::None);
  start_with_->setChecked(false);
  StartcView_CBClick();
  const TStartList list = PublishStartList(view_.CustomViews, view_.Has2D, view_.Has3D);
  for (const std::string& item : list.Items) start_list_->addItem(QString::fromStdString(item));
  start_list_->setProperty("vxTag", list.Special);
  start_list_->setCurrentIndex(0);
  language_->setCurrentIndex(0);
  icon_program_->setChecked(true);
  Icon_RB1Click();
  // Without a way to render the view the icon cannot be made.
  if (!view_.BuildIcon) icon_created_->setEnabled(false);
  save3d_->setChecked(view_.Has3D);
  save3d_->setEnabled(view_.Has3D);
  save2d_->setChecked(view_.Has2D);
  save2d_->setEnabled(view_.Has2D);
  if (view_.DataOnly) {
    // Publishing the data alone: what only a viewer program has is greyed.
    setWindowTitle(QStringLiteral("Publish File (Data only as *.vxl)"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             language_label_, language_, icon_group_, icon_program_, icon_created_,
             icon_transparent_, view_only_, view_only_label_})
      w->setEnabled(false);
  }
  option_panel_->hide();
  options_button_->setToolTip(QStringLiteral("Show Options"));
  FitWidth();
}

TFile_PublishBox::~TFile_PublishBox() { WipeSecret(password_); }

void TFile_PublishBox::FitWidth() {
  layout()->activate();
  const int width = option_panel_->isVisible() ? kWideWidth : kNarrowWidth;
  setFixedSize(std::max(width, sizeHint().width()), sizeHint().height());
}

void TFile_PublishBox::StartcView_CBClick() { start_list_->setEnabled(start_with_->isChecked()); }

void TFile_PublishBox::IncludeMessage_CBClick() {
  const bool on = include_message_->isChecked();
  memo_->setEnabled(on);
  QPalette p = memo_->palette();
  p.setColor(QPalette::Base,
             on ? palette().color(QPalette::Base) : palette().color(QPalette::Light));
  memo_->setPalette(p);
}

void TFile_PublishBox::BitBtn_LoadClick() {
  TOpenDialogRequest request;
  request.Title = "Open";
  request.Filters = {{"Text Files", "*.txt"}, {"All Files", "*"}};
  request.MultiSelect = false;
  std::vector<std::string> names;
  int index = 1;
  if (!Ui().OpenFileDialog(request, names, index) || names.empty()) return;
  TFileSource src;
  if (!src.Open(names.front())) {
    CenteredMessageDlg("Cannot open File " + names.front(), TMsgDlgType::Error, mbOK);
    return;
  }
  std::vector<uint8_t> bytes(kMessageFileReadBytes);
  bytes.resize(src.Read(bytes.data(), bytes.size()));
  bool too_long = false;
  const std::string text = MessageFromFileBytes(bytes, too_long);
  if (too_long)
    CenteredMessageDlg(
        "The File is longer than 2000 Characters.\r\nOnly the first 2000 Characters will be used.",
        TMsgDlgType::Information, mbOK);
  if (!memo_->toPlainText().isEmpty() &&
      CenteredMessageDlg("Replace the Short Message with the new Text?", TMsgDlgType::Confirmation,
                         mbYes | mbNo) != mrYes)
    return;
  memo_->setPlainText(QString::fromStdString(text));
  include_message_->setChecked(true);
  IncludeMessage_CBClick();
}

void TFile_PublishBox::Zip_CBClick() {
  zip_name_->setText(zip_->isChecked() ? QString::fromStdString(ArchiveNameFor(view_.FileName))
                                       : QString());
}

void TFile_PublishBox::Password_ButtonClick() {
  TEnterStringBox box(nullptr);
  box.Edit()->setText(QString::fromStdString(password_));
  if (ExecDialog(box) == QDialog::Accepted) {
    WipeSecret(password_);
    password_ = box.Edit()->text().toStdString();
  }
}

void TFile_PublishBox::Icon_RB1Click() {
  if (icon_program_->isChecked()) {
    icon_transparent_->setEnabled(false);
    icon_image_->setPixmap(QPixmap::fromImage(ProgramLogo(QSize(32, 32))));
    return;
  }
  icon_transparent_->setEnabled(!view_.DataOnly);
  IconTransparentClick();
}

void TFile_PublishBox::IconTransparentClick() {
  if (!view_.BuildIcon || !icon_created_->isChecked()) return;
  icon_bytes_ = view_.BuildIcon(icon_transparent_->isChecked());
  QImage shown = IconImageToQImage(icon_bytes_);
  if (!shown.isNull()) {
    // Transparent pixels show the dialog's face.
    QImage face(shown.size(), QImage::Format_RGB32);
    face.fill(palette().color(QPalette::Button));
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (qAlpha(shown.pixel(x, y)) != 0) face.setPixel(x, y, shown.pixel(x, y));
    icon_image_->setPixmap(QPixmap::fromImage(face));
  } else {
    icon_image_->clear();  // not rendered: the program's icon stays the viewer's
  }
}

void TFile_PublishBox::CreateExe_BU_OptionsClick() {
  const bool show = option_panel_->isHidden();
  option_panel_->setVisible(show);
  options_button_->setText(show ? QStringLiteral("Options <<") : QStringLiteral("Options >>"));
  options_button_->setToolTip(show ? QStringLiteral("Hide Options")
                                   : QStringLiteral("Show Options"));
  FitWidth();
}

void TFile_PublishBox::StoreChoices() const {
  TPublishDialogView& v = view_;
  v.Language = view_.DataOnly ? 0 : std::max(0, language_->currentIndex());
  v.Save3D = save3d_->isChecked();
  v.Save2D = save2d_->isChecked();
  v.Zip = zip_->isChecked();
  WipeSecret(v.ZipPassword);
  v.ZipPassword = password_;
  v.IncludeMessage = include_message_->isChecked();
  v.Message = memo_->toPlainText().toStdString();
  v.CreateIcon = icon_created_->isChecked();
  v.IconTransparent = icon_transparent_->isChecked();
  v.Icon = v.CreateIcon ? icon_bytes_ : std::vector<uint8_t>();
  v.StartWith = start_with_->isChecked();
  v.StartIndex = start_list_->currentIndex();
  v.ViewOnly = view_only_->isChecked();
  v.ShadeWithEdges = shade_edges_->isChecked();
  v.BackFaces = same_colour_->isChecked()     ? TBackFaceChoice::SameColor
                : back_colour_->isChecked()   ? TBackFaceChoice::BackColor
                : no_back_faces_->isChecked() ? TBackFaceChoice::None
                                              : TBackFaceChoice::Unchecked;
}

void TFile_PublishBox::BitBtn_CreateFileClick() {
  StoreChoices();
  std::error_code ec;
  const bool program = std::filesystem::is_regular_file(ViewerProgramPath(view_.Language), ec);
  const std::string refusal = CheckPublishChoices(view_, program);
  if (!refusal.empty()) {
    CenteredMessageDlg(refusal, TMsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

void TFile_PublishBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  TVxDialog::keyPressEvent(e);
}

int RunPublishBox(TPublishDialogView& view) {
  // Made without an owner, centred on the screen.
  TFile_PublishBox box(view, nullptr);
  if (ExecDialog(box) != QDialog::Accepted) {
    WipeSecret(view.ZipPassword);
    return mrCancel;
  }
  box.StoreChoices();
  return mrOk;
}

}  // namespace vx

#include "app/dialogs/faceter_options_box.h"

#include "app/dialogs/dialog_support.h"

#include "app/caption_panel.h"
#include "app/help_file.h"
#include "app/qt_hooks.h"
#include "import/cad/faceter_options.h"
#include "model/globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vx {

namespace {

QLabel* AddLabel(QWidget* parent, const char* text, int x, int y, int w) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(x, y, w, 15);
  return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const std::string& text, const char* hint,
                   int x, int y) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(QString::fromLatin1(hint));
  edit->setGeometry(x, y, 66, 21);
  return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* text, const char* hint,
                       int x) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromLatin1(hint));
  button->setGeometry(x, 131, 81, 25);
  return button;
}

bool IsEnter(const QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(e)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TImp_HWLibOptionsBox::TImp_HWLibOptionsBox(const TFaceterOptionsView& view, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Imp_HWLibOptionsBox"));
  setWindowTitle(QString::fromStdString(view.Caption));
  setFont(QFont(QStringLiteral("Arial"), 8));
  setFixedSize(kClientWidth, kClientHeight);

  auto* title = new TCaptionPanel(this);
  title->setObjectName(QStringLiteral("CaptionPanel1"));
  title->SetCaption(QStringLiteral("Advanced Import Options"));
  title->Title().SetBGColor(Qt::white);
  title->Title().SetTextColor(Qt::black);
  title->Title().SetHeight(24);
  title->Title().SetGlyphPos(TGlyphPos::gpRight);
  title->SetAlignPanel(TPanelAlign::alTop);
  title->setGeometry(0, 0, kClientWidth, 24);
  title->CaptionBar()->setGeometry(0, 0, kClientWidth, 24);

  // Left column: chord height and angle tolerance; right column: edge length and aspect ratio.
  AddLabel(this, "Chord Height", 8, 33, 90);
  AddLabel(this, "(0 for not used)", 8, 48, 90);
  chord_ = AddEdit(this, "ChordEdit", view.ChordEdit, "Chord Height (for Surface approximation) ",
                   98, 36);
  AddLabel(this, "Angle Tolerance", 8, 72, 90);
  angle_ = AddEdit(this, "AngleEdit", view.AngleEdit,
                   "Angle Tolerance (for Surface approximation) ", 98, 70);
  AddLabel(this, "Max. Edge Length", 180, 33, 100);
  AddLabel(this, "(0 for not used)", 180, 48, 100);
  edge_ = AddEdit(this, "EdgeEdit", view.EdgeEdit, "", 280, 36);
  AddLabel(this, "Max. Aspect Ratio", 180, 67, 100);
  AddLabel(this, "(0 for not used)", 180, 82, 100);
  aspect_ = AddEdit(this, "AspectEdit", view.AspectEdit,
                    "Advanced: maximal Aspect Ratio for the Triangles", 280, 70);

  read_blanked_ = new QCheckBox(QStringLiteral("Read blanked Entities"), this);
  read_blanked_->setObjectName(QStringLiteral("ReadBlankedCB"));
  read_blanked_->setToolTip(QStringLiteral("Read also blanked IGS-Entities"));
  read_blanked_->setChecked(view.ReadBlankedCB);
  read_blanked_->setGeometry(8, 104, 165, 18);
  create_breps_ = new QCheckBox(QStringLiteral("Create B-Reps"), this);
  create_breps_->setObjectName(QStringLiteral("CreateBrepsCB"));
  create_breps_->setToolTip(
      QStringLiteral("Create B-Reps, if a B-Rep is available. This option needs some more "
                     "memory, but you get better results."));
  create_breps_->setChecked(view.CreateBrepsCB);
  create_breps_->setGeometry(180, 104, 165, 18);

  read_ = AddButton(this, "ButtonRead", "Read", "Start translation", 8);
  read_all_ = AddButton(this, "Button1", "Read All",
                        "Start translation of all selected IGS-Files using this Parameters",
                        (kClientWidth - 81) / 2);
  abort_ = AddButton(this, "Buttonabort", "Cancel", "Cancel", kClientWidth - 8 - 81);
  connect(read_, &QPushButton::clicked, this, [this] { ButtonReadClick(false); });
  connect(read_all_, &QPushButton::clicked, this, [this] { ButtonReadClick(true); });
  connect(abort_, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(chord_, angle_);
  setTabOrder(angle_, edge_);
  setTabOrder(edge_, aspect_);
  setTabOrder(aspect_, read_blanked_);
  setTabOrder(read_blanked_, create_breps_);
  setTabOrder(create_breps_, read_);
  setTabOrder(read_, read_all_);
  setTabOrder(read_all_, abort_);
  for (QWidget* w : {static_cast<QWidget*>(chord_), static_cast<QWidget*>(angle_),
                     static_cast<QWidget*>(edge_), static_cast<QWidget*>(aspect_),
                     static_cast<QWidget*>(read_blanked_), static_cast<QWidget*>(create_breps_)})
    w->installEventFilter(this);
  chord_->setFocus();
}

TFaceterOptionsView TImp_HWLibOptionsBox::View() const {
  TFaceterOptionsView v;
  v.Caption = windowTitle().toStdString();
  v.ChordEdit = chord_->text().toStdString();
  v.AngleEdit = angle_->text().toStdString();
  v.EdgeEdit = edge_->text().toStdString();
  v.AspectEdit = aspect_->text().toStdString();
  v.ReadBlankedCB = read_blanked_->isChecked();
  v.CreateBrepsCB = create_breps_->isChecked();
  v.ReadAll = read_all_pressed_;
  return v;
}

void TImp_HWLibOptionsBox::ButtonReadClick(bool read_all) {
  const std::string error = FaceterInputError(View());
  if (!error.empty()) {
    CenteredMessageDlg(error, TMsgDlgType::Error, mbOK);
    return;
  }
  if (read_all) read_all_pressed_ = true;
  accept();
}

bool TImp_HWLibOptionsBox::eventFilter(QObject* watched, QEvent* e) {
  if (IsEnter(e)) {
    // Enter acts like Read in the number fields and on the read-blanked box, and does nothing
    // on the B-rep box.
    if (watched != create_breps_) ButtonReadClick(false);
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TImp_HWLibOptionsBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    ShowHelp(g.Startup.HelpFileName, kHelpContext);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TImp_HWLibOptionsBox::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred over the active window and kept on its screen.
  QWidget* form = parentWidget();
  if (form) {
    const QRect screen = form->screen() ? form->screen()->availableGeometry() : QRect();
    move(CenteredDialogPosition(form->frameGeometry(), frameGeometry().size(), screen));
  }
  raise();
  activateWindow();
}

int RunFaceterOptionsDialog(TFaceterOptionsView& view) {
  TImp_HWLibOptionsBox box(view, ActiveFormOrMainWindow());
  const int result = ExecDialog(box) == QDialog::Accepted ? mrOk : mrCancel;
  if (result == mrOk) view = box.View();
  return result;
}

}  // namespace vx

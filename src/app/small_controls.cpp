#include "app/small_controls.h"

#include "app/caption_panel.h"
#include "app/qt_helpers.h"
#include "app/resource_images.h"
#include "app/viewer_mode.h"
#include "model/globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

static void InitVexloraLicenseResource() { Q_INIT_RESOURCE(vexlora); }

namespace vx {

// ---- List view ----

TOwnListView::TOwnListView(QWidget* parent) : QTreeWidget(parent) {}

void TOwnListView::mousePressEvent(QMouseEvent* e) {
  bool allow = true;
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::LeftButton && OnAllowSelect) allow = OnAllowSelect(at.x(), at.y());
  if (allow) {
    QTreeWidget::mousePressEvent(e);
  } else {
    e->accept();
  }
  if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

void ClearSelectionQuiet(QTreeWidget* view) {
  if (!view) return;
  const QSignalBlocker block(view);
  view->clearSelection();
}

void ScrollItemToTop(QTreeWidget* view, int index) {
  if (!view || index < 0 || index >= view->topLevelItemCount()) return;
  view->scrollToItem(view->topLevelItem(index), QAbstractItemView::PositionAtTop);
}

// ---- Track bar ----

TOwnTrackBar::TOwnTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  connect(this, &QSlider::sliderMoved, this, [this] {
    if (OnTrack) OnTrack();
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    if (OnEndTrack) OnEndTrack();
  });
}

void TOwnTrackBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) MouseIsDown = true;
  QSlider::mousePressEvent(e);
}

void TOwnTrackBar::mouseReleaseEvent(QMouseEvent* e) {
  MouseIsDown = false;
  QSlider::mouseReleaseEvent(e);
}

// ---- Licence terms ----

QString LicenseTermsText() {
  InitVexloraLicenseResource();
  QFile file(QStringLiteral(":/vexlora/LicenseRes"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

TLicenseTermsBox::TLicenseTermsBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LicenseTermsBox"));
  setWindowTitle(QStringLiteral("Vexlora License Terms"));
  setFixedSize(440, 308);
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("LicTerms_MemoLicense"));
  memo_->setReadOnly(true);
  memo_->setPlainText(LicenseTermsText());
  memo_->moveCursor(QTextCursor::Start);
  layout->addWidget(memo_);
  auto* third = new QLabel(this);
  third->setObjectName(QStringLiteral("La_3rdParty"));
  third->setTextFormat(Qt::PlainText);
  third->setText(QStringLiteral("3rd Party Software Licenses:") + QLatin1Char(' ') +
                 QString::fromStdString(g.Startup.WebAddress) + QStringLiteral("/licenses"));
  layout->addWidget(third);
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("LicTerms_ButtonOK"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QString TLicenseTermsBox::Terms() const { return memo_->toPlainText(); }

// ---- Start dialog ----

namespace {
void Place(QWidget* w, const TControlPlace& p) {
  w->setGeometry(p.Left, p.Top, p.Width, p.Height);
  w->setVisible(p.Visible);
}
}  // namespace

TStartExeBox::TStartExeBox(const std::string& message, bool viewer, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("StartExeBox"));
  setWindowTitle(QStringLiteral("User Message"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const bool has_message = !message.empty();
  const TStartExeLayout l = StartExeBoxLayout(has_message, viewer);
  setFixedSize(l.ClientWidth, l.ClientHeight);
  // Controls a layout hides are not made at all.
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("SE_ImLogo"));
  const QString logo_name = g.Startup.LogoResourceName.empty()
                                ? QStringLiteral("VEXLORA_LOGO_256")
                                : QString::fromStdString(g.Startup.LogoResourceName);
  const QImage image = LoadResourceImage(logo_name, QSize(l.Logo.Width, l.Logo.Height));
  if (!image.isNull()) logo->setPixmap(QPixmap::fromImage(image));
  Place(logo, l.Logo);
  auto* link = new QPushButton(QString::fromStdString(g.Startup.WebAddress), this);
  link->setObjectName(QStringLiteral("SE_Lawww"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral("color: blue; text-align: left;"));
  connect(link, &QPushButton::clicked, this, [] { OpenURL(g.Startup.WebAddress); });
  Place(link, l.Link);
  auto* maker = new QLabel(QStringLiteral("Made with Vexlora"), this);
  maker->setObjectName(QStringLiteral("SE_LaMaker"));
  maker->setTextFormat(Qt::PlainText);
  Place(maker, l.Maker);
  if (has_message) {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("SE_MemoMsg"));
    memo->setReadOnly(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    memo->setFont(f);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(QString::fromStdString(StartMessageShown(message)));
    Place(memo, l.Memo);
  } else {
    auto* none = new QLabel(QStringLiteral("This File contains no Message."), this);
    none->setObjectName(QStringLiteral("SE_LaNoMsg"));
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    none->setFont(f);
    Place(none, l.NoMessage);
  }
  if (viewer) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SE_GBHWAccel"));
    auto* group_layout = new QVBoxLayout(group);
    hw_ = new QCheckBox(QStringLiteral("Enable Hardware Acceleration"), group);
    hw_->setObjectName(QStringLiteral("SE_CBUseHWAccel"));
    hw_->setToolTip(QStringLiteral("Enable Hardware Acceleration if available"));
    hw_->setChecked(g.Settings.HardwareAcceleration);
    group_layout->addWidget(hw_);
    auto* note = new QLabel(
        QStringLiteral("Check to speed up the display, but this may result in graphic problems"),
        group);
    note->setObjectName(QStringLiteral("SE_LaHWAccel1"));
    note->setWordWrap(true);
    group_layout->addWidget(note);
    Place(group, l.HWGroup);
    auto* license_label = new QLabel(this);
    license_label->setObjectName(QStringLiteral("SE_LaLicense"));
    Place(license_label, l.LicenseLabel);
    auto* license = new QPushButton(QStringLiteral("Show License"), this);
    license->setObjectName(QStringLiteral("ButtonLicense"));
    connect(license, &QPushButton::clicked, this, [this] {
      TLicenseTermsBox box(this);
      box.exec();
    });
    Place(license, l.LicenseButton);
  }
  auto* start = new QPushButton(QStringLiteral("Start"), this);
  start->setObjectName(QStringLiteral("ButtonStart"));
  start->setDefault(true);
  connect(start, &QPushButton::clicked, this, &QDialog::accept);
  Place(start, l.Start);
  if (viewer) {
    auto* abort = new QPushButton(QStringLiteral("Abort"), this);
    abort->setObjectName(QStringLiteral("ButtonAbort"));
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well
    Place(abort, l.Abort);
  }
}

bool TStartExeBox::UseHardwareAcceleration() const { return hw_ && hw_->isChecked(); }

void TStartExeBox::SetHardwareAcceleration(bool on) {
  if (hw_) hw_->setChecked(on);
}

// ---- Popup list ----

TPopupListEx::TPopupListEx(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

TPopupListEx::~TPopupListEx() {
  if (qApp) qApp->removeEventFilter(this);
}

void TPopupListEx::Send(QEvent::Type type) {
  // Nothing is sent when there is no active form.
  if (QWidget* form = QApplication::activeWindow()) {
    QEvent e(type);
    QApplication::sendEvent(form, &e);
  }
}

bool TPopupListEx::eventFilter(QObject* watched, QEvent* e) {
  if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && qobject_cast<QMenu*>(watched)) {
    if (e->type() == QEvent::Show) {
      if (open_menus_++ == 0) Send(kPopupMenuEnterLoop);
    } else if (open_menus_ > 0 && --open_menus_ == 0) {
      Send(kPopupMenuClosed);
      Send(kPopupMenuExitLoop);
    }
  }
  return QObject::eventFilter(watched, e);
}

// ---- Own windows ----

bool IsOwnWindow(const QWindow* window) {
  const QWindowList own = QGuiApplication::allWindows();
  for (const QWindow* w = window; w; w = w->parent()) {
    if (own.contains(const_cast<QWindow*>(w))) return true;
  }
  return false;
}

// ---- New Scene ----

TNewSceneBox::TNewSceneBox(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d,
                           QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("NewSceneBox"));
  setWindowTitle(QStringLiteral("New Scene"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new TCaptionPanel(this);
  title->setObjectName(QStringLiteral("TitlePanel"));
  title->SetCaption(QStringLiteral("Create New Scene"));
  title->setMinimumHeight(title->Title().Height());
  layout->addWidget(title);
  box_2d_ = new QCheckBox(QStringLiteral("Create new 2D-Drawing"), this);
  box_2d_->setEnabled(enable_2d);
  box_2d_->setChecked(enable_2d && check_2d);
  layout->addWidget(box_2d_);
  box_3d_ = new QCheckBox(QStringLiteral("Create new 3D-Scene"), this);
  box_3d_->setEnabled(enable_3d);
  box_3d_->setChecked(enable_3d && check_3d);
  layout->addWidget(box_3d_);
  auto* yes = new QPushButton(QStringLiteral("Yes"), this);
  auto* no = new QPushButton(QStringLiteral("No"), this);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(yes);
  layout->addWidget(no);
}

int TNewSceneBox::Mask() const {
  return (box_2d_->isChecked() ? 1 : 0) | (box_3d_->isChecked() ? 2 : 0);
}

}  // namespace vx

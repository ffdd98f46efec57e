// Small controls and dialogs of the main window: a list view whose owner may veto a click
// before the selection changes, a slider that reports the dragging of its thumb and its
// release, the quiet selection clear and scroll-to-top of list views, the start dialog of a
// published file, the licence-terms box and the New Scene question; the popup list that tells the
// active window when a menu loop starts and ends, and the own-window test of the Esc polling.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QSlider>
#include <QTreeWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWindow;

namespace vx {

class TOwnListView : public QTreeWidget {
 public:
  explicit TOwnListView(QWidget* parent = nullptr);
  // Asked before a left click is handled (x, y in the viewport); false keeps the selection.
  std::function<bool(int x, int y)> OnAllowSelect;
  // Raised for every mouse press, vetoed ones included.
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)> OnMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

// Clears the selection without raising the view's selection-change notifications.
void ClearSelectionQuiet(QTreeWidget* view);
// Scrolls so that top-level item `index` stands at the top.
void ScrollItemToTop(QTreeWidget* view, int index);

class TOwnTrackBar : public QSlider {
 public:
  explicit TOwnTrackBar(QWidget* parent = nullptr);
  int LastPosition = 0;
  bool MouseIsDown = false;
  std::function<void()> OnTrack;     // the thumb is being dragged
  std::function<void()> OnEndTrack;  // the thumb was released after a drag
  void SaveLastPosition() { LastPosition = value(); }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// The licence terms of the program, from the resource "LicenseRes".
class TLicenseTermsBox : public QDialog {
 public:
  explicit TLicenseTermsBox(QWidget* parent = nullptr);
  QString Terms() const;

 private:
  QPlainTextEdit* memo_;
};
// The licence terms text shipped with the program.
QString LicenseTermsText();

// "User Message": the start dialog of a published file. The message is shown as plain text.
class TStartExeBox : public QDialog {
 public:
  // viewer: the program runs as the viewer of its own carried data.
  TStartExeBox(const std::string& message, bool viewer, QWidget* parent = nullptr);
  bool UseHardwareAcceleration() const;
  void SetHardwareAcceleration(bool on);  // the box's state (viewer only)

 private:
  QCheckBox* hw_ = nullptr;
};

// Events the popup list sends to the active window (none when there is no active window).
inline constexpr QEvent::Type kPopupMenuClosed = static_cast<QEvent::Type>(QEvent::User + 0x3E9);
inline constexpr QEvent::Type kPopupMenuEnterLoop = static_cast<QEvent::Type>(QEvent::User + 0x3EA);
inline constexpr QEvent::Type kPopupMenuExitLoop = static_cast<QEvent::Type>(QEvent::User + 0x3EB);

// Watches every menu of the program: the first menu shown starts the menu loop (EnterLoop);
// when the last open menu hides, the menu closed (Closed) and the loop ended (ExitLoop). The
// events are sent, never posted, and the menus are handled as usual afterwards.
class TPopupListEx : public QObject {
 public:
  explicit TPopupListEx(QObject* parent = nullptr);
  ~TPopupListEx() override;
  int OpenMenus() const { return open_menus_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Send(QEvent::Type type);
  int open_menus_ = 0;
};

// True when the window, or one of its parents, is a window of this program. Long loops ask
// "cancel?" on Esc only while one of the program's own windows is in front.
bool IsOwnWindow(const QWindow* window);

// "New Scene" with its two check boxes; the mask of Yes (1 2D, 2 3D), 0 for No.
class TNewSceneBox : public QDialog {
 public:
  TNewSceneBox(bool enable_2d, bool check_2d, bool enable_3d, bool check_3d,
               QWidget* parent = nullptr);
  int Mask() const;

 private:
  QCheckBox* box_2d_;
  QCheckBox* box_3d_;
};

}  // namespace vx

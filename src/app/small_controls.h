// Small controls of the main window: a list view whose owner may veto a click before the
// selection changes, a slider that reports the dragging of its thumb and its release, the quiet
// selection clear and scroll-to-top of list views, the popup list that tells the active window
// when a menu loop starts and ends, and the own-window test of the Esc polling.
#pragma once

#include <QEvent>
#include <QSlider>
#include <QTreeWidget>

#include <functional>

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
  std::function<void()> OnMouseUp;   // the left button was released over the bar
  void SaveLastPosition() { LastPosition = value(); }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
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

}  // namespace vx

// Small controls and dialogs of the main window: a list view whose owner may veto a click
// before the selection changes, a slider that reports the dragging of its thumb and its
// release, the quiet selection clear and scroll-to-top of list views, the start dialog of a
// published file, the licence-terms box and the New Scene question.
#pragma once

#include <QDialog>
#include <QSlider>
#include <QTreeWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vx {

class TOwnListView : public QTreeWidget {
 public:
  explicit TOwnListView(QWidget* parent = nullptr);
  // Asked before a left click is handled (x, y in the viewport); false keeps the selection.
  std::function<bool(int x, int y)> OnAllowSelect;
  // Raised for every mouse press, vetoed ones included.
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)>
      OnMouseDown;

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

 private:
  QCheckBox* hw_ = nullptr;
};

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

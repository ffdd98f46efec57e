// TExplorerDrop: makes a widget accept files dropped from the desktop's file manager and hands
// the dropped names to a callback. Dropped items arrive as URLs; only local files count as
// names (with AllowFolders, folders too); anything else is reported to OnFolderNotAllowed and
// left out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace vx {

class TExplorerDrop : public QObject {
 public:
  explicit TExplorerDrop(QObject* owner = nullptr);
  ~TExplorerDrop() override;

  bool Enabled() const { return enabled_; }
  // Only while a destination is set: stores the value and lets the destination accept drops.
  void SetEnabled(bool enabled);
  bool AllowFolders = false;
  QWidget* DestinationControl() const { return destination_; }
  // Null unhooks the current widget and disables dropping; a new widget is hooked and dropping
  // enabled; the same widget again changes nothing.
  void SetDestinationControl(QWidget* widget);

  std::function<void()> OnBeginDrop;
  // The accepted names in drop order, their count and the drop point in the destination.
  std::function<void(const std::vector<std::string>& files, int count, int x, int y)> OnDropped;
  std::function<void(const std::string& name)> OnFolderNotAllowed;

  // The names of the last drop, kept until the next one.
  const std::vector<std::string>& Files() const { return files_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool enabled_ = false;
  QPointer<QWidget> destination_;
  std::vector<std::string> files_;
};

}  // namespace vx
